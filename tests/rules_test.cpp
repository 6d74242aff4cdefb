// The rules of a good host (README, "Rules of a good host"), each shown with real input through
// the X server: what goes wrong when a hold starts before the loop has retrieved a message for the
// window; where a move goes that leaves the window, with and without capture; that a hold outlives
// a change of focus unless the host ends it; and that the hidden pointer stops at the screen edge,
// and the keystrokes with it, until the host moves it back.
#include "host.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

// A visible window in front, the pointer at a client point of it, and the library's hook on this
// thread with that window known to it: a move there was retrieved after enable.
static void ShowAndHook(Library &lib, TestWindow &w, POINT client)
{
    ActivateWindow(w.hwnd);
    ASSERT_TRUE(MovePointerTo(w.ClientToScreenPt(client.x + 10, client.y + 10)))
        << "real input did not move the pointer";
    ASSERT_EQ(lib.Enable(), 1.0);
    ASSERT_TRUE(MovePointerTo(w.ClientToScreenPt(client.x, client.y)));
    PumpFor(100);
    ASSERT_GT(Moves(w.log), 0) << "no move was retrieved for the window";
    w.log.clear();
}

// The held point is measured in the host window's client coordinates, and the host window is
// that of the first message the hook sees retrieved. Straight after enable, before the loop has
// retrieved anything, there is none: the held point stays in screen coordinates, every move
// reports it as if it were a client point, and releaseMouse takes it for one too. A hold started
// from the handler of a retrieved message, as WM_KEYDOWN is, comes after one.
TEST(RulesTest, HoldOnlyOnceTheLoopHasRetrievedAMessageForTheWindow)
{
    struct Case {
        const char *name;
        bool retrievedFirst;
    };
    const Case cases[] = {{"holdMouse straight after enable", false}, {"holdMouse after a retrieved move", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InputStateGuard input;
        Library lib;
        ASSERT_TRUE(lib.Load());
        TestWindow w(200, 150, true);
        ActivateWindow(w.hwnd);
        const POINT held = w.ClientToScreenPt(150, 100);
        ASSERT_TRUE(MovePointerTo(held)) << "real input did not move the pointer";
        PumpFor(200);
        const int counterAtStart = input.counterAtStart;
        ASSERT_EQ(lib.Enable(), 1.0);
        if (c.retrievedFirst) {
            ASSERT_TRUE(MovePointerTo(w.ClientToScreenPt(160, 110)));
            ASSERT_TRUE(MovePointerTo(held));
            PumpFor(100);
        }
        ASSERT_EQ(lib.Hold('a'), 0.0);
        w.log.clear();
        ASSERT_TRUE(MovePointerTo(w.ClientToScreenPt(250, 200)));
        PumpFor(100);

        const LPARAM reported = c.retrievedFirst ? Packed(150, 100) : Packed(held.x, held.y);
        EXPECT_GT(Moves(w.log), 0);
        EXPECT_TRUE(AllMovesAt(w.log, reported)) << "expected every move at 0x" << std::hex << reported;
        EXPECT_EQ(Keystrokes(w.log), Moves(w.log)) << "the keystrokes go to the window all the same";
        lib.Release();
        const POINT back = CursorPos();
        const POINT expectedBack = c.retrievedFirst ? held : w.ClientToScreenPt(held.x, held.y);
        EXPECT_EQ(back.x, expectedBack.x);
        EXPECT_EQ(back.y, expectedBack.y);
        EXPECT_EQ(CursorCount(), counterAtStart);
    }
}

// Where a move goes that leaves the host window during a hold. It goes to the window under the
// pointer; while a window of the thread holds the capture, to that window instead, but over
// another thread's window only while a mouse button is down (as SetCapture is documented). So
// capture brings the moves over the thread's other windows to the host window (the library turns
// those into keystrokes either way, its hook sees all of the thread's windows), and nothing brings
// this thread a move over another program's window or the bare desktop: a host keeps the hidden
// pointer over its window. Measured alike under Wine 8 and Wine 10.
TEST(RulesTest, CaptureBringsTheThreadsMovesNotThoseOverOtherProgramsWindows)
{
    InputStateGuard input;
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(150, 100, true);
    TestWindow s(570, 100, true);
    OtherThreadWindow o({150, 430, 450, 630});
    ASSERT_TRUE(o.hwnd);
    const POINT desktop = {60, 700};  // no window there
    const POINT heldClient = {150, 100};
    ASSERT_NO_FATAL_FAILURE(ShowAndHook(lib, w, heldClient));
    const POINT held = w.ClientToScreenPt(heldClient.x, heldClient.y);

    enum Arrives { kHostWindow, kSameThreadWindow, kOtherThread, kNowhere };
    struct Case {
        const char *name;
        bool capture = false;  // the host window holds the capture
        POINT to;              // where the pointer goes, on the screen
        Arrives arrives;       // which window gets the moves
    };
    const Case cases[] = {
        {.name = "over another window of the thread, no capture", .to = s.ClientToScreenPt(200, 150),
         .arrives = kSameThreadWindow},
        {.name = "over another window of the thread, captured", .capture = true, .to = s.ClientToScreenPt(200, 150),
         .arrives = kHostWindow},
        {.name = "over another thread's window, no capture", .to = o.Middle(), .arrives = kOtherThread},
        {.name = "over another thread's window, captured", .capture = true, .to = o.Middle(), .arrives = kOtherThread},
        {.name = "over the bare desktop, no capture", .to = desktop, .arrives = kNowhere},
        {.name = "over the bare desktop, captured", .capture = true, .to = desktop, .arrives = kNowhere},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MovePointerTo(held));
        PumpFor(100);
        ASSERT_EQ(lib.Hold('a'), 0.0);
        if (c.capture)
            SetCapture(w.hwnd);
        w.log.clear();
        s.log.clear();
        const int otherMoves = o.moves;
        ASSERT_TRUE(MovePointerTo(c.to));
        PumpFor(200);

        EXPECT_EQ(Moves(w.log) > 0, c.arrives == kHostWindow);
        EXPECT_EQ(Moves(s.log) > 0, c.arrives == kSameThreadWindow);
        EXPECT_EQ(o.moves > otherMoves, c.arrives == kOtherThread);
        EXPECT_TRUE(AllMovesAt(w.log, Packed(heldClient.x, heldClient.y)));
        EXPECT_TRUE(AllMovesAt(s.log, Packed(heldClient.x, heldClient.y))) << "any window of the thread: the held point";
        EXPECT_EQ(Keystrokes(w.log), Moves(w.log) + Moves(s.log)) << "one keystroke to the host per move retrieved";
        if (c.capture)
            ReleaseCapture();
        lib.Release();
        PumpFor(100);
    }
}

