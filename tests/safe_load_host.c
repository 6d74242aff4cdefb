/* Loads Morvanec2DLLx64.dll as a host would, either with the header's safe loader or, with
   --bare, by bare name as the unsafe hosts do, and says where the DLL came from. Run from a folder
   of its own by tests/safe_load.cmake, with and without the DLL beside it and in the current folder.
   Exit code: 0 loaded, 1 not found (error 126), 2 anything else. */
#include <stdio.h>
#include <string.h>

#include "Morvanec2DLL.h"

int main(int argc, char **argv)
{
    Morvanec2DLLExports lib;
    HMODULE dll = NULL;
    const char *missing;
    if (argc > 1 && strcmp(argv[1], "--bare") == 0) {
        dll = LoadLibraryW(L"Morvanec2DLLx64.dll");
        missing = dll ? Morvanec2DLLLoadExports(dll, &lib) : "Morvanec2DLLx64.dll";
    } else {
        missing = Morvanec2DLLLoad(&lib, &dll);
    }
    if (missing) {
        DWORD error = GetLastError();
        printf("not loaded: %s missing, error %lu\n", missing, error);
        return error == ERROR_MOD_NOT_FOUND ? 1 : 2;
    }
    char path[MAX_PATH];
    GetModuleFileNameA(dll, path, MAX_PATH);
    printf("loaded: %s\n", path);
    FreeLibrary(dll);
    return 0;
}
