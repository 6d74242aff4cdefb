/* A sample host on GLFW 3.4 (and later 3.x): one window that holds the mouse while the A key is down, as the
 * Win32 sample (demo.cpp) does, with GLFW's window, loop and input. Copy it: it loads the DLL
 * safely, calls enable on its main thread and keeps the rules of a good host in GLFW's form
 * (docs/frameworks.md):
 *
 *   - the hold starts on GLFW_PRESS of A (never GLFW_REPEAT), from a key callback, so from a
 *     message the loop retrieved (rule 1), and a flag of its own says whether a hold is on;
 *   - the library's keystrokes arrive as GLFW_KEY_UNKNOWN, never as A: GLFW maps keys by scan
 *     code, and the keystroke carries scan code 0 with the extended bit, which GLFW 3.4 reports as
 *     scancode 0x100 and GLFW 3.5 as 0x100 with the scan code of the key's virtual-key code added
 *     (0x11E for A);
 *   - the hold ends only when isHotKeyPressed reads 0.0, checked every frame, or when the window
 *     loses the focus (rule 3);
 *   - GLFW has no capture of its own: SetCapture through glfwGetWin32Window (rule 2); the cursor
 *     callback goes silent during the hold, and GLFW retrieves every queued message before the
 *     frame goes on, so a window procedure of the host's own, ahead of GLFW's, reads where each
 *     move went (GetMessagePos) as GLFW retrieves it, and puts the pointer back in the middle near
 *     the window's edge.
 *
 * Never set GLFW_CURSOR_DISABLED during a hold: GLFW then puts the cursor in the window's middle
 * on every poll, each of those moves comes back as a keystroke, and they never stop.
 *
 * It prints what it does; Esc closes it. Built by
 * sample/CMakeLists.txt when CMake finds GLFW (glfw3_DIR), or with mingw-w64 from the package folder:
 *   x86_64-w64-mingw32-gcc -Iinclude -IGLFW/include sample/glfw_host.c -o glfw_host.exe
 *     -LGLFW/lib -lglfw3 -lgdi32 -static
 */
#include <stdarg.h>
#include <stdio.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

#include "Morvanec2DLL.h"

/* The host code of the A key ('a'). */
#define HOST_KEY_A 97.0
/* The extended-key bit of a GLFW scancode, which the library's keystrokes carry. */
#define EXTENDED_SCANCODE 0x100

static Morvanec2DLLExports dll;
static int holding;      /* between holdMouse and releaseMouse: isHotKeyPressed cannot say it */
static int steps;        /* the library's keystrokes for moves */
static GLFWwindow *host;
static WNDPROC glfwProc; /* GLFW's window procedure, after the host's own */

/* A line on the console at once: the C runtime buffers a console that is a file or a pipe. */
static void Say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

/* The thread's cursor display counter, left as it was: at 0 or more the cursor shows. */
static int CursorCount(void)
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

/* Starts a hold at the pointer and captures the mouse, which GLFW does not do. */
static void StartHold(GLFWwindow *window)
{
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(glfwGetWin32Window(window), &at);
    dll.holdMouse(0, HOST_KEY_A, 0, 0);
    SetCapture(glfwGetWin32Window(window));
    holding = 1;
    Say("hold: at client (%ld, %ld)", at.x, at.y);
}

/* Puts the cursor back at the held point, shows it, and lets the mouse go. */
static void EndHold(const char *why)
{
    POINT at;
    dll.releaseMouse(0, 0, 0, 0);
    ReleaseCapture();
    holding = 0;
    GetCursorPos(&at);
    Say("end: %s; cursor back at screen (%ld, %ld), cursor counter %d", why, at.x, at.y, CursorCount());
}

/* Puts the hidden pointer back in the middle once the move being handled has taken it out of
 * the middle half of the window. Where that move went is GetMessagePos's point (the move itself
 * reports the held point). Not the pointer as it is now (glfwGetCursorPos): it may be further, at
 * a move not yet retrieved, with which the return's own move would merge, one keystroke for two
 * movements. */
static void KeepPointerInside(GLFWwindow *window)
{
    DWORD at = GetMessagePos();
    POINT p = {(short)LOWORD(at), (short)HIWORD(at)};
    int w, h;
    ScreenToClient(glfwGetWin32Window(window), &p);
    glfwGetWindowSize(window, &w, &h);
    if (p.x < w / 4 || p.x >= w - w / 4 || p.y < h / 4 || p.y >= h - h / 4)
        glfwSetCursorPos(window, w / 2, h / 2);
}

/* Whether a key event is the library's keystroke: GLFW has no key for scan code 0 with the
 * extended bit (3.4), nor for A's scan code with it (3.5, which maps a scan code of 0 back from
 * the virtual-key code). */
static int IsLibraryKeystroke(int key, int scancode)
{
    return key == GLFW_KEY_UNKNOWN &&
           (scancode == EXTENDED_SCANCODE || scancode == (EXTENDED_SCANCODE | glfwGetKeyScancode(GLFW_KEY_A)));
}

/* Starts a hold on a press of A, counts the library's keystrokes, closes on Esc. */
static void OnKey(GLFWwindow *window, int key, int scancode, int action, int mods)
{
    (void)mods;
    if (key == GLFW_KEY_A && action == GLFW_PRESS && !holding)
        StartHold(window);
    /* With isHotKeyPressed at 0.0 the keystroke announces the release, no move. */
    else if (IsLibraryKeystroke(key, scancode) && action == GLFW_PRESS && holding &&
             dll.isHotKeyPressed(0, 0, 0, 0) != 0.0f)
        Say("step %d", ++steps);
    else if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE);
}

/* The key-up of A would go to the window that took the focus: end the hold now. */
static void OnFocus(GLFWwindow *window, int focused)
{
    (void)window;
    if (!focused && holding)
        EndHold("focus lost");
}

/* Each move of a hold as GLFW retrieves it, before GLFW's own procedure sees it. */
static LRESULT CALLBACK WatchMoves(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE && holding)
        KeepPointerInside(host);
    return CallWindowProcW(glfwProc, hwnd, message, wParam, lParam);
}

int main(void)
{
    const char *missing = Morvanec2DLLLoad(&dll, NULL);
    if (missing) {
        fprintf(stderr, "glfw_host: cannot load %s (error %lu)\n", missing, GetLastError());
        return 1;
    }
    if (!glfwInit())
        return 1;
    /* No drawing here: no graphics context. */
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow *window = glfwCreateWindow(640, 480, "GLFW host: hold A and move the mouse", NULL, NULL);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwSetKeyCallback(window, OnKey);
    glfwSetWindowFocusCallback(window, OnFocus);
    host = window;
    glfwProc = (WNDPROC)SetWindowLongPtrW(glfwGetWin32Window(window), GWLP_WNDPROC, (LONG_PTR)WatchMoves);
    /* On the thread that runs the loop, with the window made. */
    dll.enable(0, 0, 0, 0);
    int x, y, w, h;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &w, &h);
    Say("ready: client %d x %d at screen (%d, %d); press and hold A over it, move the mouse, let go of A", w, h,
        x, y);
    while (!glfwWindowShouldClose(window)) {
        glfwWaitEventsTimeout(1.0 / 60);
        /* The key-up that found A up: every event it brought has been handled by now. */
        if (holding && dll.isHotKeyPressed(0, 0, 0, 0) == 0.0f)
            EndHold("A up, isHotKeyPressed 0.0");
    }
    if (holding)
        EndHold("Esc");
    dll.disable(0, 0, 0, 0);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
