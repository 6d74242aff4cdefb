#include "hostkit/real_input.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "hostkit/cursor.h"
#include "hostkit/pump.h"

static const char kXdotool[] = "Z:\\usr\\bin\\xdotool";
static const char kShell[] = "Z:\\bin\\sh";

// HACK: under Wine every key and pointer event goes through the X server, by the Linux xdotool
// (see the NOTE in real_input.h); SendInput only on Windows.
bool InputThroughX()
{
    static const bool viaX = GetFileAttributesA(kXdotool) != INVALID_FILE_ATTRIBUTES;
    return viaX;
}

// NOTE: Wine hands back no process handle for a Linux program, so nothing says when it ends, and
// two runs started one after the other can reach the X server in either order: a key let go of
// before it is pressed stays down. HACK: xdotool runs under sh, which deletes a file of ours when
// xdotool has ended; this waits until the file is gone. Z:\ is the Linux root under Wine.
// A Windows program under Wine starts it with CreateProcess; system() would go through cmd.
bool RunXdotool(const char *format, ...)
{
    char args[128];
    va_list list;
    va_start(list, format);
    vsnprintf(args, sizeof args, format, list);
    va_end(list);
    char mark[MAX_PATH];
    if (!GetTempFileNameA("Z:\\tmp", "mxd", 0, mark))
        return false;
    char line[MAX_PATH + sizeof args + 32];
    snprintf(line, sizeof line, "sh -c \"xdotool %s; rm -f /tmp/%s\"", args, strrchr(mark, '\\') + 1);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(kShell, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DeleteFileA(mark);
        return false;
    }
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > 10000) {
            DeleteFileA(mark);
            return false;
        }
        Sleep(1);
    }
    return true;
}

// The virtual screen: every monitor, its top left negative when one is left of or above the
// primary.
static RECT VirtualScreen()
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// A screen coordinate as SendInput's absolute form over the virtual screen: 0 to 65535 across
// it, the smallest value that lands on that pixel (Windows maps n to left + n * size / 65536).
static LONG Normalized(LONG at, LONG low, LONG high)
{
    const LONGLONG size = high - low;
    return static_cast<LONG>(((at - low) * 65536LL + size - 1) / size);
}

// A SendInput mouse event: an absolute move to p, or a button of the left one.
static INPUT MouseInput(POINT p, DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const RECT desk = VirtualScreen();
        in.mi.dx = Normalized(p.x, desk.left, desk.right);
        in.mi.dy = Normalized(p.y, desk.top, desk.bottom);
        flags |= MOUSEEVENTF_VIRTUALDESK;
    }
    in.mi.dwFlags = flags;
    return in;
}

// NOTE: the X server puts (0, 0) at the top left of the whole desktop, Windows at the primary
// monitor's top left, so xdotool takes a point less the virtual screen's origin (for a process
// whose coordinates are physical pixels: a DPI-unaware one at more than 96 DPI is scaled too).
static POINT ToXRoot(POINT screen)
{
    const RECT desk = VirtualScreen();
    return {screen.x - desk.left, screen.y - desk.top};
}

bool SendPointerMove(POINT screen)
{
    INPUT move = MouseInput(screen, MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    return SendInput(1, &move, sizeof move) == 1;
}

bool MovePointer(POINT screen)
{
    const POINT x = ToXRoot(screen);
    if (InputThroughX())
        return RunXdotool("mousemove %ld %ld", x.x, x.y);
    return SendPointerMove(screen);
}

bool ClickAt(POINT screen)
{
    const POINT x = ToXRoot(screen);
    if (InputThroughX())
        return RunXdotool("mousemove %ld %ld click 1", x.x, x.y);
    INPUT in[3] = {MouseInput(screen, MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                   MouseInput(screen, MOUSEEVENTF_LEFTUP)};
    return SendInput(3, in, sizeof in[0]) == 3;
}

bool MovePointerTo(POINT screen)
{
    return MovePointer(screen) && PumpUntil([screen] {
        POINT now = CursorPos();
        return now.x == screen.x && now.y == screen.y;
    }, 5000);
}

HeldKey::HeldKey(char letter)
    : vk(static_cast<WORD>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter)), keysym(letterName)
{
    letterName[0] = letter;
}

HeldKey::~HeldKey()
{
    if (down)
        Send(true);
}

bool HeldKey::Press()
{
    return down = Send(false);
}

bool HeldKey::Release()
{
    down = !Send(true);
    return !down;
}

bool HeldKey::Send(bool up)
{
    if (InputThroughX())
        return RunXdotool(up ? "keyup %s" : "keydown %s", keysym);
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return SendInput(1, &in, sizeof in) == 1;
}
