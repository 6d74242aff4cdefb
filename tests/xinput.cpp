/*
 * Sends X server input by launching xdotool, and pumps messages while the effects arrive. XDo
 * starts one command; MoveTo and XKey build on it. MoveTo then polls through PumpUntil, while XKey
 * returns without pumping.
 */
#include "xinput.h"

#include <cstdarg>
#include <cstdio>

void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    // The signed difference survives the tick counter wrapping: end 5 and now 0xFFFFFFFB still
    // leave 10 ms.
    for (DWORD now = GetTickCount(); static_cast<LONG>(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        Pump();
    }
}

bool PumpUntil(const std::function<bool()> &done, DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (!done()) {
        DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0)
            return false;
        // Waking at least every 10 ms rechecks done() even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// Wine hands back no handle for a Linux process, so this waits for nothing; callers wait for
// what it does instead.
bool XDo(const char *format, ...)
{
    char line[128] = "xdotool ";
    va_list args;
    va_start(args, format);
    // Appends after the 8 characters of "xdotool ", cutting whatever exceeds the buffer.
    vsnprintf(line + 8, sizeof line - 8, format, args);
    va_end(args);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA("Z:\\usr\\bin\\xdotool", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess) {
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
    }
    return true;
}

bool MoveTo(POINT p)
{
    return XDo("mousemove %ld %ld", p.x, p.y) && PumpUntil([p] {
        POINT now = CursorPos();
        return now.x == p.x && now.y == p.y;
    }, 5000);
}

XKey::~XKey()
{
    if (down)
        XDo("keyup %s", name);
}

bool XKey::Press()
{
    return down = XDo("keydown %s", name);
}

bool XKey::Release()
{
    // If the launch fails, down stays true and the destructor tries again.
    down = !XDo("keyup %s", name);
    return !down;
}
