// Files beside the program, and loading a DLL from there by its full path.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

// The full path of a file named relative to the program's own folder ("README.md", "msvc\\x.dll").
std::wstring BesideProgram(const wchar_t *relative);

// Loads the DLL at that path relative to the program's folder, by its full path: never by bare
// name, which would also search the current folder; its own imports come from System32 alone.
// Null if it cannot be loaded.
HMODULE LoadBesideProgram(const wchar_t *relative);
