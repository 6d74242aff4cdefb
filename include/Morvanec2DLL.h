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
 * loaders only, with no function declared under the exports' plain names (a host with a
 * function of its own called init, say).
 *
 * Load the DLL from your program's own folder (Morvanec2DLLLoad does), never by bare name: a
 * bare-name LoadLibrary also searches the current folder, where anyone may have put a DLL of
 * that name.
 */
#ifndef MORVANEC2DLL_H
#define MORVANEC2DLL_H

#include <stdint.h>
#ifdef _WIN32
#include <windows.h> /* HMODULE, LoadLibraryExW and GetProcAddress, for the loaders */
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

/* The bits of a key message's lParam that the library's synthetic keystrokes set. */
#define MORVANEC2DLL_KEY_REPEAT_MASK 0x0000FFFFu   /* bits 0-15: repeat count */
#define MORVANEC2DLL_KEY_REPEAT_ONE 0x00000001u    /* a repeat count of 1 */
#define MORVANEC2DLL_KEY_EXTENDED 0x01000000u      /* bit 24: an extended key */
#define MORVANEC2DLL_KEY_PREVIOUS_DOWN 0x40000000u /* bit 30: the key was down before */
#define MORVANEC2DLL_KEY_TRANSITION 0x80000000u    /* bit 31: the key is being released */

/* lParam of the library's synthetic WM_KEYDOWN: repeat count 0, scan code 0, extended. A real
   key-down counts at least one repeat, so (lParam & MORVANEC2DLL_KEY_REPEAT_MASK) == 0 tells the
   library's from the keyboard's. */
#define MORVANEC2DLL_KEYDOWN_LPARAM ((intptr_t)MORVANEC2DLL_KEY_EXTENDED)
/* lParam of the library's synthetic WM_KEYUP: repeat count 1, scan code 0, extended,
   previous-state and transition bits; the 32-bit value sign-extended, as Windows gives an lParam
   with bit 31 set to a 64-bit program. A real key-up carries the key's scan code (bits 16-23). */
#define MORVANEC2DLL_KEYUP_LPARAM                                                                 \
    ((intptr_t)(int32_t)(MORVANEC2DLL_KEY_REPEAT_ONE | MORVANEC2DLL_KEY_EXTENDED |                \
                         MORVANEC2DLL_KEY_PREVIOUS_DOWN | MORVANEC2DLL_KEY_TRANSITION))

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

/* Loads Morvanec2DLLx64.dll from the folder of the program (the .exe) and from System32 alone,
   never from the current folder or PATH, and resolves its six exports by name. Returns NULL when
   the DLL and every export were found, with the DLL's handle in *module (if module is not NULL)
   for FreeLibrary. Else returns what was missing, with *module NULL: "Morvanec2DLLx64.dll" when
   the DLL did not load (GetLastError says why; 126: not beside the program; 193: built for the
   other architecture, x64 or ARM64), or the name of the first export not found (the DLL is then
   unloaded again). */
static __inline const char *Morvanec2DLLLoad(Morvanec2DLLExports *exports, HMODULE *module)
{
    /* LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32, by value for headers
       older than Windows 8's. */
    HMODULE dll = LoadLibraryExW(L"Morvanec2DLLx64.dll", NULL, 0x00000200 | 0x00000800);
    const char *missing = dll ? Morvanec2DLLLoadExports(dll, exports) : "Morvanec2DLLx64.dll";
    if (missing && dll) {
        FreeLibrary(dll);
        dll = NULL;
    }
    if (!dll) {
        Morvanec2DLLExports none = {NULL, NULL, NULL, NULL, NULL, NULL};
        *exports = none;
    }
    if (module)
        *module = dll;
    return missing;
}
#endif /* _WIN32 */

#ifdef __cplusplus
}
#endif

#endif /* MORVANEC2DLL_H */
