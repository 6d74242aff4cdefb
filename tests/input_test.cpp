// End to end through the real input path: key presses and mouse moves made through the X server
// (XTest, by xdotool) reach a visible, focused window as a real keyboard's and mouse's do, and the
// host drives the library from what it receives, as a real one would. SendInput would not do: newer
// Wine keeps its key state in line with the X server's, which never hears of a SendInput key, and
// so retrieves a key-up that nobody sent on the next pointer event.
#include "host.h"

#include <cstdarg>
#include <cstdio>

// Pumps for a while: real input arrives from the display asynchronously.
static void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    for (DWORD now = GetTickCount(); static_cast<LONG>(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        Pump();
    }
}

// Pumps until done() holds, for at most ms; whether it came to hold.
static bool PumpUntil(const std::function<bool()> &done, DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (!done()) {
        DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// Starts the Linux xdotool with the given arguments; false if it cannot be started. Wine hands
// back no handle for a Linux process, so callers wait for what it does instead.
static bool XDo(const char *format, ...)
{
    char line[128] = "xdotool ";
    va_list args;
    va_start(args, format);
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

// Moves the pointer through the X server and waits until it is there.
static bool MoveTo(POINT p)
{
    return XDo("mousemove %ld %ld", p.x, p.y) && PumpUntil([p] {
        POINT now = CursorPos();
        return now.x == p.x && now.y == p.y;
    }, 5000);
}

// The A key pressed through the X server, let go of when the test ends even half-way: a key left
// down would auto-repeat into whatever runs next on the display.
struct KeyA {
    bool down = false;
    bool Press() { return down = XDo("keydown a"); }
    bool Release()
    {
        down = !XDo("keyup a");
        return !down;
    }
    ~KeyA() { if (down) XDo("keyup a"); }
};

// A key held down repeats: real key-downs with the previous-state bit set, as on Windows.
static bool IsAutoRepeat(const Row &r)
{
    return r.message == WM_KEYDOWN && r.lParam != kSynthDown && (r.lParam & 0x40000000) != 0;
}

// The log without auto-repeat key-downs of `vk`, which pass through the library untouched and
// whose number depends on timing alone.
static Rows WithoutAutoRepeat(const Rows &log, WPARAM vk)
{
    Rows rows;
    for (const Row &r : log)
        if (!(IsAutoRepeat(r) && r.wParam == vk))
            rows.push_back(r);
    return rows;
}

TEST(InputTest, RealKeyAndMouseInputThroughAHold)
{
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(200, 150, true);
    SetForegroundWindow(w.hwnd);
    SetFocus(w.hwnd);
    const int counterAtStart = CursorCount();
    POINT held = w.ClientToScreenPt(150, 100);
    ASSERT_TRUE(MoveTo(held)) << "xdotool (Z:\\usr\\bin\\xdotool) did not move the pointer";
    PumpFor(200);
    ASSERT_EQ(GetForegroundWindow(), w.hwnd);

    ASSERT_EQ(lib.Enable(), 1.0);
    // The host starts the hold when the real key goes down, not again on its auto-repeats.
    int holds = 0;
    w.onMessage = [&](UINT m, WPARAM wParam, LPARAM lParam) {
        if (m == WM_KEYDOWN && wParam == 'A' && lParam != kSynthDown && !(lParam & 0x40000000)) {
            holds++;
            lib.Hold('a');
        }
    };
    KeyA key;
    ASSERT_TRUE(key.Press());
    ASSERT_TRUE(PumpUntil([&] { return holds > 0; }, 5000)) << "the real key-down did not arrive";
    PumpFor(100);
    ASSERT_EQ(holds, 1);
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    EXPECT_EQ(lib.HotKey(), 1.0f);

    // Real moves, pumped one by one. Moves that reach the queue before the thread retrieves them
    // are merged into one WM_MOUSEMOVE, so what counts is each retrieved move: it reports the
    // held point, after one synthetic keystroke.
    w.log.clear();
    const POINT targets[] = {w.ClientToScreenPt(300, 40), w.ClientToScreenPt(20, 200), w.ClientToScreenPt(250, 250)};
    for (POINT t : targets) {
        ASSERT_TRUE(MoveTo(t));
        PumpFor(100);
    }
    POINT moved = CursorPos();
    EXPECT_EQ(moved.x, targets[2].x);  // the pointer itself is not held, only what the host sees
    EXPECT_EQ(moved.y, targets[2].y);
    const Rows seen = WithoutAutoRepeat(w.log, 'A');
    size_t moves = 0;
    for (size_t i = 0; i < seen.size(); i++) {
        if (seen[i].message != WM_MOUSEMOVE)
            continue;
        moves++;
        EXPECT_EQ(seen[i].lParam, Packed(150, 100)) << "move " << i;
        ASSERT_GE(i, 2u);
        EXPECT_TRUE(SameSequence({seen[i - 2], seen[i - 1]}, {{WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
    }
    EXPECT_GE(moves, 1u);
    EXPECT_EQ(seen.size(), 3 * moves) << "only moves, their keystrokes and auto-repeats were expected";
    EXPECT_EQ(holds, 1) << "an auto-repeat was taken for a new press";
    EXPECT_EQ(lib.HotKey(), 1.0f);

    // Letting go of the hot key: noticed on the key-up, with one more keystroke before it.
    w.log.clear();
    ASSERT_TRUE(key.Release());
    ASSERT_TRUE(PumpUntil([&] { return lib.HotKey() == 0.0f; }, 5000)) << "the real key-up did not arrive";
    PumpFor(100);
    EXPECT_EQ(lib.HotKey(), 0.0f);
    const Rows last = WithoutAutoRepeat(w.log, 'A');
    ASSERT_EQ(last.size(), 3u);
    EXPECT_TRUE(SameSequence({last[0], last[1]}, {{WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
    EXPECT_EQ(last[2].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(last[2].wParam, static_cast<WPARAM>('A'));
    EXPECT_NE(last[2].lParam, kSynthUp);

    lib.Release();
    POINT back = CursorPos();
    EXPECT_EQ(back.x, held.x);
    EXPECT_EQ(back.y, held.y);
    EXPECT_EQ(CursorCount(), counterAtStart);
    lib.Disable();
    lib.Free();
}
