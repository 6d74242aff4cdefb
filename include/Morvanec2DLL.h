/*
 * Morvanec2DLLx64.dll: hold the mouse for a Win32 host.
 *
 * Every export takes the same four parameters (pointer-sized integer, double, pointer-sized
 * integer, pointer-sized integer); only holdMouse reads one, the second (the host key code).
 * isHotKeyPressed returns a float, the other five a double.
 *
 * Call enable on the thread that runs your window's message loop: the hook it installs sees
 * only that thread's messages.
 */
#ifndef MORVANEC2DLL_H
#define MORVANEC2DLL_H

#include <stdint.h>

#if defined(_WIN32) && !defined(MORVANEC2DLL_CALL)
#define MORVANEC2DLL_CALL __cdecl
#elif !defined(MORVANEC2DLL_CALL)
#define MORVANEC2DLL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Does nothing; returns 0.0. */
double MORVANEC2DLL_CALL init(intptr_t, double, intptr_t, intptr_t);

/* Hooks the calling thread's message retrieval; returns 1.0 when the hook is in place, else 0.0.
   Calling it again while hooked installs nothing and returns 1.0. */
double MORVANEC2DLL_CALL enable(intptr_t, double, intptr_t, intptr_t);

/* Removes the hook (if any); returns 0.0. A hold in progress is left as it is. */
double MORVANEC2DLL_CALL disable(intptr_t, double, intptr_t, intptr_t);

/* Starts a hold: records the cursor as the held point, selects the hot key from the host key
   code (0 to 256; anything else, NaN and infinities count as 0), hides the cursor; returns 0.0. */
double MORVANEC2DLL_CALL holdMouse(intptr_t, double key, intptr_t, intptr_t);

/* Ends a hold: puts the cursor back at the held point and shows it; returns 0.0. */
double MORVANEC2DLL_CALL releaseMouse(intptr_t, double, intptr_t, intptr_t);

/* 1.0f from holdMouse on, until a key-up during the hold finds the hot key up; else 0.0f. */
float MORVANEC2DLL_CALL isHotKeyPressed(intptr_t, double, intptr_t, intptr_t);

/* Pointer types for hosts that resolve the exports with GetProcAddress. */
typedef double (MORVANEC2DLL_CALL *Morvanec2DLLProc)(intptr_t, double, intptr_t, intptr_t);
typedef float (MORVANEC2DLL_CALL *Morvanec2DLLFloatProc)(intptr_t, double, intptr_t, intptr_t);

#ifdef __cplusplus
}
#endif

#endif /* MORVANEC2DLL_H */
