// End to end through the real input path: key presses and mouse moves made through the X server
// (XTest, by xdotool) reach a visible, focused window as a real keyboard's and mouse's do, and the
// host drives the library from what it receives, as a real one would. SendInput would not do: newer
// Wine keeps its key state in line with the X server's, which never hears of a SendInput key, and
// so retrieves a key-up that nobody sent on the next pointer event.
#include "host.h"
#include "hostkit/window.h"
#include "hostkit/real_input.h"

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
    InputStateGuard input;
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(200, 150, true);
    ActivateWindow(w.hwnd);
    const int counterAtStart = input.counterAtStart;
    POINT held = w.ClientToScreenPt(150, 100);
    ASSERT_TRUE(MovePointerTo(held)) << "real input did not move the pointer";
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
    HeldKey key('a');
    ASSERT_TRUE(key.Press());
    ASSERT_TRUE(PumpUntil([&] { return holds > 0; }, 5000)) << "the real key-down did not arrive";
    PumpFor(100);
    ASSERT_EQ(holds, 1);
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);

    // Real moves, pumped one by one. Moves that reach the queue before the thread retrieves them
    // are merged into one WM_MOUSEMOVE, so what counts is each retrieved move: it reports the
    // held point, after one synthetic keystroke.
    w.log.clear();
    const POINT targets[] = {w.ClientToScreenPt(300, 40), w.ClientToScreenPt(20, 200), w.ClientToScreenPt(250, 250)};
    for (POINT t : targets) {
        ASSERT_TRUE(MovePointerTo(t));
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
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);

    // Letting go of the hot key: noticed on the key-up, with one more keystroke before it.
    w.log.clear();
    ASSERT_TRUE(key.Release());
    ASSERT_TRUE(PumpUntil([&] { return lib.HotKeyPressed() == 0.0f; }, 5000)) << "the real key-up did not arrive";
    PumpFor(100);
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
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
}
