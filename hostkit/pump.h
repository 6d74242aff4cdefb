// Running the calling thread's message loop: what is queued now, or until something shows.
// Needs no C++ standard library: the ARM64 runtime has none.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Retrieves and dispatches everything queued for the calling thread (no key translation).
void Pump();

// Waits for anything new to pump, at most 10 ms and never past ms after start (GetTickCount);
// false once that time has passed.
bool WaitToPump(DWORD start, DWORD ms);

// Pumps until done() holds, for at most ms; whether it came to hold. done may also watch what
// another thread changes: it is asked again at least every 10 ms.
template <class Done>
bool PumpUntil(const Done &done, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (done())
            return true;
        if (!WaitToPump(start, ms))
            return false;
    }
}

// Pumps for ms: real input arrives from the display asynchronously.
void PumpFor(DWORD ms);
