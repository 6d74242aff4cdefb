/* A host linked against the import library that says where Windows took Morvanec2DLLx64.dll
   from. Built plainly linked, Windows resolves the DLL before main by the standard search order,
   current folder included. Built delay-loaded (MORVANEC_DELAY_LOADED), the DLL is resolved at the
   first call, after main has limited every later search to the program's folder and System32.
   Run from a folder of its own by tests/safe_load.cmake. Exit code: 0 loaded, 1 not found
   (error 126), 2 anything else. */
#include <stdio.h>

#include "Morvanec2DLL.h"

#ifdef MORVANEC_DELAY_LOADED
#include <delayimp.h>

/* Called by the delay-load helper when the DLL or an export cannot be had, where the helper
   would otherwise raise an exception at the call: says so and ends the program. */
static FARPROC WINAPI DelayLoadFailed(unsigned notify, PDelayLoadInfo info)
{
    printf("not loaded: %s missing, error %lu\n", info->szDll, info->dwLastError);
    fflush(stdout);
    ExitProcess(notify == dliFailLoadLib && info->dwLastError == ERROR_MOD_NOT_FOUND ? 1 : 2);
    return NULL;
}
#endif

int main(void)
{
#ifdef MORVANEC_DELAY_LOADED
    /* Before the first call into the DLL: the delay-load helper loads it by bare name. */
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    __pfnDliFailureHook2 = DelayLoadFailed;
#endif
    if (init(0, 0.0, 0, 0) != 0.0) {
        printf("init did not return 0.0\n");
        return 2;
    }
    char path[MAX_PATH];
    if (!GetModuleFileNameA(GetModuleHandleA("Morvanec2DLLx64.dll"), path, MAX_PATH))
        return 2;
    printf("loaded: %s\n", path);
    return 0;
}
