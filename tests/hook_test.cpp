// The hook: installing and removing it, capturing the host window, rewriting mouse moves and
// sending synthetic keystrokes during a hold, following the hot key on key-ups, re-entrancy.
#include "host.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    a->PostMove(300, 40);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), PostedMove(10, 10)}));

    EXPECT_EQ(lib.Disable(), 0.0);
    a->log.clear();
    a->PostMove(300, 40);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {PostedMove(300, 40)}));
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
        PostedMove(300, 40),
        {WM_KEYUP, 'A', 0x1234},
        {WM_LBUTTONDOWN, MK_LBUTTON, Packed(7, 8)},
        PostedMove(-3, 9),
    };
    for (const Row &r : posted)
        a->Post(r);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, posted));
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
}

TEST_F(HookTest, MouseMoveDuringHoldReportsHeldPointAfterOneKeystroke)
{
    EnableOnA();
    HoldAt(100, 200, 97);
    a->log.clear();

    a->PostMove(300, 40);
    a->Post(WM_LBUTTONDOWN, MK_LBUTTON, Packed(300, 40));
    a->PostMove(301, 41);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {
        Keystroke(0x41),
        PostedMove(100, 200),
        {WM_LBUTTONDOWN, MK_LBUTTON, Packed(300, 40)},
        Keystroke(0x41),
        PostedMove(100, 200),
    }));
    // The synthetic keystrokes are sent, not posted: nothing is left in the queue for them.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(HookTest, NonClientMovesDuringHoldKeepTheirPointAndBringNoKeystroke)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();

    // A move over the caption carries screen coordinates and a hit-test code; it is not the
    // client-area move the library freezes.
    const POINT screen = a->ClientToScreenPt(300, -10);
    const Row overCaption = {WM_NCMOUSEMOVE, HTCAPTION, Packed(screen.x, screen.y)};
    a->Post(overCaption);
    a->PostMove(300, 40);
    a->Post(overCaption);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {overCaption, Keystroke('A'), PostedMove(100, 200), overCaption}));
}

TEST_F(HookTest, MovesOfOtherWindowsAreFrozenButKeystrokesGoToTheHostWindow)
{
    EnableOnA();
    HoldAt(-5, -7, 'a');
    a->log.clear();

    b->PostMove(20, 30);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A')}));
    EXPECT_TRUE(SameSequence(b->log, {PostedMove(-5, -7)}));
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

    b->PostMove(20, 30);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('B')}));
    EXPECT_TRUE(SameSequence(b->log, {PostedMove(1, 2)}));
}

TEST_F(HookTest, KeyUpFollowsTheHotKey)
{
    const Row upA = RealKeyUp('A', 0x1E), upB = RealKeyUp('B', 0x30), upC = RealKeyUp('C', 0x2E);
    const Row sysUpA = {WM_SYSKEYUP, 'A', upA.lParam};
    // One hold on A, in phases: each sets A down or up, posts key-ups to the host window, and
    // looks at the flag and at what the window received.
    struct Phase {
        const char *what;
        bool release = false;  // end the hold first
        bool hotKeyDown;       // A's state before the key-ups
        Rows posted;
        float pressed;         // isHotKeyPressed afterwards
        Expected received;
    };
    const Phase phases[] = {
        {.what = "hot key still down: a key-up of another key changes nothing and sends nothing",
         .hotKeyDown = true, .posted = {upB}, .pressed = 1.0f, .received = {upB}},
        {.what = "hot key up: every key-up of the hold sends one pair before it",
         .hotKeyDown = false, .posted = {upA, sysUpA, upC}, .pressed = 0.0f,
         .received = {Keystroke('A'), upA, sysUpA, Keystroke('A'), upC}},
        {.what = "down again on a later key-up: the flag comes back",
         .hotKeyDown = true, .posted = {upC}, .pressed = 1.0f, .received = {upC}},
        {.what = "after the hold, key-ups are not looked at",
         .release = true, .hotKeyDown = false, .posted = {upA}, .pressed = 1.0f, .received = {upA}},
    };

    EnableOnA();
    SetKeyDown('A', true);
    HoldAt(1, 1, 'a');
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
    for (const Phase &p : phases) {
        SCOPED_TRACE(p.what);
        if (p.release)
            lib.Release();
        SetKeyDown('A', p.hotKeyDown);
        a->log.clear();
        for (const Row &r : p.posted)
            a->Post(r);
        Pump();
        EXPECT_EQ(lib.HotKeyPressed(), p.pressed);
        EXPECT_TRUE(SameSequence(a->log, p.received));
    }
}

