/* The little of a C runtime that the clang-cl host needs, where there is no MSVC runtime to
   link: the marker of floating-point use that the compiler references, and a start-up that runs
   main and exits with its result. printf and fflush come from msvcrt.dll, part of Windows. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

int _fltused;

int main(void);

void __cdecl mainCRTStartup(void)
{
    int result = main();
    /* ExitProcess runs no C runtime clean-up of ours: flush what main printed. */
    fflush(NULL);
    ExitProcess((UINT)result);
}
