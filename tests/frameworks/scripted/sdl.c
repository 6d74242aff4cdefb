// The scripted run's view of SDL3 (framework.h).
#include <SDL3/SDL.h>

#include "framework.h"

const char kFrameworkWindowClass[] = "SDL_app";
const char kFrameworkHost[] = "sdl_host";
// Key events of A; SDL_WarpMouseInWindow brings motion events.
const bool kFrameworkReportsKeystrokes = true;
const bool kFrameworkReportsReturns = true;

// The host has one window: SDL's first.
void FrameworkMouseMode(HWND hwnd, bool on)
{
    (void)hwnd;
    int count = 0;
    SDL_Window **windows = SDL_GetWindows(&count);
    if (windows && count > 0)
        SDL_SetWindowRelativeMouseMode(windows[0], on);
    SDL_free(windows);
}

// Each event as SDL queues it, inside the window procedure: the library's keystroke is a key-up
// of A (raw 0 is SDL's own, on focus loss).
static bool Watch(void *userdata, SDL_Event *event)
{
    (void)userdata;
    if (!ScriptHoldOn())
        return true;
    if (event->type == SDL_EVENT_KEY_UP && event->key.scancode == SDL_SCANCODE_A && event->key.raw != 0)
        frameworkKeystrokes++;
    else if (event->type == SDL_EVENT_MOUSE_MOTION)
        frameworkMotions++;
    return true;
}

void FrameworkWatch(HWND hwnd)
{
    (void)hwnd;
    SDL_AddEventWatch(Watch, NULL);
}

// NOTE: in relative mode SDL moves its own idea of the mouse by the raw input's motion, which
// Windows and Wine 10 give it and Wine 8 does not; it puts the pointer there when the mode goes off.
POINT FrameworkMousePoint(HWND hwnd)
{
    (void)hwnd;
    float x, y;
    SDL_GetMouseState(&x, &y);
    POINT p = {(LONG)x, (LONG)y};
    return p;
}

// Relative mode: one keystroke per move the thread retrieves (under Wine 10 none reach it: the
// pointer stays where SDL confines it).
bool FrameworkTrapKeystrokes(int keystrokes, int moves, int retrieved)
{
    (void)moves;
    return keystrokes == retrieved;
}