TEST_F(HookTest, HotKey256TestsVirtualKeyZero)
{
    const Row upB = RealKeyUp('B', 0x30);
    EnableOnA();
    HoldAt(1, 1, 256);
    SetKeyDown(0, true);
    a->log.clear();
    a->Post(upB);
    Pump();
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);

    SetKeyDown(0, false);
    a->Post(upB);
    a->PostMove(9, 9);
    Pump();
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
    EXPECT_TRUE(SameSequence(a->log, {upB, Keystroke(0), upB, Keystroke(0), PostedMove(1, 1)}));
}

// Hooks of the test's own around the library's. Hooks of a thread run last installed first, so
// one installed before enable runs after the library's: it sees what the library passes on.
static std::vector<std::pair<int, Row>> handedOn;  // code and message, for the moves the test posts

static LRESULT CALLBACK RecordHandedOn(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG *m = reinterpret_cast<const MSG *>(lParam);
    if (m->message == WM_MOUSEMOVE && m->wParam == kPosted)
        handedOn.push_back({code, {m->message, m->wParam, m->lParam}});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// One installed after enable runs before the library's: it hands the message on with a code
// other than HC_ACTION.
static LRESULT CALLBACK ForwardWithCodeOne(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code == HC_ACTION ? 1 : code, wParam, lParam);
}

// Every message the library's hook is called for goes on to the next hook of the chain (another
// library, an input method), rewritten or not, on each of the hook procedure's paths.
TEST_F(HookTest, EveryMessageGoesOnToTheNextHook)
{
    struct Case {
        const char *name;
        bool codeOne = false;        // a hook before the library's hands messages on with code 1
        bool pumpInKeyDown = false;  // the host retrieves messages while it handles the synthetic key-down
        Expected received;     // what A receives for a move to (300, 40), then one to (10, 20)
        std::vector<std::pair<int, Row>> handed;  // what the next hook is handed, in order
    };
    const Case cases[] = {
        {.name = "a move of the hold, rewritten",
         .received = {Keystroke('A'), PostedMove(100, 200), Keystroke('A'), PostedMove(100, 200)},
         .handed = {{HC_ACTION, PostedMove(100, 200)}, {HC_ACTION, PostedMove(100, 200)}}},
        {.name = "a code other than HC_ACTION: untouched",
         .codeOne = true,
         .received = {PostedMove(300, 40), PostedMove(10, 20)},
         .handed = {{1, PostedMove(300, 40)}, {1, PostedMove(10, 20)}}},
        {.name = "retrieved while the pair is delivered: untouched",
         .pumpInKeyDown = true,
         .received = {Keystroke('A')[0], PostedMove(10, 20), Keystroke('A')[1], PostedMove(100, 200)},
         .handed = {{HC_ACTION, PostedMove(10, 20)}, {HC_ACTION, PostedMove(100, 200)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadHook after(RecordHandedOn);
        ASSERT_TRUE(after.hook);
        EnableOnA();
        HoldAt(100, 200, 'a');
        ThreadHook before(c.codeOne ? ForwardWithCodeOne : nullptr);
        bool pumped = false;
        a->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
            if (c.pumpInKeyDown && m == WM_KEYDOWN && lParam == kSynthDown && !pumped) {
                pumped = true;
                Pump();
            }
        };
        a->log.clear();
        handedOn.clear();
        a->PostMove(300, 40);
        a->PostMove(10, 20);
        Pump();
        a->onMessage = nullptr;
        EXPECT_TRUE(SameSequence(a->log, c.received));
        EXPECT_EQ(handedOn.size(), c.handed.size());
        for (size_t i = 0; i < handedOn.size() && i < c.handed.size(); i++) {
            EXPECT_EQ(handedOn[i].first, c.handed[i].first) << "code of message " << i;
            EXPECT_TRUE(SameSequence({handedOn[i].second}, {c.handed[i].second})) << "message " << i;
        }
        lib.Release();
        lib.Disable();
    }
}

// The hook's wParam says whether the message is being removed; the library does not look at it.
// A move looked at without removal is handled then, and again when it is retrieved.
TEST_F(HookTest, MessagesLookedAtWithoutRemovalAreHandledEachTime)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();
    a->PostMove(300, 40);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, a->hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(msg.lParam, Packed(100, 200));
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A')}));
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), Keystroke('A'), PostedMove(100, 200)}));
}

