/* A sample host on SDL 3.2: one window that holds the mouse while the A key is down, as the Win32
 * sample (demo.cpp) does, with SDL's window, loop and events. Copy it: it loads the DLL safely,
 * calls enable on its main thread and keeps the rules of a good host in SDL's form (docs/frameworks.md):
 *
 *   - the library's keystrokes arrive as A (SDL maps a key message by its virtual-key code), and
 *     SDL takes each library key-up for A let go of: the next auto-repeat of the held key comes
 *     as a new press (repeat 0). So a flag of its own says whether a hold is on, and a press of
 *     A while it is on is no new hold; a key-up of A while it is on is a library keystroke (the
 *     real one never comes as an event), and neither `repeat` nor SDL_GetKeyboardState says
 *     anything of A during a hold;
 *   - the hold starts from the key-down event, so once the loop has retrieved a message for the
 *     window (rule 1), and ends only when isHotKeyPressed reads 0.0, checked every frame, or when
 *     the window loses the focus (rule 3);
 *   - SDL_CaptureMouse for the hold (rule 2); the motion events stop during the hold (but for
 *     those SDL makes of the host's own SDL_WarpMouseInWindow), and SDL retrieves every queued
 *     message before the frame goes on, so a Windows message hook reads where each move went
 *     (its MSG's point) as SDL retrieves it, and puts the hidden pointer back in the middle near
 *     the window's edge.
 *
 * SDL_CursorVisible says nothing of the library's hidden cursor (it reads 1 during a hold). A
 * host that turns SDL's relative mouse mode on during a hold turns it off before releaseMouse:
 * turned off after, it puts the pointer at SDL's own position, not back at the held point.
 *
 * It prints what it does; Esc closes it. Built by
 * sample/CMakeLists.txt when CMake finds SDL3 (SDL3_DIR).
 */
#include <stdarg.h>
#include <stdio.h>

#include <SDL3/SDL.h>

#include "Morvanec2DLL.h"

/* The host code of the A key ('a'). */
#define HOST_KEY_A 97.0

static Morvanec2DLLExports dll;
static int holding;      /* between holdMouse and releaseMouse: isHotKeyPressed cannot say it */
static int steps;        /* the library's keystrokes for moves: key-ups of A */
static SDL_Window *host;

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
    SDL_CaptureMouse(true);
    holding = 1;
    Say("hold: at client (%ld, %ld)", at.x - left, at.y - top);
}

/* Puts the cursor back at the held point, shows it, and lets the mouse go. */
static void EndHold(const char *why)
{
    POINT at;
    dll.releaseMouse(0, 0, 0, 0);
    SDL_CaptureMouse(false);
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

/* Each move of a hold as SDL retrieves it, before SDL handles it. */
static bool WatchMessage(void *userdata, MSG *msg)
{
    (void)userdata;
    if (holding && msg->message == WM_MOUSEMOVE)
        KeepPointerInside(host, MAKELONG(msg->pt.x, msg->pt.y));
    return true;
}

/* Handles one event; false when the host closes. */
static bool OnEvent(const SDL_Event *e)
{
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
        if (e->key.scancode == SDL_SCANCODE_A && !e->key.repeat && !holding)
            StartHold();
        else if (e->key.scancode == SDL_SCANCODE_ESCAPE)
            return false;
        break;
    case SDL_EVENT_KEY_UP:
        /* Raw code 0: SDL's own key-up for a key it had down when the window lost the focus. */
        /* With isHotKeyPressed at 0.0 the keystroke announced the release, no move. */
        if (e->key.scancode == SDL_SCANCODE_A && e->key.raw != 0 && holding &&
            dll.isHotKeyPressed(0, 0, 0, 0) != 0.0f)
            Say("step %d", ++steps);
        break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        /* The key-up of A would go to the window that took the focus: end the hold now. */
        if (holding)
            EndHold("focus lost");
        break;
    case SDL_EVENT_QUIT:
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    (void)argc, (void)argv;
    const char *missing = Morvanec2DLLLoad(&dll, NULL);
    if (missing) {
        fprintf(stderr, "sdl_host: cannot load %s (error %lu)\n", missing, GetLastError());
        return 1;
    }
    if (!SDL_Init(SDL_INIT_VIDEO))
        return 1;
    SDL_Window *window = SDL_CreateWindow("SDL host: hold A and move the mouse", 640, 480, 0);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    host = window;
    SDL_SetWindowsMessageHook(WatchMessage, NULL);
    /* On the thread that runs the loop, with the window made. */
    dll.enable(0, 0, 0, 0);
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    Say("ready: client %d x %d at screen (%d, %d); press and hold A over it, move the mouse, let go of A", w, h,
        x, y);
    bool running = true;
    while (running) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 1000 / 60)) {
            do
                running = OnEvent(&e) && running;
            while (SDL_PollEvent(&e));
        }
        /* The key-up that found A up: every event it brought has been handled by now. */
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