// The host of the focus rule: a hold, captured, from the real key-down of A; ended by the key-up
// the library finds with A up, or, if it keeps the rule, when the window loses the focus. Its
// callbacks on the window go with it, and so does a hold it left on.
struct FocusRuleHost {
    Library &lib;
    TestWindow &w;
    const bool endsOnFocusLoss;
    bool holding = false;
    int endedOnFocusLoss = 0;
    POINT afterFocusLoss = {};   // the cursor once the last of those ended the hold
    int counterAfterFocusLoss = 0;

    FocusRuleHost(Library &lib, TestWindow &w, bool endsOnFocusLoss) : lib(lib), w(w), endsOnFocusLoss(endsOnFocusLoss)
    {
        w.onMessage = [this](UINT m, WPARAM wParam, LPARAM lParam) {
            if (m == WM_KEYDOWN && wParam == 'A' && lParam != kSynthDown && !(lParam & 0x40000000) && !holding)
                Start();
            else if (m == WM_KEYUP && wParam == 'A' && lParam != kSynthUp && holding && this->lib.HotKeyPressed() == 0.0f)
                End();
        };
        w.onFocusLost = [this] {
            if (this->endsOnFocusLoss && holding) {
                endedOnFocusLoss++;
                End();
                afterFocusLoss = CursorPos();
                counterAfterFocusLoss = CursorCount();
            }
        };
    }
    ~FocusRuleHost()
    {
        w.onMessage = nullptr;
        w.onFocusLost = nullptr;
        if (holding)
            End();
    }
    FocusRuleHost(const FocusRuleHost &) = delete;
    FocusRuleHost &operator=(const FocusRuleHost &) = delete;

