// A sample host for Morvanec2DLLx64.dll: one window that holds the mouse while the A key is down
// and counts the keystrokes that the library sends for each mouse move. Copy it: it loads the DLL
// safely, from its own folder, and keeps the four rules of a good host (README.md, "Rules of a
// good host"):
//
//   1. start the hold from a message the loop retrieved for the window: here WM_KEYDOWN;
//   2. capture the mouse for the hold, and keep the hidden pointer over the window;
//   3. end the hold when the window is deactivated or loses the focus;
//   4. keep the hidden pointer off the screen's edge, where it would stop, and the steps with it.
//
// While a hold is on, the window draws the held point that every move reports (+) and, faintly,
// where the hidden pointer really went. It prints what it does on its console. Esc, or closing the
// window, ends it.
//
// Build it from the package folder, then put bin/Morvanec2DLLx64.dll beside it; for x64 with
// mingw-w64, for ARM64 with an aarch64-w64-mingw32 clang (the zip's README.md, "Building the
// sample", has the others):
//   x86_64-w64-mingw32-g++ -Iinclude sample/demo.cpp -o demo.exe -luser32 -lgdi32 -static
//   aarch64-w64-mingw32-clang++ -Iinclude sample/demo.cpp -o demo.exe -luser32 -lgdi32 -static
// or with CMake: sample/CMakeLists.txt. To link against the import library instead of loading
// the DLL at run time, define MORVANEC2DLL_LINKED and add -Llib -lMorvanec2DLLx64.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "Morvanec2DLL.h"
#ifdef MORVANEC2DLL_LINKED
#include <delayimp.h>
#endif

#ifdef MORVANEC2DLL_LINKED
// Delay-loaded (README.md, "Loading safely"), the DLL is loaded at the first call into it; when
// it cannot be (refused from the current folder, missing) or lacks an export, the delay-load helper
// calls this before it would raise 0xC06D007E (0xC06D007F) at that call. Says what failed and
// ends the program, with code 2 as when the loader finds no DLL.
static FARPROC WINAPI DelayLoadFailed(unsigned notify, PDelayLoadInfo info)
{
    if (notify == dliFailLoadLib)
        fprintf(stderr, "%s not loaded beside the program (error %lu)\n", info->szDll, info->dwLastError);
    else if (info->dlp.fImportByName)
        fprintf(stderr, "%s has no export %s (error %lu)\n", info->szDll, info->dlp.szProcName, info->dwLastError);
    else
        fprintf(stderr, "%s has no export %lu (error %lu)\n", info->szDll, info->dlp.dwOrdinal, info->dwLastError);
    ExitProcess(2);
}

// The helper reads its failure hook from this variable, which a program sets by defining it:
// Visual Studio's <delayimp.h> declares it const, mingw-w64's writable, and mingw-w64's runtime
// links its own definition (NULL) only into a program that has none. External, as declared there.
extern "C" {
#ifdef __MINGW32__
PfnDliHook __pfnDliFailureHook2 = DelayLoadFailed;
#else
const PfnDliHook __pfnDliFailureHook2 = DelayLoadFailed;
#endif
}
#endif

static const double kHostKeyA = 97;  // host code of the A key ('a')

// Where the hidden pointer went during the hold, in client coordinates; a jump (the pointer put
// back in the middle) starts a new stroke.
struct TrailPoint {
    POINT at;
    bool jump;
};
static const int kTrailMax = 256;

static Morvanec2DLLExports dll;
static bool holding;            // between holdMouse and releaseMouse
static POINT heldClient;        // where the hold began, in client coordinates
static int steps;               // keystrokes from the library for moves, one per move
static int movesHeld;           // mouse moves of the last hold
static int endedByKey, endedByFocus;
static TrailPoint trail[kTrailMax];
static int trailCount;
static bool recentred;          // the pointer was just put back in the middle

