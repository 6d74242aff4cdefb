// A framework host's scripted run: the release zip's GLFW or SDL3 sample host (sample/glfw_host.c,
// sample/sdl_host.c) as it is, its main renamed SampleMain, run on this program's main thread,
// driven with real input from a second thread and watched from outside its code. Two hooks on the
// host's thread give the ground truth, whatever the framework makes of it: WH_CALLWNDPROC sees each
// keystroke the library sends, WH_GETMESSAGE each message the thread retrieves. A message of our own
// sent to the host window runs a probe on the host thread, from inside the framework's loop (the
// cursor display counter; the framework's mouse mode for the traps, framework.h).
//
// It prints the checks of the case, what the framework reported (its own events, watched on the
// host's thread), what the host and the framework must make of the case (tests/frameworks/run.cmake
// compares it with that and with the host's own lines), and a verdict.
//
//   framework_script CASE      CASE: plain, leave, focus, trap_off_before or trap_off_after

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <stdio.h>
#include <string.h>

#include "Morvanec2DLL.h"
#include "framework.h"
#include "hostkit/cursor.h"
#include "hostkit/pump.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

// The sample host's main.
extern "C" int SampleMain(void);

// How a case ends its hold, and whether it turns the framework's mouse mode on for it.
enum class Ending {
    Key,        // A let go of
    Focus,      // another window brought to the front while A is down
};
enum class Trap {
    None,
    OffBefore,  // the mode on for the hold, off before the host's releaseMouse
    OffAfter,   // the mode on for the hold, off after it
};
// The moves of a hold, in client coordinates.
struct Path {
    const POINT *points;
    int moves;
};

// Where the pointer is when A goes down, in client coordinates: off the window's middle (the
// disabled-cursor trap needs it there), inside its middle half (the hosts keep the pointer there).
static const POINT kHeldClient = {250, 220};
// The hosts' window: 640 x 480 client pixels, whose middle half is x 160-479, y 120-359; a host
// puts the hidden pointer back in the middle once a move leaves it.
static const POINT kMiddle = {320, 240};
static bool InMiddleHalf(POINT p)
{
    return p.x >= 160 && p.x < 480 && p.y >= 120 && p.y < 360;
}
// All inside the middle half.
static const POINT kInside[] = {{262, 228}, {280, 240}, {300, 252}, {320, 262}, {336, 274}, {350, 290}};
// Out of it twice (right, then down), each time from where the host put the pointer back.
static const POINT kLeaving[] = {{300, 232}, {410, 236}, {520, 240}, {340, 250}, {330, 320}, {320, 420}};

struct Case {
    const char *name;
    Ending ending;
    Trap trap;
    Path path;
};
#define PATH(points) {points, sizeof points / sizeof points[0]}
static const Case kCases[] = {
    {"plain", Ending::Key, Trap::None, PATH(kInside)},
    {"leave", Ending::Key, Trap::None, PATH(kLeaving)},
    {"focus", Ending::Focus, Trap::None, PATH(kInside)},
    {"trap_off_before", Ending::Key, Trap::OffBefore, PATH(kInside)},
    {"trap_off_after", Ending::Key, Trap::OffAfter, PATH(kInside)},
};
#undef PATH
// Long enough a hold for the held key to auto-repeat (Xvfb: 660 ms, then 25 a second).
static const DWORD kHoldMs = 1500;

// What the host thread's hooks saw.
static std::atomic<HWND> hostWindow;
static std::atomic<int> keyDowns;     // the library's key-downs (sent to the host window)
static std::atomic<int> steps;        // those of them sent while isHotKeyPressed reads 1.0: moves
static std::atomic<int> keyUps;       // the library's key-ups
static std::atomic<int> movesHeld;    // mouse moves retrieved while isHotKeyPressed reads 1.0
static std::atomic<int> repeats;      // auto-repeat key-downs of A retrieved meanwhile
static std::atomic<bool> offAtRelease;  // turn the mode off at the library's release announcement
static HHOOK creationHook, sentHook, retrievedHook;
static DWORD hostThread;
static UINT probeMessage;
static int probeResult;
static POINT probePoint;
static int counterBefore;  // the host thread's cursor display counter before the hold
static Morvanec2DLLExports library;  // the exports of the DLL the host loaded

// What a probe does on the host thread.
enum Probe { kCursorCount, kActivate, kModeOn, kModeOff, kMousePoint, kWatch };

int frameworkKeystrokes, frameworkMotions;

extern "C" bool ScriptHoldOn(void)
{
    return CursorCount() < counterBefore;
}

