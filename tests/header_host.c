/* A host that loads the DLL and its exports with the header's loaders, built four ways (C and C++, with and
   without MORVANEC2DLL_NO_PROTOTYPES) with every warning an error: the header must fit any host,
   one with a function of its own named init included. */
#include <stdio.h>

#include "Morvanec2DLL.h"

#ifdef MORVANEC2DLL_NO_PROTOTYPES
/* The host's own init, which the library's prototype would clash with. */
static int init(void)
{
    return 1;
}
#endif

/* Counts a failed check and says which. */
static int Check(int ok, const char *what)
{
    if (!ok)
        printf("failed: %s\n", what);
    return !ok;
}

/* What the library's keystrokes say, told apart with the header's constants in case labels: they
   must be constant expressions in C as in C++. */
static const char *Keystroke(intptr_t lParam)
{
    switch (lParam) {
    case MORVANEC2DLL_KEYDOWN_LPARAM:
        return "down";
    case MORVANEC2DLL_KEYUP_LPARAM:
        return "up";
    default:
        return "real";
    }
}

int main(void)
{
    Morvanec2DLLExports lib;
    HMODULE dll = NULL;
    int failures = 0;
    const char *missing = Morvanec2DLLLoad(&lib, &dll);
    if (missing) {
        printf("failed: %s not found (error %lu)\n", missing, GetLastError());
        return 1;
    }
    failures += Check(dll != NULL && dll == GetModuleHandleW(L"Morvanec2DLLx64.dll"), "the DLL's handle handed back");
    failures += Check(lib.init(0, 0.0, 0, 0) == 0.0, "init");
    failures += Check(lib.enable(0, 0.0, 0, 0) == 1.0, "enable");
    failures += Check(lib.holdMouse(0, 97.0, 0, 0) == 0.0, "holdMouse");
    failures += Check(lib.isHotKeyPressed(0, 0.0, 0, 0) == 1.0f, "isHotKeyPressed during a hold");
    failures += Check(lib.releaseMouse(0, 0.0, 0, 0) == 0.0, "releaseMouse");
    failures += Check(lib.disable(0, 0.0, 0, 0) == 0.0, "disable");
#ifdef MORVANEC2DLL_NO_PROTOTYPES
    failures += Check(init() == 1, "the host's own init");
#endif
    failures += Check(lstrcmpA(Keystroke(MORVANEC2DLL_KEYDOWN_LPARAM), "down") == 0 &&
                          lstrcmpA(Keystroke(MORVANEC2DLL_KEYUP_LPARAM), "up") == 0 &&
                          lstrcmpA(Keystroke(0x001E0001), "real") == 0,
                      "the keystroke lParams as case labels");
    failures += Check((MORVANEC2DLL_KEYDOWN_LPARAM & MORVANEC2DLL_KEY_REPEAT_MASK) == 0 &&
                          (MORVANEC2DLL_KEYUP_LPARAM & MORVANEC2DLL_KEY_PREVIOUS_DOWN) != 0 &&
                          MORVANEC2DLL_KEYUP_LPARAM < 0,
                      "repeat count 0 down, previous-state bit up, the key-up sign-extended");

    /* A module without the exports: the first one looked up is named, and left null. */
    Morvanec2DLLExports none;
    missing = Morvanec2DLLLoadExports(GetModuleHandleA("kernel32.dll"), &none);
    failures += Check(missing != NULL && lstrcmpA(missing, "disable") == 0, "the first missing export named");
    failures += Check(none.disable == NULL && none.releaseMouse == NULL, "missing exports left null");

    FreeLibrary(dll);
    printf("%d failed\n", failures);
    return failures != 0;
}