// Tells what the host does, on the console.
static void Say(const char *format, ...)
{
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

// The library's key-down carries repeat count 0; a real key-down always counts at least 1.
static bool IsLibraryKeyDown(LPARAM lParam)
{
    return (lParam & MORVANEC2DLL_KEY_REPEAT_MASK) == 0;
}

// A held key repeats its key-down with the previous-state bit set: not a new press.
static bool IsAutoRepeat(LPARAM lParam)
{
    return (lParam & MORVANEC2DLL_KEY_PREVIOUS_DOWN) != 0;
}

// Notes where the hidden pointer really is: the moves themselves all report the held point.
static void NoteTrail(HWND hwnd)
{
    if (trailCount == kTrailMax)
        return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    trail[trailCount].at = p;
    trail[trailCount].jump = recentred;
    trailCount++;
    recentred = false;
}

// Starts a hold where the pointer is. Called from WM_KEYDOWN, a message that the loop retrieved
// for this window: the library's hook has seen it, so the held point is measured in this
// window's client coordinates (rule 1).
static void StartHold(HWND hwnd)
{
    GetCursorPos(&heldClient);
    ScreenToClient(hwnd, &heldClient);
    dll.holdMouse(0, kHostKeyA, 0, 0);
    // Moves over this thread's other windows come to this one while it holds the capture (rule 2).
    SetCapture(hwnd);
    holding = true;
    trailCount = 0;
    movesHeld = 0;
    recentred = false;
    NoteTrail(hwnd);
    Say("hold: at client (%ld, %ld): holdMouse(%g), mouse captured; cursor counter %d", heldClient.x, heldClient.y,
        kHostKeyA, CursorCount());
}

// Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
static void EndHold(const char *why)
{
    holding = false;
    dll.releaseMouse(0, 0, 0, 0);
    ReleaseCapture();
    POINT p;
    GetCursorPos(&p);
    Say("end: %s; cursor back at screen (%ld, %ld), cursor counter %d", why, p.x, p.y, CursorCount());
}

// Brings the hidden pointer back to the middle of the window once the move being handled takes
// it into the outer quarter on any side (rules 2 and 4). Off the window its moves would go to
// other programs' windows or nowhere, capture or not; at the screen edge it would stop, and the
// steps with it. SetCursorPos queues a move of its own, which the library turns into one more
// keystroke. Where the move went is GetMessagePos's point (its lParam reports the held point);
// GetCursorPos may already be further, at a move not yet retrieved, with which the return's move
// would merge: one keystroke for two movements.
static void KeepPointerInside(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    if (IsRectEmpty(&r))
        return;
    const DWORD at = GetMessagePos();
    POINT p = {static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))};
    ScreenToClient(hwnd, &p);
    const LONG marginX = r.right / 4, marginY = r.bottom / 4;
    if (p.x >= marginX && p.x < r.right - marginX && p.y >= marginY && p.y < r.bottom - marginY)
        return;
    POINT middle = {r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd, &middle);
    SetCursorPos(middle.x, middle.y);
    recentred = true;
    Say("hidden pointer at client (%ld, %ld), near the window's edge: SetCursorPos to the middle", p.x, p.y);
}

// A cross of the given half-size at p.
static void Cross(HDC dc, POINT p, int size)
{
    MoveToEx(dc, p.x - size, p.y, NULL);
    LineTo(dc, p.x + size + 1, p.y);
    MoveToEx(dc, p.x, p.y - size, NULL);
    LineTo(dc, p.x, p.y + size + 1);
}

