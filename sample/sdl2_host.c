/* A sample host on SDL 2.32: one window that holds the mouse while the A key is down, as the Win32
 * sample (demo.cpp) does, with SDL's window, loop and events. Copy it: it loads the DLL safely,
 * calls enable on its main thread and keeps the rules of a good host in SDL's form (docs/frameworks.md):
 *
 *   - SDL reports none of the library's keystrokes: it maps a key message by its scan code (by
 *     its virtual-key code for a few keys alone), and the keystroke's scan code 0 is no key. So
 *     A stays down for SDL through the hold, its auto-repeats come as presses with repeat 1, and
 *     its real key-up comes as SDL_KEYUP. SDL's key state cannot say whether a hold is on (A is
 *     down for it before the hold too): a flag of its own does. The keystrokes reach a window
 *     procedure of the host's own, put ahead of SDL's;
 *   - the hold starts from the key-down event, so once the loop has retrieved a message for the
 *     window (rule 1), and ends only when isHotKeyPressed reads 0.0, checked every frame, or when
 *     the window loses the focus (rule 3);
 *   - SDL_CaptureMouse for the hold (rule 2); the motion events stop during the hold (but for
 *     those SDL makes of the host's own SDL_WarpMouseInWindow), and SDL retrieves every queued
 *     message before the frame goes on, so the host's window procedure reads where each move went
 *     (GetMessagePos) as SDL retrieves it, and puts the hidden pointer back in the middle near the
 *     window's edge.
 *
 * A host that turns SDL's relative mouse mode on during a hold turns it off before releaseMouse:
 * turned off after, it may put the pointer at SDL's own position, not back at the held point.
 *
 * It prints what it does; Esc closes it. Built by
 * sample/CMakeLists.txt when CMake finds SDL2 (SDL2_DIR).
 */
#include <stdarg.h>
#include <stdio.h>

/* main is the program's own: no SDL2main. */
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>

#include "Morvanec2DLL.h"

/* The host code of the A key ('a'). */
#define HOST_KEY_A 97.0

static Morvanec2DLLExports dll;
static int holding;      /* between holdMouse and releaseMouse: isHotKeyPressed cannot say it */
static SDL_Window *host;
static WNDPROC sdlProc;  /* SDL's window procedure, after the host's own */
static int steps;        /* the library's keystrokes for moves */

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

/* Starts a hold at the pointer and captures the mouse. */
static void StartHold(void)
{
    POINT at;
    int left, top;
    GetCursorPos(&at);
    SDL_GetWindowPosition(host, &left, &top);
    dll.holdMouse(0, HOST_KEY_A, 0, 0);
    SDL_CaptureMouse(SDL_TRUE);
    holding = 1;
    Say("hold: at client (%ld, %ld)", at.x - left, at.y - top);
}

/* Puts the cursor back at the held point, shows it, and lets the mouse go. */
static void EndHold(const char *why)
{
    POINT at;
    dll.releaseMouse(0, 0, 0, 0);
    SDL_CaptureMouse(SDL_FALSE);
    holding = 0;
    GetCursorPos(&at);
    Say("end: %s; cursor back at screen (%ld, %ld), cursor counter %d", why, at.x, at.y, CursorCount());
}

/* Puts the hidden pointer back in the middle once the move SDL retrieved has taken it out of the
 * middle half of the window. Where that move went is its own point, at, as GetMessagePos gives it
 * (the move itself reports the held point). Not the pointer as it is now (SDL_GetGlobalMouseState):
 * it may be further, at a move not yet retrieved, with which the return's own move would merge, one
 * keystroke for two movements. */
static void KeepPointerInside(SDL_Window *window, DWORD at)
{
    int left, top, w, h;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &w, &h);
    int x = (short)LOWORD(at) - left, y = (short)HIWORD(at) - top;
    if (x < w / 4 || x >= w - w / 4 || y < h / 4 || y >= h - h / 4)
        SDL_WarpMouseInWindow(window, w / 2, h / 2);
}

/* The library's keystrokes, which SDL drops, and each move of a hold as SDL retrieves it. */
static LRESULT CALLBACK WatchWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* With isHotKeyPressed at 0.0 the keystroke announces the release, no move. */
    if (holding && message == WM_KEYDOWN && lParam == MORVANEC2DLL_KEYDOWN_LPARAM &&
        dll.isHotKeyPressed(0, 0, 0, 0) != 0.0f)
        Say("step %d", ++steps);
    else if (holding && message == WM_MOUSEMOVE)
        KeepPointerInside(host, GetMessagePos());
    return CallWindowProcW(sdlProc, hwnd, message, wParam, lParam);
}

/* Handles one event; 0 when the host closes. */
static int OnEvent(const SDL_Event *e)
{
    switch (e->type) {
    case SDL_KEYDOWN:
        if (e->key.keysym.scancode == SDL_SCANCODE_A && !e->key.repeat && !holding)
            StartHold();
        else if (e->key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            return 0;
        break;
    case SDL_WINDOWEVENT:
        /* The key-up of A would go to the window that took the focus: end the hold now. */
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST && holding)
            EndHold("focus lost");
        break;
    case SDL_QUIT:
        return 0;
    }
    return 1;
}

int main(void)
{
    const char *missing = Morvanec2DLLLoad(&dll, NULL);
    if (missing) {
        fprintf(stderr, "sdl2_host: cannot load %s (error %lu)\n", missing, GetLastError());
        return 1;
    }
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window *window = SDL_CreateWindow("SDL2 host: hold A and move the mouse", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    host = window;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    SDL_GetWindowWMInfo(window, &wm);
    sdlProc = (WNDPROC)SetWindowLongPtrW(wm.info.win.window, GWLP_WNDPROC, (LONG_PTR)WatchWindow);
    /* On the thread that runs the loop, with the window made. */
    dll.enable(0, 0, 0, 0);
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    Say("ready: client %d x %d at screen (%d, %d); press and hold A over it, move the mouse, let go of A", w, h,
        x, y);
    int running = 1;
    while (running) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 1000 / 60)) {
            do
                running = OnEvent(&e) && running;
            while (SDL_PollEvent(&e));
        }
        if (holding && dll.isHotKeyPressed(0, 0, 0, 0) == 0.0f)
            EndHold("A up, isHotKeyPressed 0.0");
    }
    if (holding)
        EndHold("Esc");
    dll.disable(0, 0, 0, 0);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