// Whether the host window holds the capture, as the hosts do for a hold (with the mode off).
static bool Captured()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(hostThread, &info) && info.hwndCapture && info.hwndCapture == hostWindow;
}

// The library's isHotKeyPressed, from the DLL the host loaded.
static bool HotKeyPressed()
{
    HMODULE dll = GetModuleHandleW(L"Morvanec2DLLx64.dll");
    if (!library.isHotKeyPressed && dll)
        Morvanec2DLLLoadExports(dll, &library);
    return library.isHotKeyPressed && library.isHotKeyPressed(0, 0, 0, 0) != 0.0f;
}

// Counts the library's keystrokes; runs probes; turns the mode off at the release if asked.
static LRESULT CALLBACK WatchSent(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT *m = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code == HC_ACTION && m->hwnd == hostWindow) {
        if (m->message == WM_KEYDOWN && m->lParam == MORVANEC2DLL_KEYDOWN_LPARAM) {
            keyDowns++;
            if (HotKeyPressed())
                steps++;
            if (offAtRelease && !HotKeyPressed()) {
                offAtRelease = false;
                FrameworkMouseMode(m->hwnd, false);
            }
        } else if (m->message == WM_KEYUP && m->lParam == MORVANEC2DLL_KEYUP_LPARAM) {
            keyUps++;
        } else if (m->message == probeMessage) {
            switch (m->wParam) {
            case kCursorCount: probeResult = CursorCount(); break;
            case kActivate: ActivateWindow(m->hwnd); break;
            case kModeOn: FrameworkMouseMode(m->hwnd, true); break;
            case kModeOff: FrameworkMouseMode(m->hwnd, false); break;
            case kMousePoint: probePoint = FrameworkMousePoint(m->hwnd); break;
            case kWatch: FrameworkWatch(m->hwnd); break;
            }
        }
    }
    return CallNextHookEx(sentHook, code, wParam, lParam);
}

// Counts the moves and auto-repeats of A that the host thread retrieves during a hold.
static LRESULT CALLBACK WatchRetrieved(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG *m = reinterpret_cast<const MSG *>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && HotKeyPressed()) {
        if (m->message == WM_MOUSEMOVE)
            movesHeld++;
        else if (m->message == WM_KEYDOWN && m->wParam == 'A' && (m->lParam & MORVANEC2DLL_KEY_PREVIOUS_DOWN))
            repeats++;
    }
    return CallNextHookEx(retrievedHook, code, wParam, lParam);
}

// Catches the creation of the framework's window.
static LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    char name[64];
    if (code == HCBT_CREATEWND && !hostWindow && GetClassNameA((HWND)wParam, name, sizeof name) &&
        strcmp(name, kFrameworkWindowClass) == 0)
        hostWindow = (HWND)wParam;
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

// Runs a probe on the host thread, from inside the framework's loop; its result, if any.
static int RunProbe(Probe probe)
{
    DWORD_PTR unused;
    SendMessageTimeoutA(hostWindow, probeMessage, probe, 0, SMTO_NORMAL, 5000, &unused);
    return probeResult;
}

// Whether a hold is on: the library has the host thread's cursor hidden.
static bool Holding()
{
    return RunProbe(kCursorCount) < counterBefore;
}

// A point of the host window's client area on the screen.
static POINT OnScreen(POINT client)
{
    ClientToScreen(hostWindow, &client);
    return client;
}

