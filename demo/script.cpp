// The demo's scripted run: the sample host (demo.cpp) as it is, its window driven with real input
// and watched from outside its code. This program starts the sample's own main (compiled here as
// SampleMain, see demo/CMakeLists.txt), catches the creation of its window, and from the sample's
// message loop drives the window, sees through a subclass what reaches its window procedure,
// checks it against what the library promises and the rules of a good host, and can save a
// picture of the window during a hold (png.h). The input is real input (hostkit/real_input.h:
// through the X server under Wine, SendInput on Windows).
//
//   morvanec_demo_script [--shot FILE.png]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "Morvanec2DLL.h"
#include "png.h"
#include "hostkit/cursor.h"
#include "hostkit/pump.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

// The sample's main (demo.cpp).
int SampleMain(void);

// What the sample's window procedure received, as the subclass saw it.
struct Seen {
    int presses;       // real key-downs of A, auto-repeats aside
    int repeats;       // auto-repeat key-downs of A
    int keyUps;        // real key-ups of A
    int steps;         // the library's key-downs of A
    int movesHeld;     // mouse moves while the window held the capture (during a hold)
    int movesWrong;    // of those, moves that did not report the held point
    POINT heldScreen;  // the pointer when A went down: the held point on the screen
    POINT heldClient;  // the same in client coordinates
    int focusEnds;         // holds the sample ended on a deactivation or a focus loss
    POINT afterFocusEnd;   // the cursor as the sample's window procedure returned from the last
    int counterFocusEnd;   // and the display counter then
};
static Seen seen;
static WNDPROC sampleProc;

