// What the scripted run (script.cpp) needs of the framework a sample host is built on: one file
// per framework (glfw.c, sdl2.c, sdl.c), compiled with the host.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// The window class of the framework's windows, and the name the host prints its line with.
extern const char kFrameworkWindowClass[];
extern const char kFrameworkHost[];

// Whether the framework reports the library's keystrokes as events of its own (the host then
// counts them), and whether it reports the host's own return of the hidden pointer to the
// window's middle as motion.
extern const bool kFrameworkReportsKeystrokes;
extern const bool kFrameworkReportsReturns;

// Turns the framework's own mouse mode for the trap on or off for the window, on its thread:
// GLFW's disabled cursor, SDL's relative mouse mode.
void FrameworkMouseMode(HWND hwnd, bool on);

// Where the framework itself has the mouse, in the window's client coordinates, on its thread.
POINT FrameworkMousePoint(HWND hwnd);

// Watches the framework's own events on its thread, from inside its loop, for the host's window:
// those of the library's keystrokes, if it reports them, and its motion events, while a hold is
// on (ScriptHoldOn), counted in frameworkKeystrokes and frameworkMotions.
void FrameworkWatch(HWND hwnd);
extern int frameworkKeystrokes, frameworkMotions;
// Whether a hold is on: the library has the host thread's cursor hidden. On the host thread.
bool ScriptHoldOn(void);

// Whether the library's keystrokes of a hold of `moves` moves with that mode on, `retrieved` of
// them retrieved by the thread, are what this framework gives.
bool FrameworkTrapKeystrokes(int keystrokes, int moves, int retrieved);

#ifdef __cplusplus
}
#endif
