// The hook: installing and removing it, capturing the host window, rewriting mouse moves and
// sending synthetic keystrokes during a hold, following the hot key on key-ups, re-entrancy.
#include "host.h"

#include <thread>

using HookTest = HostTest;

TEST_F(HookTest, EnableTwiceInstallsOneHookAndDisableRemovesIt)
{
    EXPECT_EQ(lib.Enable(), 1.0);
    EXPECT_EQ(lib.Enable(), 1.0);
    a->Post(kMarker, 0, 0);
    Pump();
    HoldAt(10, 10, 'a');
    a->log.clear();

    // A second hook would rewrite each move twice and send two pairs.
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(10, 10)},
    }));

    EXPECT_EQ(lib.Disable(), 0.0);
    a->log.clear();
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {{WM_MOUSEMOVE, kPosted, Packed(300, 40)}}));
}

TEST_F(HookTest, DisableWithoutHookChangesNothing)
{
    EXPECT_EQ(lib.Disable(), 0.0);
    EXPECT_EQ(lib.Disable(), 0.0);
    EXPECT_EQ(lib.Enable(), 1.0);
    EXPECT_EQ(lib.Disable(), 0.0);
    EXPECT_EQ(lib.Disable(), 0.0);
}

TEST_F(HookTest, NoHoldPassesEverythingUnchanged)
{
    EnableOnA();
    const Rows posted = {
        {WM_MOUSEMOVE, kPosted, Packed(300, 40)},
        {WM_KEYUP, 'A', 0x1234},
        {WM_LBUTTONDOWN, MK_LBUTTON, Packed(7, 8)},
        {WM_MOUSEMOVE, kPosted, Packed(-3, 9)},
    };
    for (const Row &r : posted)
        a->Post(r.message, r.wParam, r.lParam);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, posted));
    EXPECT_EQ(lib.HotKey(), 0.0f);
}

TEST_F(HookTest, MouseMoveDuringHoldReportsHeldPointAfterOneKeystroke)
{
    EnableOnA();
    HoldAt(100, 200, 97);
    a->log.clear();

    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    a->Post(WM_LBUTTONDOWN, MK_LBUTTON, Packed(300, 40));
    a->Post(WM_MOUSEMOVE, kPosted, Packed(301, 41));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 0x41, kSynthDown},
        {WM_KEYUP, 0x41, kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
        {WM_LBUTTONDOWN, MK_LBUTTON, Packed(300, 40)},
        {WM_KEYDOWN, 0x41, kSynthDown},
        {WM_KEYUP, 0x41, kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
    }));
    // The synthetic keystrokes are sent, not posted: nothing is left in the queue for them.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(HookTest, MovesOfOtherWindowsAreFrozenButKeystrokesGoToTheHostWindow)
{
    EnableOnA();
    HoldAt(-5, -7, 'a');
    a->log.clear();

    b->Post(WM_MOUSEMOVE, kPosted, Packed(20, 30));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {{WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
    EXPECT_TRUE(SameSequence(b->log, {{WM_MOUSEMOVE, kPosted, Packed(-5, -7)}}));
}

TEST_F(HookTest, HostWindowIsKeptAcrossDisableAndEnable)
{
    EnableOnA();
    lib.Disable();
    ASSERT_EQ(lib.Enable(), 1.0);
    b->Post(kMarker, 0, 0);
    Pump();
    HoldAt(1, 2, 'b');
    a->log.clear();
    b->log.clear();

    b->Post(WM_MOUSEMOVE, kPosted, Packed(20, 30));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {{WM_KEYDOWN, 'B', kSynthDown}, {WM_KEYUP, 'B', kSynthUp}}));
    EXPECT_TRUE(SameSequence(b->log, {{WM_MOUSEMOVE, kPosted, Packed(1, 2)}}));
}

TEST_F(HookTest, KeyUpFollowsTheHotKey)
{
    EnableOnA();
    SetKeyDown('A', true);
    HoldAt(1, 1, 'a');
    a->log.clear();
    EXPECT_EQ(lib.HotKey(), 1.0f);

    // Hot key still down: a key-up of another key changes nothing and sends nothing.
    a->Post(WM_KEYUP, 'B', 0xC0300001);
    Pump();
    EXPECT_EQ(lib.HotKey(), 1.0f);
    EXPECT_TRUE(SameSequence(a->log, {{WM_KEYUP, 'B', 0xC0300001}}));

    // Hot key up: every key-up of the hold sends one pair before it.
    a->log.clear();
    SetKeyDown('A', false);
    a->Post(WM_KEYUP, 'A', 0xC01E0001);
    a->Post(WM_SYSKEYUP, 'A', 0xC01E0001);
    a->Post(WM_KEYUP, 'C', 0xC02E0001);
    Pump();
    EXPECT_EQ(lib.HotKey(), 0.0f);
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_KEYUP, 'A', 0xC01E0001},
        {WM_SYSKEYUP, 'A', 0xC01E0001},
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_KEYUP, 'C', 0xC02E0001},
    }));

    // Down again on a later key-up: the flag comes back.
    a->log.clear();
    SetKeyDown('A', true);
    a->Post(WM_KEYUP, 'C', 0xC02E0001);
    Pump();
    EXPECT_EQ(lib.HotKey(), 1.0f);
    EXPECT_TRUE(SameSequence(a->log, {{WM_KEYUP, 'C', 0xC02E0001}}));

    // After the hold, key-ups are not looked at.
    lib.Release();
    SetKeyDown('A', false);
    a->Post(WM_KEYUP, 'A', 0xC01E0001);
    Pump();
    EXPECT_EQ(lib.HotKey(), 1.0f);
}

