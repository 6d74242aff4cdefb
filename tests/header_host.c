/* A host that resolves the exports with the header's loader, built four ways (C and C++, with and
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

int main(void)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/')
        n--;
    lstrcpynW(path + n, L"Morvanec2DLLx64.dll", MAX_PATH - (int)n);
    HMODULE dll = LoadLibraryW(path);
    if (!dll) {
        printf("failed: Morvanec2DLLx64.dll not loaded\n");
        return 1;
    }

    Morvanec2DLLExports lib;
    int failures = 0;
    failures += Check(Morvanec2DLLLoadExports(dll, &lib) == NULL, "all six exports resolved");
    failures += Check(lib.init(0, 0.0, 0, 0) == 0.0, "init");
    failures += Check(lib.enable(0, 0.0, 0, 0) == 1.0, "enable");
    failures += Check(lib.holdMouse(0, 97.0, 0, 0) == 0.0, "holdMouse");
    failures += Check(lib.isHotKeyPressed(0, 0.0, 0, 0) == 1.0f, "isHotKeyPressed during a hold");
    failures += Check(lib.releaseMouse(0, 0.0, 0, 0) == 0.0, "releaseMouse");
    failures += Check(lib.disable(0, 0.0, 0, 0) == 0.0, "disable");
#ifdef MORVANEC2DLL_NO_PROTOTYPES
    failures += Check(init() == 1, "the host's own init");
#endif

    /* A module without the exports: the first one looked up is named, and left null. */
    Morvanec2DLLExports none;
    const char *missing = Morvanec2DLLLoadExports(GetModuleHandleA("kernel32.dll"), &none);
    failures += Check(missing != NULL && lstrcmpA(missing, "disable") == 0, "the first missing export named");
    failures += Check(none.disable == NULL && none.releaseMouse == NULL, "missing exports left null");

    FreeLibrary(dll);
    printf("%d failed\n", failures);
    return failures != 0;
}