// Whether two points are the same.
static bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Prints one check of the run; whether it held.
static bool Check(bool ok, const char *what)
{
    printf("  [%s] %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// What a run saw, for the checks.
struct Run {
    int counterBefore, counterDuring, counterAfter;
    POINT held, after;
    POINT frameworkPoint;   // where the framework had the mouse when its mode went off after the hold
    bool started, captured, ended;
    int keyDownsAtRelease;  // the library's key-downs once the moves were made
    int returns;            // moves that left the middle half, after which the host put the pointer back
    bool keptInside;        // the host put it back in the middle after each of them
};

// The moves of a hold, each awaited: with the mode off, until the library's keystroke for it
// arrives, and for a move that leaves the middle half, until the host has put the pointer back in
// the middle (a move of its own, so a keystroke more); with the mode on, for a while (the
// framework may hold the pointer or the moves back).
static void MakeMoves(const Case &c, Run &run)
{
    run.keptInside = true;
    for (int i = 0; i < c.path.moves; i++) {
        const POINT p = c.path.points[i];
        const int before = keyDowns;
        MovePointer(OnScreen(p));
        if (c.trap != Trap::None) {
            PumpFor(150);
        } else if (InMiddleHalf(p)) {
            PumpUntil([before] { return keyDowns > before; }, 5000);
        } else {
            run.returns++;
            const POINT middle = OnScreen(kMiddle);
            run.keptInside &=
                PumpUntil([before, middle] { return keyDowns > before + 1 && SamePoint(CursorPos(), middle); }, 5000);
        }
    }
}

// Notes whether the hold has ended and, a little later, where the pointer is and the counter.
static void NoteEnd(Run &run)
{
    PumpUntil([] { return !Holding(); }, 5000);
    run.ended = !Holding() && !Captured();
    PumpFor(200);
    run.after = CursorPos();
    run.counterAfter = RunProbe(kCursorCount);
}

// Ends the hold by the case's way; A is up afterwards.
static void EndHold(const Case &c, HeldKey &a, Run &run)
{
    if (c.ending == Ending::Focus) {
        RECT frame;
        GetWindowRect(hostWindow, &frame);
        OtherThreadWindow other({frame.right + 10, frame.top, frame.right + 250, frame.top + 160});
        // HACK: the other window is brought to the front from here, not clicked: the host puts the
        // hidden pointer back in its window's middle on its own loop's time (rule 2), and a click
        // made from outside that loop may land there.
        SetForegroundWindow(other.hwnd);
        NoteEnd(run);
        // HACK: the key-up goes to the window under the pointer (hostkit/real_input.h).
        MovePointer(other.Middle());
        PumpFor(100);
        a.Release();
        PumpUntil([&other] { return other.keyUps > 0; }, 5000);
        return;
    }
    if (c.trap == Trap::OffBefore)
        offAtRelease = true;
    a.Release();
    if (c.trap == Trap::OffAfter) {
        PumpUntil([] { return !Holding(); }, 5000);
        PumpFor(200);
        RunProbe(kMousePoint);
        run.frameworkPoint = OnScreen(probePoint);
        RunProbe(kModeOff);
    }
    NoteEnd(run);
}

// A down over the held point, the case's moves and ending; then the host closed by Esc.
static Run Drive(const Case &c)
{
    Run run = {};
    PumpUntil([] { return hostWindow && IsWindowVisible(hostWindow); }, 10000);
    RunProbe(kActivate);
    MovePointerTo(OnScreen(kHeldClient));
    PumpFor(300);
    run.counterBefore = counterBefore = RunProbe(kCursorCount);
    RunProbe(kWatch);
    HeldKey a('a');
    const DWORD start = GetTickCount();
    a.Press();
    PumpUntil(Holding, 5000);
    run.started = Holding();
    run.captured = Captured();
    run.held = CursorPos();
    if (c.trap != Trap::None) {
        RunProbe(kModeOn);
        PumpFor(200);
    }
    run.counterDuring = RunProbe(kCursorCount);
    if (c.ending == Ending::Key)
        MakeMoves(c, run);
    const DWORD held = GetTickCount() - start;
    PumpFor(held < kHoldMs ? kHoldMs - held : 0);
    run.keyDownsAtRelease = keyDowns;
    EndHold(c, a, run);
    // Esc goes to the window under the pointer: over the host's, which has the focus.
    RunProbe(kActivate);
    MovePointerTo(OnScreen(kHeldClient));
    RunXdotool("key Escape");
    // A host that did not close on Esc is closed all the same, so that the run ends either way.
    if (!PumpUntil([] { return !IsWindow(hostWindow); }, 5000))
        PostMessageA(hostWindow, WM_CLOSE, 0, 0);
    return run;
}

// The case's checks, the line the host must print, and the verdict; 0 when all held.
static int Verdict(const Case &c, const Run &run)
{
    printf("seen: %d library key-downs (%d key-ups), %d by the end of the moves; %d moves and %d auto-repeats of A "
           "retrieved during the hold; cursor counter %d before, %d during, %d after; held (%ld, %ld), after "
           "(%ld, %ld)\n",
           (int)keyDowns, (int)keyUps, run.keyDownsAtRelease, (int)movesHeld, (int)repeats, run.counterBefore,
           run.counterDuring, run.counterAfter, run.held.x, run.held.y, run.after.x, run.after.y);
    printf("checks:\n");
    bool ok = Check(run.started && run.captured && run.counterDuring == run.counterBefore - 1,
                    "A down started a hold: the mouse captured, the cursor hidden");
    ok &= Check(run.ended, c.ending == Ending::Focus ? "another window taking the focus ended the hold"
                                                     : "letting go of A ended the hold");
    ok &= Check(keyDowns == keyUps, "each library keystroke a key-down and a key-up");
    ok &= Check(repeats > 0, "A auto-repeated during the hold (started once all the same: see the host's hold: lines)");
    ok &= Check(run.counterAfter == run.counterBefore, "the cursor display counter balanced after the hold");
    const bool back = SamePoint(run.after, run.held);
    if (c.trap == Trap::None) {
        ok &= Check(back, "the pointer back at the held point");
        if (run.returns > 0)
            ok &= Check(run.keptInside, "the host put the hidden pointer back in its window's middle after each move "
                                        "that left the middle half");
        if (c.ending == Ending::Key)
            ok &= Check(keyDowns == c.path.moves + run.returns + 1,
                        "one library keystroke per move and per return to the middle, one more at the release");
    } else if (c.trap == Trap::OffBefore) {
        ok &= Check(back, "the mode turned off before releaseMouse: the pointer back at the held point");
        ok &= Check(FrameworkTrapKeystrokes(run.keyDownsAtRelease, c.path.moves, movesHeld),
                    "the keystrokes of the hold with the mode on as this framework gives them (framework.h)");
        if (movesHeld < c.path.moves)
            printf("NOTE: %d moves reached the host's thread with the mode on, of %d made: this Wine keeps the "
                   "pointer where the framework confines it\n", (int)movesHeld, c.path.moves);
    } else {
        ok &= Check(SamePoint(run.after, run.frameworkPoint),
                    "the mode turned off after releaseMouse: the pointer where the framework had the mouse");
        if (SamePoint(run.frameworkPoint, run.held))
            printf("NOTE: the framework had the mouse at the held point (no raw motion reached it under this "
                   "Wine), so the pointer is back there all the same\n");
        else
            ok &= Check(!back, "the pointer not at the held point");
    }
    // The host's own lines (its holds, steps and ends, which run.cmake counts) and the framework's
    // view: its steps, those sent while the hot key read down (not the release's announcement,
    // nor what a trap brings after it); the keystrokes the framework reported, if it reports
    // them; with the mode on, or the host returning the pointer to a framework that reports that,
    // its motion events are the framework's own (run.cmake takes any number for "any").
    char keystrokes[64] = "", reported[64] = "";
    if (kFrameworkReportsKeystrokes) {
        snprintf(keystrokes, sizeof keystrokes, " keystrokes=%d", (int)keyDowns);
        snprintf(reported, sizeof reported, " keystrokes=%d", frameworkKeystrokes);
    }
    const bool ownMotions = c.trap != Trap::None || (run.returns > 0 && kFrameworkReportsReturns);
    printf("framework:%s motions=%d\n", reported, frameworkMotions);
    printf("expected: %s: holds=1 steps=%d%s motions=%s ends=1\n", kFrameworkHost, (int)steps, keystrokes,
           ownMotions ? "any" : "0");
    printf("%s\n", ok ? "PASS" : "FAIL");
    fflush(stdout);
    return ok ? 0 : 1;
}

static Run result;

// The driving thread: the case, then its verdict kept for main.
static DWORD WINAPI DriveThread(LPVOID param)
{
    result = Drive(*static_cast<const Case *>(param));
    return 0;
}

int main(int argc, char **argv)
{
    const Case *c = nullptr;
    for (const Case &each : kCases)
        if (argc == 2 && strcmp(argv[1], each.name) == 0)
            c = &each;
    if (!c) {
        fprintf(stderr, "usage: framework_script plain|leave|focus|trap_off_before|trap_off_after\n");
        return 2;
    }
    hostThread = GetCurrentThreadId();
    probeMessage = RegisterWindowMessageA("MorvanecFrameworkScriptProbe");
    creationHook = SetWindowsHookExA(WH_CBT, WatchCreation, nullptr, hostThread);
    sentHook = SetWindowsHookExA(WH_CALLWNDPROC, WatchSent, nullptr, hostThread);
    retrievedHook = SetWindowsHookExA(WH_GETMESSAGE, WatchRetrieved, nullptr, hostThread);
    HANDLE driver = CreateThread(nullptr, 0, DriveThread, const_cast<Case *>(c), 0, nullptr);
    const int sample = SampleMain();
    if (WaitForSingleObject(driver, 30000) != WAIT_OBJECT_0) {
        printf("FAIL: the run did not end\n");
        // The driving thread ends with the process, its held key down: let go of it here, or it
        // auto-repeats into whatever runs next on the display.
        RunXdotool("keyup a");
    }
    CloseHandle(driver);
    UnhookWindowsHookEx(retrievedHook);
    UnhookWindowsHookEx(sentHook);
    UnhookWindowsHookEx(creationHook);
    if (!hostWindow)
        printf("FAIL: the host made no window\n");
    return sample != 0 ? sample : Verdict(*c, result);
}
