// The cursor: where it is, and its display counter.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The calling thread's cursor display counter, left as it was.
int CursorCount();

// Shows or hides the cursor until the display counter is count again.
void SetCursorCount(int count);

// The cursor position on the screen.
POINT CursorPos();
