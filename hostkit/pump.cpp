/*
 * Dispatches the calling thread's pending messages and waits, within a time limit, for more.
 */
#include "hostkit/pump.h"

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

bool WaitToPump(DWORD start, DWORD ms)
{
    // Unsigned subtraction stays right when the tick count wraps.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms)
        return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed < 10 ? ms - elapsed : 10, QS_ALLINPUT);
    return true;
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}
