// A host for Morvanec2DLLx64.dll, written the way a real one would be: it loads the DLL from
// beside itself, hooks its own message-loop thread, and holds the mouse while the A key is down.
// It keeps the rules of a good host (README, "Rules of a good host"):
//
//   1. holdMouse only once the loop has retrieved a message for the window: here from WM_KEYDOWN;
//   2. the mouse captured for the hold, and the hidden pointer kept over the window;
//   3. the hold ended when the window is deactivated or loses the focus;
//   4. the hidden pointer kept off the screen edge, where it would stop, and the steps with it.
//
//   morvanec_demo                          interactive: press and hold A, move the mouse, let go
//   morvanec_demo --script [--shot FILE]   drives the same window with real input and prints what
//                                          it saw; FILE: a PNG of the window during a hold
//                                          (script.cpp)

#include "demo.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static const double kHostKeyA = 97;  // host code of the A key ('a')

HostState host;
Morvanec2DLLExports dll;
void (*hostSay)(const char *line);

// Tells what the host does, when someone listens.
static void Say(const char *format, ...)
{
    if (!hostSay)
        return;
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hostSay(line);
}

int CursorCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// The library's key-down carries repeat count 0; a real key-down always counts at least 1.
static bool IsLibraryKeyDown(LPARAM lParam)
{
    return (lParam & MORVANEC2DLL_KEY_REPEAT_MASK) == 0;
}

// The library's key-up carries exactly this lParam (scan code 0, extended, previous-state and
// transition bits); a real key-up carries the key's scan code.
static bool IsLibraryKeyUp(LPARAM lParam)
{
    return lParam == MORVANEC2DLL_KEYUP_LPARAM;
}

// A held key repeats its key-down with the previous-state bit set: not a new press.
static bool IsAutoRepeat(LPARAM lParam)
{
    return (lParam & MORVANEC2DLL_KEY_PREVIOUS_DOWN) != 0;
}

// Starts a hold where the pointer is. Called from WM_KEYDOWN, a message that the loop retrieved
// for this window: the library's hook has seen it, so the held point is measured in this
// window's client coordinates (before the hook has seen a message for a window, it would be kept
// in screen coordinates).
static void StartHold(HWND hwnd)
{
    GetCursorPos(&host.heldScreen);
    host.heldClient = host.heldScreen;
    ScreenToClient(hwnd, &host.heldClient);
    dll.holdMouse(0, kHostKeyA, 0, 0);
    // Moves over this thread's other windows come to this one while it holds the capture.
    SetCapture(hwnd);
    host.holding = true;
    host.holds++;
    host.counterDuringHold = CursorCount();
    Say("A down (real): holdMouse(%g) at client (%ld, %ld), mouse captured; cursor display counter %d", kHostKeyA,
        host.heldClient.x, host.heldClient.y, host.counterDuringHold);
}

// Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
static void EndHold(const char *why)
{
    host.holding = false;
    dll.releaseMouse(0, 0, 0, 0);
    ReleaseCapture();
    POINT p;
    GetCursorPos(&p);
    Say("%s: releaseMouse(); cursor back at screen (%ld, %ld), display counter %d", why, p.x, p.y, CursorCount());
}

// Brings the hidden pointer back to the middle of the window once it strays into the outer
// quarter on any side. Off the window its moves would go to other programs' windows or nowhere,
// capture or not; at the screen edge it would stop, and the steps with it. SetCursorPos queues a
// move of its own, which the library turns into one more keystroke.
static void KeepPointerInside(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    if (IsRectEmpty(&r))
        return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    const LONG marginX = r.right / 4, marginY = r.bottom / 4;
    if (p.x >= marginX && p.x < r.right - marginX && p.y >= marginY && p.y < r.bottom - marginY)
        return;
    POINT middle = {r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd, &middle);
    SetCursorPos(middle.x, middle.y);
    host.recentres++;
    Say("hidden pointer at client (%ld, %ld), near the window's edge: SetCursorPos to the middle, (%ld, %ld)", p.x,
        p.y, r.right / 2, r.bottom / 2);
}

