/*
 * Morvanec2DLLx64.dll: hold the mouse for a Win32 host.
 *
 * Every export takes the same four parameters (pointer-sized integer, double, pointer-sized
 * integer, pointer-sized integer); only holdMouse reads one, the second (the host key code).
 * isHotKeyPressed returns a float, the other five a double.
 *
 * Call enable on the thread that runs your window's message loop: the hook it installs sees
 * only that thread's messages.
 *
 * Define MORVANEC2DLL_NO_PROTOTYPES before including this header to get the types and the
 * loader only, with no function declared under the exports' plain names (a host with a
 * function of its own called init, say).
 */
#ifndef MORVANEC2DLL_H
#define MORVANEC2DLL_H

#include <stdint.h>
#ifdef _WIN32
#include <windows.h> /* HMODULE and GetProcAddress, for the loader */
#endif

#if defined(_WIN32) && !defined(MORVANEC2DLL_CALL)
#define MORVANEC2DLL_CALL __cdecl
#elif !defined(MORVANEC2DLL_CALL)
#define MORVANEC2DLL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef MORVANEC2DLL_NO_PROTOTYPES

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

#endif /* MORVANEC2DLL_NO_PROTOTYPES */

/* Pointer types for hosts that resolve the exports with GetProcAddress. */
typedef double (MORVANEC2DLL_CALL *Morvanec2DLLProc)(intptr_t, double, intptr_t, intptr_t);
typedef float (MORVANEC2DLL_CALL *Morvanec2DLLFloatProc)(intptr_t, double, intptr_t, intptr_t);

#ifdef _WIN32
/* The six exports of a loaded Morvanec2DLLx64.dll, as Morvanec2DLLLoadExports fills them. */
typedef struct Morvanec2DLLExports {
    Morvanec2DLLProc disable;
    Morvanec2DLLProc enable;
    Morvanec2DLLProc holdMouse;
    Morvanec2DLLProc init;
    Morvanec2DLLFloatProc isHotKeyPressed;
    Morvanec2DLLProc releaseMouse;
} Morvanec2DLLExports;

/* GetProcAddress as the generic function pointer, from which any pointer type may be cast without
   a -Wcast-function-type warning; notes the first name that is not found in *missing. */
static __inline void (*Morvanec2DLLResolve(HMODULE module, const char *name, const char **missing))(void)
{
    void (*proc)(void) = (void (*)(void))GetProcAddress(module, name);
    if (!proc && !*missing)
        *missing = name;
    return proc;
}

/* Resolves all six exports by name from module. Returns NULL when every one was found, else the
   name of the first that was not (its member, and those of any other missing, are then NULL). */
static __inline const char *Morvanec2DLLLoadExports(HMODULE module, Morvanec2DLLExports *exports)
{
    const char *missing = NULL;
    exports->disable = (Morvanec2DLLProc)Morvanec2DLLResolve(module, "disable", &missing);
    exports->enable = (Morvanec2DLLProc)Morvanec2DLLResolve(module, "enable", &missing);
    exports->holdMouse = (Morvanec2DLLProc)Morvanec2DLLResolve(module, "holdMouse", &missing);
    exports->init = (Morvanec2DLLProc)Morvanec2DLLResolve(module, "init", &missing);
    exports->isHotKeyPressed = (Morvanec2DLLFloatProc)Morvanec2DLLResolve(module, "isHotKeyPressed", &missing);
    exports->releaseMouse = (Morvanec2DLLProc)Morvanec2DLLResolve(module, "releaseMouse", &missing);
    return missing;
}
#endif /* _WIN32 */

#ifdef __cplusplus
}
#endif

#endif /* MORVANEC2DLL_H */