// Whether two points of the screen (or of one window) are the same.
static bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Moves the pointer to client (x, y) and runs the message loop until it is there (or until the
// host has brought it back to the middle of the window) and a little longer, so that each move is
// retrieved on its own rather than merged with the next.
static void MoveInWindow(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    const POINT middle = ClientMiddle(hwnd);
    MovePointer(p);
    PumpUntil([p, middle] {
        const POINT now = CursorPos();
        return SamePoint(now, p) || SamePoint(now, middle);
    }, 5000);
    PumpFor(100);
}

// Checks one condition of the scripted run; prints it and returns whether it held.
static bool Check(bool ok, const char *what)
{
    printf("  [%s] %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// Sees each message before the sample's window procedure does, and passes it on.
static LRESULT CALLBACK Watch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == 'A') {
        if (lParam == MORVANEC2DLL_KEYDOWN_LPARAM) {
            seen.steps++;
        } else if (lParam & MORVANEC2DLL_KEY_PREVIOUS_DOWN) {
            seen.repeats++;
        } else {
            seen.presses++;
            GetCursorPos(&seen.heldScreen);
            seen.heldClient = seen.heldScreen;
            ScreenToClient(hwnd, &seen.heldClient);
        }
    } else if (message == WM_KEYUP && wParam == 'A' && lParam != MORVANEC2DLL_KEYUP_LPARAM) {
        seen.keyUps++;
    } else if (message == WM_MOUSEMOVE && GetCapture() == hwnd) {
        seen.movesHeld++;
        seen.movesWrong += (short)LOWORD(lParam) != seen.heldClient.x || (short)HIWORD(lParam) != seen.heldClient.y;
    }
    const bool holding = GetCapture() == hwnd;
    const LRESULT result = CallWindowProcA(sampleProc, hwnd, message, wParam, lParam);
    if (holding && GetCapture() != hwnd &&
        ((message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) || message == WM_KILLFOCUS)) {
        seen.focusEnds++;
        seen.afterFocusEnd = CursorPos();
        seen.counterFocusEnd = CursorCount();
    }
    return result;
}

// Whether a hold is on: the sample captures the mouse for as long as it holds.
static bool Holding(HWND hwnd)
{
    return GetCapture() == hwnd;
}

// Pumps until the window holds the capture, or no longer holds it (hold), for at most 5 seconds.
static void PumpUntilHolding(HWND hwnd, bool hold)
{
    PumpUntil([hwnd, hold] { return Holding(hwnd) == hold; }, 5000);
}

// What the first hold showed, the one that letting go of A ends.
struct KeyHold {
    bool captured;
    int counterDuring;   // the cursor display counter during the hold
    POINT held;          // the held point on the screen
    int moves, steps;    // moves retrieved during the hold, and the library's keystrokes by then
    bool broughtBack;    // the pointer, near the window's edge, was put back in the middle
    bool saved;          // the picture (if one was asked for)
    bool ended;          // by the key-up, with one more keystroke
    POINT after;         // the cursor once it ended
    int counterAfter;
};

// The first hold: A down, moves inside the window, one into its outer quarter (the host brings the
// pointer back to the middle), a picture if shot names a file, A up.
static KeyHold HoldEndedByKey(HWND hwnd, HeldKey &a, const char *input, const char *shot)
{
    KeyHold hold = {};
    printf("-- %s: A down\n", input);
    a.Press();
    PumpUntilHolding(hwnd, true);
    hold.captured = Holding(hwnd);
    hold.counterDuring = CursorCount();
    hold.held = seen.heldScreen;
    printf("-- %s: four mouse moves inside the window, the message loop run after each\n", input);
    const POINT path[] = {{330, 200}, {400, 300}, {250, 320}, {300, 180}};
    for (const POINT &p : path)
        MoveInWindow(hwnd, p.x, p.y);
    printf("-- %s: a move into the window's outer quarter\n", input);
    MoveInWindow(hwnd, 560, 230);
    hold.broughtBack = SamePoint(CursorPos(), ClientMiddle(hwnd));
    if (shot) {
        PumpFor(200);
        hold.saved = SaveWindowPng(hwnd, shot);
    }
    hold.steps = seen.steps;
    hold.moves = seen.movesHeld;
    printf("-- %s: A up\n", input);
    a.Release();
    PumpUntilHolding(hwnd, false);
    PumpFor(100);
    hold.after = CursorPos();
    hold.counterAfter = CursorCount();
    hold.ended = !Holding(hwnd) && seen.keyUps == 1 && seen.steps == hold.steps + 1;
    return hold;
}

// What the second hold showed, the one that a click on another window ends.
struct FocusHold {
    bool started;
    bool ended;
    POINT after;         // the cursor once it ended
    int counterAfter;
};

// The second hold: A down, a click on the other window (the host ends the hold), A up over there.
static FocusHold HoldEndedByClick(HWND hwnd, HeldKey &a, const OtherThreadWindow &other, const char *input)
{
    FocusHold hold = {};
    printf("-- %s: A down again, then a click on another window while A is still down\n", input);
    a.Press();
    PumpUntilHolding(hwnd, true);
    hold.started = Holding(hwnd);
    const POINT otherMiddle = other.Middle();
    ClickAt(otherMiddle);
    PumpUntilHolding(hwnd, false);
    PumpFor(100);
    // HACK: the cursor as the sample returned from ending the hold: under Wine the click's
    // button-up may put it back over the other window afterwards (see the NOTE at ClickAt in
    // hostkit/real_input.h).
    hold.after = seen.afterFocusEnd;
    hold.counterAfter = seen.counterFocusEnd;
    hold.ended = hold.started && !Holding(hwnd) && seen.focusEnds == 1;
    printf("-- %s: the pointer over the other window, and A up, which goes there\n", input);
    // HACK: the key-up goes where the pointer is (see the NOTE on key events without a window
    // manager in hostkit/real_input.h), and releaseMouse has put it back over the host window.
    MovePointer(otherMiddle);
    PumpFor(100);
    a.Release();
    PumpUntil([&other] { return other.keyUps > 0; }, 5000);
    PumpFor(100);
    return hold;
}

// Esc by real input, over the window and with it active: the sample ends itself, as its window
// says. Whether the window went.
static bool CloseWithEsc(HWND hwnd, const char *input)
{
    printf("-- %s: Esc, over the sample's window\n", input);
    ActivateWindow(hwnd);
    MoveInWindow(hwnd, 200, 260);
    PumpFor(100);
    HeldKey esc(VK_ESCAPE, "Escape");
    esc.Press();
    esc.Release();
    const bool closed = PumpUntil([hwnd] { return !IsWindow(hwnd); }, 5000);
    // HACK: this pump, not the sample's loop, retrieved the WM_QUIT that the sample's WM_DESTROY
    // posted: post it again, for the sample's loop to end on.
    if (closed)
        PostQuitMessage(0);
    return closed;
}

// Prints each check of the two holds against the cursor display counter before them and the
// key-ups that reached the other window, and whether Esc closed the sample; 0 when all held.
static int Verdict(const KeyHold &key, const FocusHold &focus, int counterBefore, int otherKeyUps, bool holding,
                   bool closedByEsc, const char *shot)
{
    printf("verdict checks:\n");
    bool ok = Check(key.counterDuring == counterBefore - 1, "holdMouse hid the cursor (display counter one lower)");
    ok &= Check(key.captured, "the mouse was captured for the hold");
    ok &= Check(key.moves > 0 && seen.movesWrong == 0, "every mouse move during the hold reported the held point");
    ok &= Check(key.steps == key.moves, "one synthetic keystroke per mouse move retrieved");
    ok &= Check(key.broughtBack, "the hidden pointer, gone near the window's edge, was brought back to the middle");
    ok &= Check(key.ended, "letting go of A was noticed, with one more keystroke, and ended the hold");
    ok &= Check(SamePoint(key.after, key.held) && key.counterAfter == counterBefore,
                "releaseMouse put the cursor back at the held point and showed it; the capture went with the hold");
    ok &= Check(seen.presses == 2 && focus.started, "one hold per press of A, its auto-repeats ignored");
    ok &= Check(focus.ended && SamePoint(focus.after, seen.heldScreen) && focus.counterAfter == counterBefore,
                "a click on another window ended the second hold: cursor back at its held point, shown");
    ok &= Check(otherKeyUps > 0 && seen.keyUps == 1 && !holding,
                "the key-up of A went to the other window, not to the host");
    ok &= Check(closedByEsc, "Esc closed the sample's window and ended its loop");
    if (shot)
        ok &= Check(key.saved, "a picture of the window during the first hold was saved");
    printf("%s: %d moves held at (%ld, %ld), %d keystrokes from the library (one per move, one when A went "
           "up); holds ended by letting go of A and by a click on another window; auto-repeat key-downs ignored: %d\n",
           ok ? "PASS" : "FAIL", key.moves, seen.heldClient.x, seen.heldClient.y, seen.steps, seen.repeats);
    fflush(stdout);
    return ok ? 0 : 1;
}

// Two holds, one ended by letting go of A and one by a click on another window, Esc, then the
// verdict.
static int RunScript(HWND hwnd, const char *shot)
{
    sampleProc = (WNDPROC)SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)Watch);
    RECT frame;
    GetWindowRect(hwnd, &frame);
    OtherThreadWindow other({frame.right + 40, frame.top, frame.right + 280, frame.top + 160});
    ActivateWindow(hwnd);
    PumpFor(200);
    const int counterBefore = CursorCount();
    const char *input = InputThroughX() ? "xdotool" : "SendInput";
    HeldKey a('a');
    MoveInWindow(hwnd, 200, 260);
    PumpFor(100);
    const KeyHold key = HoldEndedByKey(hwnd, a, input, shot);
    const FocusHold focus = HoldEndedByClick(hwnd, a, other, input);
    const bool holding = Holding(hwnd);
    const bool closedByEsc = CloseWithEsc(hwnd, input);
    return Verdict(key, focus, counterBefore, other.keyUps, holding, closedByEsc, shot);
}