static void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    char lines[7][96];
    snprintf(lines[0], sizeof lines[0], "Press and hold A, move the mouse, then let go of A.");
    snprintf(lines[1], sizeof lines[1], "hold: %s", host.holding ? "ON (cursor hidden)" : "off");
    if (host.holds)
        snprintf(lines[2], sizeof lines[2], "held point: (%ld, %ld), marked +", host.heldClient.x, host.heldClient.y);
    else
        snprintf(lines[2], sizeof lines[2], "held point: none yet");
    snprintf(lines[3], sizeof lines[3], "reported mouse position: (%d, %d)", (short)LOWORD(host.reported),
             (short)HIWORD(host.reported));
    snprintf(lines[4], sizeof lines[4], "steps: %d  (pointer brought back to the middle: %d)", host.steps,
             host.recentres);
    snprintf(lines[5], sizeof lines[5], "isHotKeyPressed: %g", dll.isHotKeyPressed(0, 0, 0, 0));
    snprintf(lines[6], sizeof lines[6], "holds ended by letting go of A: %d, by a click on another window: %d",
             host.endedByKey, host.endedByFocus);
    for (int i = 0; i < 7; i++) {
        SetTextColor(dc, i == 1 && host.holding ? RGB(192, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        TextOutA(dc, 16, 12 + 22 * i, lines[i], (int)strlen(lines[i]));
    }
    if (host.holds) {
        const POINT c = host.heldClient;
        HPEN pen = CreatePen(PS_SOLID, 2, host.holding ? RGB(192, 0, 0) : RGB(128, 128, 128));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, c.x - 10, c.y, NULL);
        LineTo(dc, c.x + 11, c.y);
        MoveToEx(dc, c.x, c.y - 10, NULL);
        LineTo(dc, c.x, c.y + 11);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(hwnd, &ps);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam != 'A')
            break;
        if (IsLibraryKeyDown(lParam)) {
            host.steps++;
            Say("  keystroke A from the library: step %d", host.steps);
        } else if (IsAutoRepeat(lParam)) {
            if (host.repeats++ == 0)
                Say("A repeats (auto-repeat, previous-state bit set): not a new press, ignored");
        } else if (!host.holding) {
            StartHold(hwnd);
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_KEYUP:
        // The library has looked at this key-up before it got here, and isHotKeyPressed says
        // whether the hot key is still down. When it is not, the library's own keystroke comes
        // first: the hold ends on the user's key-up.
        if (host.holding && !IsLibraryKeyUp(lParam) && dll.isHotKeyPressed(0, 0, 0, 0) == 0.0f) {
            host.endedByKey++;
            EndHold("isHotKeyPressed() = 0");
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        host.reported = lParam;
        if (host.holding) {
            host.movesHeld++;
            POINT p;
            GetCursorPos(&p);
            bool held = (short)LOWORD(lParam) == host.heldClient.x && (short)HIWORD(lParam) == host.heldClient.y;
            host.movesWrong += !held;
            Say("mouse move reported at client (%d, %d), pointer really at screen (%ld, %ld)%s", (short)LOWORD(lParam),
                (short)HIWORD(lParam), p.x, p.y, held ? "" : "  <-- not the held point");
            KeepPointerInside(hwnd);
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
        // Another window took the keyboard: the key-up of A will go there, and the hold would
        // never end by itself.
        if (host.holding && (message == WM_KILLFOCUS || LOWORD(wParam) == WA_INACTIVE)) {
            host.endedByFocus++;
            EndHold(message == WM_KILLFOCUS ? "focus lost" : "window deactivated");
            InvalidateRect(hwnd, NULL, TRUE);
        }
        break;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    bool scripted = false;
    const char *shot = NULL;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--script") == 0)
            scripted = true;
        else if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else {
            fprintf(stderr, "usage: morvanec_demo [--script [--shot FILE.png]]\n");
            return 2;
        }
    }
    // From this program's folder alone: a bare name would also take a copy from the current folder.
    if (const char *missing = Morvanec2DLLLoad(&dll, NULL)) {
        fprintf(stderr, "FAIL: %s not found beside the program (error %lu)\n", missing, GetLastError());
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
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 120, 480, 360, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd) {
        fprintf(stderr, "FAIL: cannot create the window\n");
        return 2;
    }

    // The hook goes on this thread, the one that runs the window's message loop.
    if (dll.enable(0, 0, 0, 0) != 1.0) {
        fprintf(stderr, "FAIL: enable did not install the hook\n");
        return 2;
    }

    int result = 0;
    if (scripted) {
        result = RunScript(hwnd, shot);
        DestroyWindow(hwnd);
    } else {
        MSG msg;
        while (GetMessageA(&msg, NULL, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    dll.disable(0, 0, 0, 0);
    return result;
}
