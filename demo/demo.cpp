// A host for Morvanec2DLLx64.dll, written the way a real one would be: it loads the DLL from
// beside itself, resolves the exports by name, hooks its own message-loop thread, and holds the
// mouse while the A key is down.
//
//   morvanec_demo            interactive: press and hold A, move the mouse, let go of A
//   morvanec_demo --script   drives the same window with real input and prints what it saw:
//                            through the X server (xdotool) under Wine, SendInput on Windows

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "Morvanec2DLL.h"

static const double kHostKeyA = 97;  // host code of the A key ('a')

static Morvanec2DLLProc dllEnable, dllDisable, dllHoldMouse, dllReleaseMouse;
static Morvanec2DLLFloatProc dllIsHotKeyPressed;

// What the window shows, and what the scripted run checks.
static bool holding;            // between holdMouse and releaseMouse
static POINT heldClient;        // where the hold began, in client coordinates
static POINT heldScreen;        // the same point on the screen
static LPARAM reported;         // lParam of the last WM_MOUSEMOVE the window received
static int steps;               // synthetic keystrokes received
static int holds;               // holds started
static int repeats;             // auto-repeat key-downs of A, ignored
static int movesHeld;           // mouse moves received during holds
static int movesWrong;          // of those, moves that did not report the held point
static int releases;            // holds ended by letting go of the hot key
static int counterDuringHold;   // cursor display counter just after holdMouse
static bool scripted;