static HHOOK creationHook;
static HWND sampleWindow;
static const char *shotFile;
static int scriptResult = 1;

// Runs the script once the sample's loop is running; the script ends with Esc, which closes the
// window and ends the loop, or else the window is closed here.
static void CALLBACK StartScript(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    scriptResult = RunScript(sampleWindow, shotFile);
    if (IsWindow(sampleWindow))
        DestroyWindow(sampleWindow);
}

// Catches the creation of the sample's window, and starts the script from its loop.
static LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    char name[32];
    if (code == HCBT_CREATEWND && !sampleWindow && GetClassNameA((HWND)wParam, name, sizeof name) &&
        strcmp(name, "MorvanecDemo") == 0) {
        sampleWindow = (HWND)wParam;
        SetTimer(NULL, 0, 0, StartScript);
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            shotFile = argv[++i];
        } else {
            fprintf(stderr, "usage: morvanec_demo_script [--shot FILE.png]\n");
            return 2;
        }
    }
    creationHook = SetWindowsHookExA(WH_CBT, WatchCreation, NULL, GetCurrentThreadId());
    const int sample = SampleMain();
    UnhookWindowsHookEx(creationHook);
    if (!sampleWindow)
        printf("FAIL: the sample made no window\n");
    return sample != 0 ? sample : scriptResult;
}