TEST_F(HookTest, HotKey256TestsVirtualKeyZero)
{
    EnableOnA();
    HoldAt(1, 1, 256);
    SetKeyDown(0, true);
    a->log.clear();
    a->Post(WM_KEYUP, 'B', 0);
    Pump();
    EXPECT_EQ(lib.HotKey(), 1.0f);

    SetKeyDown(0, false);
    a->Post(WM_KEYUP, 'B', 0);
    a->Post(WM_MOUSEMOVE, kPosted, Packed(9, 9));
    Pump();
    EXPECT_EQ(lib.HotKey(), 0.0f);
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYUP, 'B', 0},
        {WM_KEYDOWN, 0, kSynthDown},
        {WM_KEYUP, 0, kSynthUp},
        {WM_KEYUP, 'B', 0},
        {WM_KEYDOWN, 0, kSynthDown},
        {WM_KEYUP, 0, kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(1, 1)},
    }));
}

// A hook of the test's own, installed after the library's and so called first, that hands
// the message on with a code other than HC_ACTION.
static HHOOK passHook;
static LRESULT CALLBACK ForwardWithCodeOne(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(passHook, code == HC_ACTION ? 1 : code, wParam, lParam);
}

TEST_F(HookTest, MessageWithCodeOtherThanActionPassesUntouched)
{
    EnableOnA();
    HoldAt(5, 6, 'a');
    a->log.clear();
    passHook = SetWindowsHookExA(WH_GETMESSAGE, ForwardWithCodeOne, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(passHook);
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    Pump();
    UnhookWindowsHookEx(passHook);
    EXPECT_TRUE(SameSequence(a->log, {{WM_MOUSEMOVE, kPosted, Packed(300, 40)}}));
}

TEST_F(HookTest, MessagesRetrievedWhileAKeystrokeIsDeliveredPassUntouched)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();
    bool pumped = false;
    a->onMessage = [&](UINT m, WPARAM, LPARAM) {
        if (m == WM_KEYDOWN && !pumped) {
            pumped = true;
            Pump();
        }
    };
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    a->Post(WM_MOUSEMOVE, kPosted, Packed(10, 20));
    a->Post(WM_KEYUP, 'Q', 0);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_MOUSEMOVE, kPosted, Packed(10, 20)},
        {WM_KEYUP, 'Q', 0},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
    }));
    // The key-up went by untested: the flag still says down though the key is up.
    EXPECT_EQ(lib.HotKey(), 1.0f);

    // Once the pair is out, moves are handled again.
    a->log.clear();
    a->Post(WM_MOUSEMOVE, kPosted, Packed(1, 1));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
    }));
}

TEST_F(HookTest, ThreadMessagesDoNotCaptureTheHostWindow)
{
    ASSERT_EQ(lib.Enable(), 1.0);
    PostThreadMessageA(GetCurrentThreadId(), kMarker, 0, 0);
    Pump();
    b->Post(kMarker, 0, 0);
    Pump();
    HoldAt(0, 0, 'a');
    a->Post(WM_MOUSEMOVE, kPosted, Packed(3, 3));
    Pump();
    EXPECT_TRUE(SameSequence(b->log, {{kMarker, 0, 0}, {WM_KEYDOWN, 'A', kSynthDown}, {WM_KEYUP, 'A', kSynthUp}}));
}

TEST_F(HookTest, KeyUpHalfUsesTheKeyOfItsMoment)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    int countAfterHold = CursorCount();
    a->log.clear();

    // The host switches the hot key while handling the synthetic key-down.
    a->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
        if (m == WM_KEYDOWN && lParam == kSynthDown)
            lib.Hold('b');
    };
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'B', kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
    }));
    EXPECT_EQ(CursorCount(), countAfterHold - 1);
}

TEST_F(HookTest, ReleaseDuringKeyDownStillSendsTheKeyUp)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();
    a->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
        if (m == WM_KEYDOWN && lParam == kSynthDown)
            lib.Release();
    };
    a->Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
    a->Post(WM_MOUSEMOVE, kPosted, Packed(301, 41));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        {WM_KEYDOWN, 'A', kSynthDown},
        {WM_KEYUP, 'A', kSynthUp},
        {WM_MOUSEMOVE, kPosted, Packed(100, 200)},
        {WM_MOUSEMOVE, kPosted, Packed(301, 41)},
    }));
    EXPECT_EQ(CursorCount(), counterAtStart);
}

TEST_F(HookTest, AnotherThreadsMessagesAreNotTouched)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();

    Rows seen;
    std::thread other([&] {
        TestWindow w(50, 50);
        w.Post(WM_MOUSEMOVE, kPosted, Packed(300, 40));
        w.Post(WM_KEYUP, 'A', 0);
        Pump();
        seen = w.log;
    });
    other.join();
    EXPECT_TRUE(SameSequence(seen, {{WM_MOUSEMOVE, kPosted, Packed(300, 40)}, {WM_KEYUP, 'A', 0}}));
    EXPECT_TRUE(a->log.empty());
    EXPECT_EQ(lib.HotKey(), 1.0f);
}