    void Start()
    {
        lib.Hold('a');
        SetCapture(w.hwnd);
        holding = true;
    }
    void End()
    {
        holding = false;
        lib.Release();
        ReleaseCapture();
    }
};

// What the focus test saw of one hold broken by a click on another window.
struct ClickDuringHold {
    POINT back;             // the cursor once the click was handled
    int counterAfterClick;  // the display counter then
    bool keyUpHere;         // a real key-up of A reached the host window
};

// Holds A down, clicks the middle of `other`, lets go of A over there.
static ClickDuringHold ClickAnotherWindowDuringAHold(FocusRuleHost &host, const OtherThreadWindow &other)
{
    ClickDuringHold seen = {};
    HeldKey key('a');
    EXPECT_TRUE(key.Press());
    EXPECT_TRUE(PumpUntil([&] { return host.holding; }, 5000)) << "the real key-down did not arrive";
    const POINT click = other.Middle();
    EXPECT_TRUE(ClickAt(click));
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other.hwnd; }, 5000)) << "the click did not activate it";
    PumpFor(200);
    // HACK: the cursor as the host left it when it ended the hold: under Wine the click's button-up
    // may put it back over the other window afterwards (see the NOTE at ClickAt in
    // hostkit/real_input.h).
    seen.back = host.endedOnFocusLoss ? host.afterFocusLoss : CursorPos();
    seen.counterAfterClick = host.endedOnFocusLoss ? host.counterAfterFocusLoss : CursorCount();
    // HACK: releaseMouse may have put the pointer back over the host window, which would then get
    // the key-up (see the NOTE on key events without a window manager in hostkit/real_input.h):
    // back over the other window, as the user would be.
    EXPECT_TRUE(MovePointerTo(click));
    EXPECT_TRUE(key.Release());
    EXPECT_TRUE(PumpUntil([&] { return other.keyUps > 0; }, 5000)) << "the key-up did not reach the other window";
    PumpFor(200);
    for (const Row &r : host.w.log)
        seen.keyUpHere |= r.message == WM_KEYUP && r.lParam != kSynthUp;
    return seen;
}