// The status lines, the held point and the hidden pointer's trail.
static void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SetBkMode(dc, TRANSPARENT);
    char lines[5][96];
    snprintf(lines[0], sizeof lines[0], "Press and hold A, move the mouse, then let go of A. Esc closes.");
    snprintf(lines[1], sizeof lines[1], "hold: %s   steps (the library's keystrokes for moves): %d",
             holding ? "ON, cursor hidden" : "off", steps);
    snprintf(lines[2], sizeof lines[2], "+ held point (%ld, %ld): what all %d moves reported", heldClient.x,
             heldClient.y, movesHeld);
    snprintf(lines[3], sizeof lines[3], "o where the hidden pointer really went (the cursor position)");
    snprintf(lines[4], sizeof lines[4], "holds ended by letting go of A: %d, by a click on another window: %d",
             endedByKey, endedByFocus);
    const COLORREF red = RGB(200, 0, 0), faint = RGB(120, 145, 225), text = GetSysColor(COLOR_WINDOWTEXT);
    for (int i = 0; i < 5; i++) {
        if ((i == 2 || i == 3) && !trailCount)
            continue;  // no hold yet: nothing to point at
        SetTextColor(dc, i == 2 ? red : i == 3 ? RGB(70, 100, 200) : text);
        TextOutA(dc, 12, 8 + 20 * i, lines[i], (int)strlen(lines[i]));
    }
    if (trailCount) {
        // Each move, wherever the pointer went, reported the held point: a dotted spoke says so.
        HPEN spokePen = CreatePen(PS_DOT, 1, RGB(235, 165, 165));
        HGDIOBJ oldPen = SelectObject(dc, spokePen);
        for (int i = 1; i < trailCount; i++) {
            MoveToEx(dc, trail[i].at.x, trail[i].at.y, NULL);
            LineTo(dc, heldClient.x, heldClient.y);
        }
        SelectObject(dc, oldPen);
        DeleteObject(spokePen);
        HPEN trailPen = CreatePen(PS_SOLID, 1, faint);
        oldPen = SelectObject(dc, trailPen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        for (int i = 0; i < trailCount; i++) {
            const POINT p = trail[i].at;
            if (i > 0 && !trail[i].jump) {
                MoveToEx(dc, trail[i - 1].at.x, trail[i - 1].at.y, NULL);
                LineTo(dc, p.x, p.y);
            }
            Ellipse(dc, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
            if (trail[i].jump) {
                static const char back[] = "put back in the middle";
                SetTextColor(dc, faint);
                SetBkMode(dc, OPAQUE);  // over the lines, on the window's own colour
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                TextOutA(dc, p.x + 8, p.y + 6, back, (int)strlen(back));
                SetBkMode(dc, TRANSPARENT);
            }
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(trailPen);
        HPEN heldPen = CreatePen(PS_SOLID, 2, holding ? red : RGB(128, 128, 128));
        oldPen = SelectObject(dc, heldPen);
        Cross(dc, heldClient, 10);
        SelectObject(dc, oldPen);
        DeleteObject(heldPen);
    }
    EndPaint(hwnd, &ps);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            // Esc ends the sample, a hold first: the cursor comes back and shows before the window goes.
            if (holding)
                EndHold("Esc");
            DestroyWindow(hwnd);
            return 0;
        }
        if (wParam != 'A')
            break;
        if (IsLibraryKeyDown(lParam)) {
            // One per retrieved move while A is held; with isHotKeyPressed at 0 the library
            // announces that A is up, and the key-up that ends the hold follows.
            if (dll.isHotKeyPressed(0, 0, 0, 0) != 0.0f) {
                steps++;
                Say("step %d: keystroke A from the library", steps);
            } else {
                Say("keystroke A from the library: A is up");
            }
        } else if (!IsAutoRepeat(lParam) && !holding) {
            StartHold(hwnd);
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_KEYUP:
        // The library has looked at this key-up before it got here, and isHotKeyPressed says
        // whether the hot key is still down; when it is not, the library's own keystroke came
        // first. Ending the hold inside that keystroke (on MORVANEC2DLL_KEYUP_LPARAM) works too.
        if (holding && lParam != MORVANEC2DLL_KEYUP_LPARAM && dll.isHotKeyPressed(0, 0, 0, 0) == 0.0f) {
            endedByKey++;
            EndHold("A up, isHotKeyPressed() = 0");
        }
        InvalidateRect(hwnd, NULL, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (holding) {
            // lParam is the held point: where the pointer really went, only GetMessagePos can say.
            movesHeld++;
            Say("mouse move reported at client (%d, %d)", (short)LOWORD(lParam), (short)HIWORD(lParam));
            NoteTrail(hwnd);
            KeepPointerInside(hwnd);
            InvalidateRect(hwnd, NULL, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
        // Another window took the keyboard: the key-up of A will go there, and the hold would
        // never end by itself (rule 3).
        if (holding && (message == WM_KILLFOCUS || LOWORD(wParam) == WA_INACTIVE)) {
            endedByFocus++;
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

int main(void)
{
#ifdef MORVANEC2DLL_LINKED
    // Linked against the import library: Windows loaded the DLL before main by its standard search,
    // which takes a copy in the current folder when none is beside this program; ship it beside.
    // From here on, every load searches this program's folder and System32 alone (README.md,
    // "Loading safely", has the delay-loaded way, which this call then protects too).
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    dll = Morvanec2DLLExports{disable, enable, holdMouse, init, isHotKeyPressed, releaseMouse};
#else
    // From this program's folder alone: a bare name would also take a copy from the current folder.
    if (const char *missing = Morvanec2DLLLoad(&dll, NULL)) {
        fprintf(stderr, "%s not found beside the program (error %lu)\n", missing, GetLastError());
        return 2;
    }
#endif

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "MorvanecDemo";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Morvanec2DLLx64 demo: hold A and move the mouse; Esc closes",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 100, 640, 480, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd) {
        // Error 0 means no error was set: under Wine, no window system to draw on (the X display
        // could not be opened).
        fprintf(stderr, "cannot create the window (error %lu)\n", GetLastError());
        return 2;
    }

    // The hook goes on this thread, the one that runs the window's message loop.
    if (dll.enable(0, 0, 0, 0) != 1.0) {
        fprintf(stderr, "enable did not install the hook\n");
        return 2;
    }
    POINT origin = {0, 0};
    RECT client;
    ClientToScreen(hwnd, &origin);
    GetClientRect(hwnd, &client);
    Say("ready: window 0x%llX, client %ld x %ld at screen (%ld, %ld), hook in place; press and hold A in the window, "
        "move the mouse, let go of A; Esc or closing the window ends the sample.",
        (unsigned long long)(ULONG_PTR)hwnd, client.right, client.bottom, origin.x, origin.y);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    dll.disable(0, 0, 0, 0);
    return 0;
}