// Prints one line of the transcript (scripted runs only).
static void Say(const char *format, ...)
{
    if (!scripted)
        return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

// The cursor display counter, left as it was.
static int CursorCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// The library's keystrokes carry repeat count 0; a real key-down always counts at least 1.
static bool IsSynthetic(LPARAM lParam)
{
    return (lParam & 0xFFFF) == 0;
}

// A held key repeats its key-down with the previous-state bit set: not a new press.
static bool IsAutoRepeat(LPARAM lParam)
{
    return (lParam & 0x40000000) != 0;
}

static void StartHold(HWND hwnd)
{
    GetCursorPos(&heldScreen);
    heldClient = heldScreen;
    ScreenToClient(hwnd, &heldClient);
    dllHoldMouse(0, kHostKeyA, 0, 0);
    holding = true;
    holds++;
    counterDuringHold = CursorCount();
    Say("A down (real): holdMouse(%g) at client (%ld, %ld); cursor display counter %d", kHostKeyA, heldClient.x,
        heldClient.y, counterDuringHold);
}

static void EndHold()
{
    dllReleaseMouse(0, 0, 0, 0);
    holding = false;
    releases++;
    POINT p;
    GetCursorPos(&p);
    Say("isHotKeyPressed() = 0: releaseMouse(); cursor back at screen (%ld, %ld), display counter %d", p.x, p.y,
        CursorCount());
}

static void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    char lines[6][96];
    snprintf(lines[0], sizeof lines[0], "Press and hold A, move the mouse, then let go of A.");
    snprintf(lines[1], sizeof lines[1], "hold: %s", holding ? "on" : "off");
    if (holding || releases)
        snprintf(lines[2], sizeof lines[2], "held point: (%ld, %ld)", heldClient.x, heldClient.y);
    else
        snprintf(lines[2], sizeof lines[2], "held point: none yet");
    snprintf(lines[3], sizeof lines[3], "reported mouse position: (%d, %d)", (short)LOWORD(reported),
             (short)HIWORD(reported));
    snprintf(lines[4], sizeof lines[4], "steps: %d", steps);
    snprintf(lines[5], sizeof lines[5], "isHotKeyPressed: %g", dllIsHotKeyPressed(0, 0, 0, 0));
    for (int i = 0; i < 6; i++)
        TextOutA(dc, 16, 16 + 24 * i, lines[i], (int)strlen(lines[i]));
    EndPaint(hwnd, &ps);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == 'A' && IsSynthetic(lParam)) {
            steps++;
            Say("  keystroke A from the library: step %d", steps);
        } else if (wParam == 'A' && IsAutoRepeat(lParam)) {
            if (repeats++ == 0)
                Say("A repeats (auto-repeat, previous-state bit set): not a new press, ignored");
        } else if (wParam == 'A' && !holding) {
            StartHold(hwnd);
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_KEYUP:
        // The library has looked at this key-up before it got here.
        if (holding && !IsSynthetic(lParam) && dllIsHotKeyPressed(0, 0, 0, 0) == 0.0f)
            EndHold();
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        reported = lParam;
        if (holding) {
            movesHeld++;
            POINT p;
            GetCursorPos(&p);
            bool held = (short)LOWORD(lParam) == heldClient.x && (short)HIWORD(lParam) == heldClient.y;
            movesWrong += !held;
            Say("mouse move reported at client (%d, %d), pointer really at screen (%ld, %ld)%s", (short)LOWORD(lParam),
                (short)HIWORD(lParam), p.x, p.y, held ? "" : "  <-- not the held point");
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Loads the library from the folder of this program and resolves the six exports by name.
static bool LoadLibraryBesideExe()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\' && path[n - 1] != '/')
        n--;
    snprintf(path + n, sizeof path - n, "Morvanec2DLLx64.dll");
    HMODULE dll = LoadLibraryA(path);
    if (!dll)
        return false;
    // Through void (*)(void), the generic function pointer type.
    dllEnable = (Morvanec2DLLProc)(void (*)(void))GetProcAddress(dll, "enable");
    dllDisable = (Morvanec2DLLProc)(void (*)(void))GetProcAddress(dll, "disable");
    dllHoldMouse = (Morvanec2DLLProc)(void (*)(void))GetProcAddress(dll, "holdMouse");
    dllReleaseMouse = (Morvanec2DLLProc)(void (*)(void))GetProcAddress(dll, "releaseMouse");
    dllIsHotKeyPressed = (Morvanec2DLLFloatProc)(void (*)(void))GetProcAddress(dll, "isHotKeyPressed");
    return dllEnable && dllDisable && dllHoldMouse && dllReleaseMouse && dllIsHotKeyPressed;
}

// Runs the message loop for a while: real input reaches the window asynchronously.
static void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    for (DWORD now = GetTickCount(); (LONG)(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Runs the message loop until done() holds, for at most ms.
template <class Done> static void PumpUntil(Done done, DWORD ms)
{
    for (DWORD start = GetTickCount(); !done() && GetTickCount() - start < ms;)
        PumpFor(10);
}

// Under Wine the scripted input goes through the X server, as a real keyboard's and mouse's do:
// Wine keeps its key state in line with the X server's, which never hears of a SendInput key.
static bool viaX;
static const char kXdotool[] = "Z:\\usr\\bin\\xdotool";

// Starts the Linux xdotool (under Wine). Wine hands back no handle for a Linux process, so the
// caller waits for what it does instead.
static void XDo(const char *format, ...)
{
    char line[128] = "xdotool ";
    va_list args;
    va_start(args, format);
    vsnprintf(line + 8, sizeof line - 8, format, args);
    va_end(args);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(kXdotool, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess) {
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
    }
}

static void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

static void PressA(bool up)
{
    if (viaX)
        XDo(up ? "keyup a" : "keydown a");
    else
        SendKey('A', up);
}

// Moves the pointer to client (x, y) and runs the message loop until it is there and a little
// longer, so that each move is retrieved on its own rather than merged with the next.
static void MoveTo(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    if (viaX) {
        XDo("mousemove %ld %ld", p.x, p.y);
    } else {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &in, sizeof in);
    }
    PumpUntil([p] {
        POINT now = {};
        GetCursorPos(&now);
        return now.x == p.x && now.y == p.y;
    }, 5000);
    PumpFor(100);
}

// Checks one condition of the scripted run; prints it and returns whether it held.
static bool Check(bool ok, const char *what)
{
    printf("  [%s] %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// Presses A, moves the mouse five times, lets go of A; then judges what the window saw.
static int RunScript(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    const int counterBefore = CursorCount();
    viaX = GetFileAttributesA(kXdotool) != INVALID_FILE_ATTRIBUTES;
    const char *input = viaX ? "xdotool" : "SendInput";
    MoveTo(hwnd, 200, 120);
    PumpFor(100);

    Say("-- %s: A down", input);
    PressA(false);
    PumpUntil([] { return holding; }, 5000);
    Say("-- %s: five mouse moves, the message loop run after each", input);
    const int path[5][2] = {{260, 140}, {320, 80}, {40, 200}, {120, 30}, {300, 250}};
    for (const auto &p : path)
        MoveTo(hwnd, p[0], p[1]);
    const int stepsHeld = steps, moves = movesHeld;
    Say("-- %s: A up", input);
    PressA(true);
    PumpUntil([] { return releases > 0; }, 5000);
    PumpFor(100);

    POINT after;
    GetCursorPos(&after);
    printf("verdict checks:\n");
    bool ok = Check(counterDuringHold == counterBefore - 1, "holdMouse hid the cursor (display counter one lower)");
    ok &= Check(holds == 1, "one hold for one press of A, its auto-repeats ignored");
    ok &= Check(moves > 0 && movesWrong == 0, "every mouse move during the hold reported the held point");
    ok &= Check(stepsHeld == moves, "one synthetic keystroke per mouse move retrieved");
    ok &= Check(releases == 1 && steps == stepsHeld + 1, "letting go of A was noticed, with one more keystroke");
    ok &= Check(after.x == heldScreen.x && after.y == heldScreen.y, "releaseMouse put the cursor back at the held point");
    ok &= Check(CursorCount() == counterBefore, "releaseMouse showed the cursor again");
    printf("%s: %d moves held at (%ld, %ld), %d steps, hot key release %s, auto-repeat key-downs ignored: %d\n",
           ok ? "PASS" : "FAIL", moves, heldClient.x, heldClient.y, steps, releases ? "noticed" : "missed", repeats);
    return ok ? 0 : 1;
}

int main(int argc, char **argv)
{
    scripted = argc > 1 && strcmp(argv[1], "--script") == 0;
    if (!LoadLibraryBesideExe()) {
        fprintf(stderr, "FAIL: cannot load Morvanec2DLLx64.dll from beside this program\n");
        return 2;
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "MorvanecDemo";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Morvanec2DLLx64 demo: hold A and move the mouse",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 120, 480, 320, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd) {
        fprintf(stderr, "FAIL: cannot create the window\n");
        return 2;
    }

    // The hook goes on this thread, the one that runs the window's message loop.
    if (dllEnable(0, 0, 0, 0) != 1.0) {
        fprintf(stderr, "FAIL: enable did not install the hook\n");
        return 2;
    }

    int result = 0;
    if (scripted) {
        result = RunScript(hwnd);
        DestroyWindow(hwnd);
    } else {
        MSG msg;
        while (GetMessageA(&msg, NULL, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    dllDisable(0, 0, 0, 0);
    return result;
}
