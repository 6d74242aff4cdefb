// Running the calling thread's message loop: what is queued now, or until something shows.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>

// Retrieves and dispatches everything queued for the calling thread (no key translation).
void Pump();

// Pumps until done() holds, for at most ms; whether it came to hold. done may also watch what
// another thread changes: it is asked again at least every 10 ms.
bool PumpUntil(const std::function<bool()> &done, DWORD ms);

// Pumps for ms: real input arrives from the display asynchronously.
void PumpFor(DWORD ms);
