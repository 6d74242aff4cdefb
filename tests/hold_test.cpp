// holdMouse and releaseMouse: the held point, the cursor and its display counter, the hot key
// chosen by the host key code (the whole translation table and the codes outside it).
#include "host.h"

#include <cmath>
#include <limits>

using HoldTest = HostTest;

TEST_F(HoldTest, HeldPointIsPackedSignExtendedAndRestoredOnRelease)
{
    struct Case {
        int x, y;
        LPARAM packed;  // what every hooked move reports
    };
    const Case cases[] = {
        {100, 200, 0x00C80064},
        {-5, -7, static_cast<LPARAM>(0xFFFFFFFFFFF9FFFBull)},
        {0, 0, 0},
        {-150, 30, 0x001EFF6A},
        {30, -120, static_cast<LPARAM>(0xFFFFFFFFFF88001Eull)},
    };
    EnableOnA();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "client (" << c.x << ", " << c.y << ")");
        HoldAt(c.x, c.y, 'a');
        a->log.clear();
        a->PostMove(300, 40);
        Pump();
        EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), {WM_MOUSEMOVE, kPosted, c.packed}}));

        SetCursorPos(5, 5);
        lib.Release();
        EXPECT_EQ(CursorPos(), a->ClientToScreenPt(c.x, c.y));
        EXPECT_EQ(CursorCount(), counterAtStart);
    }
}

TEST_F(HoldTest, EachHoldHidesOnceAndEachReleaseShowsOnce)
{
    EnableOnA();
    HoldAt(10, 10, 'a');
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    HoldAt(20, 20, 'a');
    EXPECT_EQ(CursorCount(), counterAtStart - 2);
    lib.Release();
    EXPECT_EQ(CursorCount(), counterAtStart - 1);  // still hidden
    // The second hold replaced the held point.
    EXPECT_EQ(CursorPos(), a->ClientToScreenPt(20, 20));
    lib.Release();
    EXPECT_EQ(CursorCount(), counterAtStart);
}

TEST_F(HoldTest, ReleaseWithoutHoldGoesToClientOriginAndShows)
{
    EnableOnA();
    SetCursorPos(700, 600);
    EXPECT_EQ(lib.Release(), 0.0);
    EXPECT_EQ(CursorPos(), a->ClientToScreenPt(0, 0));
    EXPECT_EQ(CursorCount(), counterAtStart + 1);
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
}

TEST_F(HoldTest, WithoutHookOnlyTheCursorIsHeld)
{
    // No window captured: the held point stays in screen coordinates.
    SetCursorPos(321, 234);
    EXPECT_EQ(lib.Hold('a'), 0.0);
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
    a->PostMove(300, 40);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {PostedMove(300, 40)}));

    SetCursorPos(600, 500);
    EXPECT_EQ(lib.Release(), 0.0);
    EXPECT_EQ(CursorPos(), (POINT{321, 234}));
    EXPECT_EQ(CursorCount(), counterAtStart);
}

TEST_F(HoldTest, HotKeyFlagIsAFloatFromHoldOn)
{
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
    lib.Hold('a');
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
    lib.Release();
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);  // release leaves it as it was
}

TEST_F(HoldTest, EveryHostCodeSelectsItsVirtualKey)
{
    EnableOnA();
    for (int code = 0; code <= 256; code++) {
        lib.Hold(code);
        EXPECT_EQ(KeystrokeKey(*a), ExpectedHotKey(code) & 0xFF) << "host code " << code;
        lib.Release();
    }
    // Fractions truncate toward zero.
    const double fractions[][2] = {{97.9, 'A'}, {65.0, 'A'}, {43.99, VK_OEM_PLUS}, {255.5, VK_DOWN}, {-0.5, 0}};
    for (const auto &f : fractions) {
        lib.Hold(f[0]);
        EXPECT_EQ(KeystrokeKey(*a), static_cast<int>(f[1])) << "host code " << f[0];
        lib.Release();
    }
}

TEST_F(HoldTest, CodesOutsideTheTableCountAsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {
        -1.0, -1e300, 257.0, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
        65536.0 + 'a',        // would wrap to 'a' in 16 bits
        4294967296.0 + 'a',   // would wrap to 'a' in 32 bits
        2147483648.0, -2147483649.0,
    };
    EnableOnA();
    for (double key : bad) {
        SCOPED_TRACE(testing::Message() << "host code " << key);
        lib.Hold('a');  // a code outside the table must replace the previous hot key
        EXPECT_EQ(lib.Hold(key), 0.0);
        EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
        EXPECT_EQ(CursorCount(), counterAtStart - 2);
        EXPECT_EQ(KeystrokeKey(*a), 0);
        lib.Release();
        lib.Release();
    }
}
