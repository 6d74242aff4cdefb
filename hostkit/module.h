// Files beside the program, and loading a DLL from there by its full path.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A full path, held by value: hostkit needs no C++ standard library (the ARM64 runtime has none).
struct ProgramFile {
    wchar_t path[MAX_PATH];
};

// The full path of a file named relative to the program's own folder ("README.md", "msvc\\x.dll");
// empty if it does not fit in MAX_PATH.
ProgramFile BesideProgram(const wchar_t *relative);

// Loads the DLL at that path relative to the program's folder, by its full path: never by bare
// name, which would also search the current folder; its own imports come from System32 alone.
// Null if it cannot be loaded.
HMODULE LoadBesideProgram(const wchar_t *relative);
