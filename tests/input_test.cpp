// End to end through the real input path: key presses and mouse moves made by real input
// (hostkit/real_input.h: through the X server under Wine) reach a visible, focused window as a
// real keyboard's and mouse's do, and the host drives the library from what it receives, as a
// real one would.
#include "host.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

// NOTE: a key held down repeats (Xvfb has auto-repeat on): real key-downs with the previous-state
// bit set, as on Windows. HACK: the checks below leave them out, as their number is timing alone.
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

// Real moves during a hold, pumped one by one: each retrieved move reports the held point, after
// one synthetic keystroke. The pointer itself is not held, only what the host sees.
// NOTE: moves that reach the queue before the thread retrieves them are merged into one
// WM_MOUSEMOVE (Windows documents it; Wine 10 does it, Wine 8 does not). HACK: a pump after each
// move, and the checks count retrieved moves, not moves made.
static void CheckRealMovesDuringAHold(TestWindow &w, POINT heldClient)
{
    w.log.clear();
    const POINT targets[] = {w.ClientToScreenPt(300, 40), w.ClientToScreenPt(20, 200), w.ClientToScreenPt(250, 250)};
    for (POINT t : targets) {
        ASSERT_TRUE(MovePointerTo(t));
        PumpFor(100);
    }
    EXPECT_EQ(CursorPos(), targets[2]);
    const Rows seen = WithoutAutoRepeat(w.log, 'A');
    size_t moves = 0;
    for (size_t i = 0; i < seen.size(); i++) {
        if (seen[i].message != WM_MOUSEMOVE)
            continue;
        moves++;
        EXPECT_EQ(seen[i].lParam, Packed(heldClient.x, heldClient.y)) << "move " << i;
        ASSERT_GE(i, 2u);
        EXPECT_TRUE(SameSequence({seen[i - 2], seen[i - 1]}, {Keystroke('A')}));
    }
    EXPECT_GE(moves, 1u);
    EXPECT_EQ(seen.size(), 3 * moves) << "only moves, their keystrokes and auto-repeats were expected";
}

// Letting go of the hot key: noticed on the key-up, with one more keystroke before it.
static void CheckRealKeyUpEndsTheFlag(Library &lib, TestWindow &w, HeldKey &key)
{
    w.log.clear();
    ASSERT_TRUE(key.Release());
    ASSERT_TRUE(PumpUntil([&] { return lib.HotKeyPressed() == 0.0f; }, 5000)) << "the real key-up did not arrive";
    PumpFor(100);
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
    const Rows last = WithoutAutoRepeat(w.log, 'A');
    ASSERT_EQ(last.size(), 3u);
    EXPECT_TRUE(SameSequence({last[0], last[1]}, {Keystroke('A')}));
    EXPECT_EQ(last[2].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(last[2].wParam, static_cast<WPARAM>('A'));
    EXPECT_NE(last[2].lParam, kSynthUp);
}

TEST(InputTest, RealKeyAndMouseInputThroughAHold)
{
    InputStateGuard input;
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(200, 150, true);
    ActivateWindow(w.hwnd);
    const POINT heldClient = {150, 100};
    const POINT held = w.ClientToScreenPt(heldClient.x, heldClient.y);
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
    EXPECT_EQ(CursorCount(), input.counterAtStart - 1);
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);

    ASSERT_NO_FATAL_FAILURE(CheckRealMovesDuringAHold(w, heldClient));
    EXPECT_EQ(holds, 1) << "an auto-repeat was taken for a new press";
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(CheckRealKeyUpEndsTheFlag(lib, w, key));

    lib.Release();
    EXPECT_EQ(CursorPos(), held);
    EXPECT_EQ(CursorCount(), input.counterAtStart);
    w.onMessage = nullptr;
}
