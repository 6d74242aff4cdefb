// The scripted run's view of SDL2 (framework.h).
#include <SDL.h>

#include "framework.h"

const char kFrameworkWindowClass[] = "SDL_app";
const char kFrameworkHost[] = "sdl2_host";
// NOTE: SDL 2.32 maps a key message by its virtual-key code for a few keys alone, by its scan code
// for the rest; the keystroke's scan code 0 maps to no key, and SDL sends no event for it.
// SDL_WarpMouseInWindow brings motion events, as in SDL3.
const bool kFrameworkReportsKeystrokes = false;
const bool kFrameworkReportsReturns = true;

// SDL2's relative mode is the mouse's, not a window's.
void FrameworkMouseMode(HWND hwnd, bool on)
{
    (void)hwnd;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

// Each event as SDL queues it, inside the window procedure: no key event for a keystroke.
static int Watch(void *userdata, SDL_Event *event)
{
    (void)userdata;
    if (event->type == SDL_MOUSEMOTION && ScriptHoldOn())
        frameworkMotions++;
    return 1;
}

void FrameworkWatch(HWND hwnd)
{
    (void)hwnd;
    SDL_AddEventWatch(Watch, NULL);
}

POINT FrameworkMousePoint(HWND hwnd)
{
    (void)hwnd;
    int x, y;
    SDL_GetMouseState(&x, &y);
    POINT p = {x, y};
    return p;
}

// Relative mode: one keystroke per move the thread retrieves, as with SDL3.
bool FrameworkTrapKeystrokes(int keystrokes, int moves, int retrieved)
{
    (void)moves;
    return keystrokes == retrieved;
}
