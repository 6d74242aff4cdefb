// The demo host (demo.cpp) and its scripted run (script.cpp) share what the host window has seen:
// the window shows it, the scripted run checks it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Morvanec2DLL.h"

struct HostState {
    bool holding;           // between holdMouse and releaseMouse
    POINT heldClient;       // where the hold began, in client coordinates
    POINT heldScreen;       // the same point on the screen
    LPARAM reported;        // lParam of the last WM_MOUSEMOVE the window received
    int steps;              // keystrokes from the library
    int holds;              // holds started
    int repeats;            // auto-repeat key-downs of A, ignored
    int movesHeld;          // mouse moves received during holds
    int movesWrong;         // of those, moves that did not report the held point
    int recentres;          // times the hidden pointer was brought back to the middle of the window
    int endedByKey;         // holds ended by letting go of the hot key
    int endedByFocus;       // holds ended because the window lost activation or focus
    int counterDuringHold;  // cursor display counter just after holdMouse
};

extern HostState host;
extern Morvanec2DLLExports dll;

// Where the host tells what it does: printed by the scripted run, nothing when interactive.
extern void (*hostSay)(const char *line);

// The cursor display counter, left as it was.
int CursorCount();

// Drives the window with real input, checks what the host saw, and writes a PNG picture of the
// window during a hold to `shot` (none if null). Returns the exit code: 0 when every check held.
int RunScript(HWND hwnd, const char *shot);
