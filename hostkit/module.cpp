/*
 * Builds paths from the running program's own location and loads DLLs by them.
 */
#include "hostkit/module.h"

#include <wchar.h>

ProgramFile BesideProgram(const wchar_t *relative)
{
    ProgramFile file = {};
    const DWORD n = GetModuleFileNameW(nullptr, file.path, MAX_PATH);
    DWORD folder = n;  // the length up to the last separator, kept
    while (folder > 0 && file.path[folder - 1] != L'\\' && file.path[folder - 1] != L'/')
        folder--;
    // n equals MAX_PATH when the program's path was cut short; >= keeps room for the terminating
    // null after folder plus relative.
    if (n == 0 || n == MAX_PATH || folder + wcslen(relative) >= MAX_PATH)
        return ProgramFile{};
    wcscpy(file.path + folder, relative);
    return file;
}

HMODULE LoadBesideProgram(const wchar_t *relative)
{
    return LoadLibraryExW(BesideProgram(relative).path, nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