// A click on another program's window during a hold activates that window: the host window is
// deactivated and loses the focus, and the key-up of the hot key goes to the other window. The
// library never sees it, so unless the host ends the hold then, it never ends: the cursor stays
// hidden and isHotKeyPressed keeps reading 1. A host that ends it on WM_ACTIVATE (WA_INACTIVE) or
// WM_KILLFOCUS has the cursor back at the held point, shown.
TEST(RulesTest, EndTheHoldWhenTheWindowLosesTheFocus)
{
    struct Case {
        const char *name;
        bool endsOnFocusLoss;
    };
    const Case cases[] = {{"host that ignores the focus", false}, {"host that ends the hold on focus loss", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InputStateGuard input;
        Library lib;
        ASSERT_TRUE(lib.Load());
        TestWindow w(200, 150, true);
        OtherThreadWindow o({650, 200, 950, 400});
        ASSERT_TRUE(o.hwnd);
        const POINT heldClient = {150, 100};
        ASSERT_NO_FATAL_FAILURE(ShowAndHook(lib, w, heldClient));
        const POINT held = w.ClientToScreenPt(heldClient.x, heldClient.y);
        FocusRuleHost host(lib, w, c.endsOnFocusLoss);

        const ClickDuringHold seen = ClickAnotherWindowDuringAHold(host, o);
        EXPECT_FALSE(seen.keyUpHere) << "the key-up went to the host window";
        EXPECT_EQ(lib.HotKeyPressed(), 1.0f) << "the library saw no key-up";
        if (c.endsOnFocusLoss) {
            EXPECT_FALSE(host.holding);
            EXPECT_EQ(host.endedOnFocusLoss, 1);
            EXPECT_EQ(seen.back, held);
            EXPECT_EQ(seen.counterAfterClick, input.counterAtStart);
            EXPECT_EQ(GetCapture(), nullptr);
        } else {
            EXPECT_TRUE(host.holding) << "the hold ended by itself";
            EXPECT_EQ(seen.counterAfterClick, input.counterAtStart - 1) << "the cursor came back by itself";
            EXPECT_EQ(CursorCount(), input.counterAtStart - 1) << "the cursor came back by itself";
        }
    }
}

// The screen edge stops the pointer, hidden or not: a push further changes nothing, so no move is
// retrieved and no keystroke comes, however far the mouse goes. Put back into the window with
// SetCursorPos, the hidden pointer moves again, and that call queues a move of its own, with its
// keystroke.
TEST(RulesTest, TheScreenEdgeStopsTheHiddenPointerAndTheKeystrokes)
{
    const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
    InputStateGuard input;
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(right + 1 - 300, 150, true);  // its client area runs on past the screen's right edge
    RECT client;
    GetClientRect(w.hwnd, &client);
    ASSERT_GT(w.ClientToScreenPt(client.right, 0).x, right);
    const POINT heldClient = {150, 100};
    const int counterAtStart = input.counterAtStart;
    ASSERT_NO_FATAL_FAILURE(ShowAndHook(lib, w, heldClient));
    ASSERT_LT(w.ClientToScreenPt(heldClient.x, 0).x, right - 60);
    ASSERT_EQ(lib.Hold('a'), 0.0);
    const LPARAM held = Packed(heldClient.x, heldClient.y);

    // Up to the edge: moves, each with its keystroke.
    ASSERT_TRUE(RunXdotool("mousemove_relative -- 200 0"));
    PumpFor(300);
    EXPECT_EQ(CursorPos().x, right);
    EXPECT_GT(Moves(w.log), 0);
    EXPECT_TRUE(AllMovesAt(w.log, held));
    EXPECT_EQ(Keystrokes(w.log), Moves(w.log));

    // Against it: nothing.
    w.log.clear();
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(RunXdotool("mousemove_relative -- 100 0"));
        PumpFor(200);
    }
    EXPECT_EQ(CursorPos().x, right);
    EXPECT_EQ(Moves(w.log), 0);
    EXPECT_EQ(Keystrokes(w.log), 0);

    // Back into the window: SetCursorPos's own move, then the pushes move it again.
    w.log.clear();
    const POINT inside = w.ClientToScreenPt(100, 100);
    SetCursorPos(inside.x, inside.y);
    PumpFor(200);
    EXPECT_EQ(Moves(w.log), 1) << "SetCursorPos queues one move";
    EXPECT_EQ(Keystrokes(w.log), 1);
    w.log.clear();
    ASSERT_TRUE(RunXdotool("mousemove_relative -- 60 0"));
    PumpFor(300);
    EXPECT_EQ(CursorPos().x, inside.x + 60);
    EXPECT_GT(Moves(w.log), 0);
    EXPECT_TRUE(AllMovesAt(w.log, held));
    EXPECT_EQ(Keystrokes(w.log), Moves(w.log));

    lib.Release();
    EXPECT_EQ(CursorCount(), counterAtStart);
}