TEST_F(HookTest, ThreadMessagesDoNotCaptureTheHostWindow)
{
    ASSERT_EQ(lib.Enable(), 1.0);
    PostThreadMessageA(GetCurrentThreadId(), kMarker, 0, 0);
    Pump();
    b->Post(kMarker, 0, 0);
    Pump();
    HoldAt(0, 0, 'a');
    a->PostMove(3, 3);
    Pump();
    EXPECT_TRUE(SameSequence(b->log, {{kMarker, 0, 0}, Keystroke('A')}));
}

TEST_F(HookTest, AnotherThreadsMessagesAreNotTouched)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();

    const Rows posted = {PostedMove(300, 40), RealKeyUp('A', 0x1E)};
    Rows seen;
    std::thread other([&] {
        TestWindow w(50, 50);
        for (const Row &r : posted)
            w.Post(r);
        Pump();
        seen = w.log;
    });
    other.join();
    EXPECT_TRUE(SameSequence(seen, posted));
    EXPECT_TRUE(a->log.empty());
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
}

// Re-entrancy: the host calls back into the library, or retrieves messages, while it handles one
// half of the first synthetic pair. What it does, and what the window sees then and on the next move.
enum class HostAction {
    kPump,     // retrieves and dispatches what is queued
    kHold,     // holdMouse with the cursor moved to heldAt
    kRelease,  // releaseMouse
    kEndIfUp,  // the host guide's WM_KEYUP: releaseMouse if isHotKeyPressed reads 0
};

struct Reentry {
    const char *name;
    HostAction action;
    UINT during = WM_KEYDOWN;  // the half of the pair the host acts in
    double key = 0;            // kHold: host key code of the new hold
    POINT heldAt = {};         // kHold: client point of A where the cursor is for the new hold
    Rows posted;               // posted to A during a hold on 'a' held at client (100, 200), A up
    Expected received;         // what A receives for them
    float pressed = 1.0f;      // isHotKeyPressed afterwards
    int counterShift;          // display counter afterwards, relative to before the first hold
    Expected nextMove;         // what A receives for one more move, to (1, 1), once the pair is out
};

static void PrintTo(const Reentry &r, std::ostream *os)
{
    *os << r.name;
}

