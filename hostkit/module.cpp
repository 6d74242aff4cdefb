#include "hostkit/module.h"

std::wstring BesideProgram(const wchar_t *relative)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path, n);
    return program.substr(0, program.find_last_of(L"\\/") + 1) + relative;
}

HMODULE LoadBesideProgram(const wchar_t *relative)
{
    return LoadLibraryExW(BesideProgram(relative).c_str(), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
