// End to end through the real input path: SendInput key presses and mouse moves reach a visible,
// focused window, and the host drives the library from what it receives, as a real one would.
#include "host.h"

// Pumps for a while: real input arrives from the display asynchronously.
static void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    for (DWORD now = GetTickCount(); static_cast<LONG>(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        Pump();
    }
}

static void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

static void SendMouseTo(POINT screen)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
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
    SetCursorPos(held.x, held.y);
    PumpFor(200);
    ASSERT_EQ(GetForegroundWindow(), w.hwnd);

    ASSERT_EQ(lib.Enable(), 1.0);
    // The host starts the hold when the real key goes down.
    bool holding = false;
    w.onMessage = [&](UINT m, WPARAM wParam, LPARAM lParam) {
        if (m == WM_KEYDOWN && wParam == 'A' && lParam != kSynthDown && !holding) {
            holding = true;
            lib.Hold('a');
        }
    };
    SendKey('A', false);
    PumpFor(200);
    ASSERT_TRUE(holding) << "the real key-down did not arrive";
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    EXPECT_EQ(lib.HotKey(), 1.0f);

    // Real moves: each reports the held point, after one synthetic keystroke.
    w.log.clear();
    const POINT targets[] = {w.ClientToScreenPt(300, 40), w.ClientToScreenPt(20, 200), w.ClientToScreenPt(250, 250)};
    for (POINT t : targets) {
        SendMouseTo(t);
        PumpFor(100);
    }
    POINT moved = CursorPos();
    EXPECT_EQ(moved.x, targets[2].x);  // the pointer itself is not held, only what the host sees
    EXPECT_EQ(moved.y, targets[2].y);
    size_t moves = 0;
    for (size_t i = 0; i < w.log.size(); i++) {
        if (w.log[i].message != WM_MOUSEMOVE)
            continue;
        moves++;
        EXPECT_EQ(w.log[i].lParam, Packed(150, 100)) << "move " << i;
        ASSERT_GE(i, 2u);
        EXPECT_TRUE(SameSequence({w.log[i - 2], w.log[i - 1]}, {{WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
    }
    EXPECT_GE(moves, 1u);
    EXPECT_EQ(w.log.size(), 3 * moves) << "only moves and their keystrokes were expected";

    // Letting go of the hot key: noticed on the key-up, with one more keystroke before it.
    w.log.clear();
    SendKey('A', true);
    PumpFor(200);
    EXPECT_EQ(lib.HotKey(), 0.0f);
    ASSERT_EQ(w.log.size(), 3u);
    EXPECT_TRUE(SameSequence({w.log[0], w.log[1]}, {{WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
    EXPECT_EQ(w.log[2].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(w.log[2].wParam, static_cast<WPARAM>('A'));
    EXPECT_NE(w.log[2].lParam, kSynthUp);

    lib.Release();
    POINT back = CursorPos();
    EXPECT_EQ(back.x, held.x);
    EXPECT_EQ(back.y, held.y);
    EXPECT_EQ(CursorCount(), counterAtStart);
    lib.Disable();
    lib.Free();
}
