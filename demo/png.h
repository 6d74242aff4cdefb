// A window as it is on the screen, saved as a PNG that any reader opens.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Saves the window's client area, as the screen shows it now, to file; false if it could not.
bool SaveWindowPng(HWND hwnd, const char *file);