static const Reentry kReentries[] = {
    // Messages retrieved while the pair is delivered pass untouched: the key-up goes by untested
    // (the flag still says down though the key is up), the move keeps its point.
    {.name = "RetrievesMessages",
     .action = HostAction::kPump,
     .posted = {PostedMove(300, 40), PostedMove(10, 20), RealKeyUp('Q', 0x10)},
     .received = {Keystroke('A')[0], PostedMove(10, 20), RealKeyUp('Q', 0x10), Keystroke('A')[1], PostedMove(100, 200)},
     .counterShift = -1,
     .nextMove = {Keystroke('A'), PostedMove(100, 200)}},
    // The same while the key-up half is handled: the pair is not over until it returns.
    {.name = "RetrievesMessagesInTheKeyUp",
     .action = HostAction::kPump,
     .during = WM_KEYUP,
     .posted = {PostedMove(300, 40), PostedMove(10, 20), RealKeyUp('Q', 0x10)},
     .received = {Keystroke('A'), PostedMove(10, 20), RealKeyUp('Q', 0x10), PostedMove(100, 200)},
     .counterShift = -1,
     .nextMove = {Keystroke('A'), PostedMove(100, 200)}},
    // The key-up half carries the hot key of its moment.
    {.name = "HoldsAnotherKey",
     .action = HostAction::kHold,
     .key = 'b',
     .heldAt = {100, 200},
     .posted = {PostedMove(300, 40)},
     .received = {Keystroke('A')[0], Keystroke('B')[1], PostedMove(100, 200)},
     .counterShift = -2,
     .nextMove = {Keystroke('B'), PostedMove(100, 200)}},
    // The key-up half still goes out; the next move is no longer held.
    {.name = "ReleasesTheHold",
     .action = HostAction::kRelease,
     .posted = {PostedMove(300, 40), PostedMove(301, 41)},
     .received = {Keystroke('A'), PostedMove(100, 200), PostedMove(301, 41)},
     .counterShift = 0,
     .nextMove = {PostedMove(1, 1)}},
    // The move carries the point held when it was retrieved; the next move carries the new one.
    {.name = "HoldsElsewhere",
     .action = HostAction::kHold,
     .key = 'a',
     .heldAt = {30, 60},
     .posted = {PostedMove(300, 40)},
     .received = {Keystroke('A'), PostedMove(100, 200)},
     .counterShift = -2,
     .nextMove = {Keystroke('A'), PostedMove(30, 60)}},
    // A key-up that finds the hot key up: the flag reads 0 already inside the pair that announces
    // it, so a host that ends the hold on WM_KEYUP ends it on the pair's key-up.
    {.name = "EndsTheHoldInTheReleasePair",
     .action = HostAction::kEndIfUp,
     .during = WM_KEYUP,
     .posted = {RealKeyUp('A', 0x1E)},
     .received = {Keystroke('A'), RealKeyUp('A', 0x1E)},
     .pressed = 0.0f,
     .counterShift = 0,
     .nextMove = {PostedMove(1, 1)}},
};

class ReentryTest : public HostTest, public ::testing::WithParamInterface<Reentry> {};

TEST_P(ReentryTest, HostActsWhileHandlingTheSyntheticPair)
{
    const Reentry &r = GetParam();
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();

    bool acted = false;
    a->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
        if (m != r.during || lParam != (m == WM_KEYDOWN ? kSynthDown : kSynthUp) || acted)
            return;
        acted = true;
        switch (r.action) {
        case HostAction::kPump:
            Pump();
            break;
        case HostAction::kHold: {
            POINT p = a->ClientToScreenPt(r.heldAt.x, r.heldAt.y);
            SetCursorPos(p.x, p.y);
            lib.Hold(r.key);
            break;
        }
        case HostAction::kRelease:
            lib.Release();
            break;
        case HostAction::kEndIfUp:
            if (lib.HotKeyPressed() == 0.0f)
                lib.Release();
            break;
        }
    };
    for (const Row &m : r.posted)
        a->Post(m);
    Pump();
    EXPECT_TRUE(acted);
    EXPECT_TRUE(SameSequence(a->log, r.received));
    EXPECT_EQ(lib.HotKeyPressed(), r.pressed);
    EXPECT_EQ(CursorCount(), counterAtStart + r.counterShift);

    a->log.clear();
    a->PostMove(1, 1);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, r.nextMove));
}

INSTANTIATE_TEST_SUITE_P(Hook, ReentryTest, ::testing::ValuesIn(kReentries),
                         [](const ::testing::TestParamInfo<Reentry> &info) { return std::string(info.param.name); });
