// Built only for the failure-path check (failure_path.cmake), never part of the suite: a test that
// fails on purpose in the middle of a hold, with all that a test sets up in place, followed in the
// same process by a test that finds the thread as it was and by a hold through the suite's fixture.
#include "host.h"
#include "hostkit/window.h"

static int counterBefore;  // the display counter before the failing test
static int ownHookCalls;   // calls of the failing test's own hook

static LRESULT CALLBACK CountCalls(int code, WPARAM wParam, LPARAM lParam)
{
    ownHookCalls++;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(FailurePath, FailsInTheMiddleOfAHold)
{
    counterBefore = CursorCount();
    InputStateGuard input;
    ThreadHook own(CountCalls);
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(200, 150, true);
    ActivateWindow(w.hwnd);
    // Locals the window's callbacks use, gone before the window is: destroying a focused window
    // sends it WM_KILLFOCUS.
    int focusLosses = 0, logged = 0;
    w.onFocusLost = [&] { focusLosses++; };
    w.onMessage = [&](UINT, WPARAM, LPARAM) { logged++; };
    ASSERT_EQ(lib.Enable(), 1.0);
    w.Post(kMarker, 0, 0);
    Pump();
    ASSERT_EQ(lib.Hold('a'), 0.0);
    SetCapture(w.hwnd);
    SetKeyDown('A', true);
    ASSERT_EQ(CursorCount(), counterBefore - 1);
    FAIL() << "on purpose, in the middle of a hold: cursor hidden, mouse captured, A down, the library's hook and "
              "one of the test's own in place";
}

TEST(FailurePath, TheNextTestFindsTheThreadAsItWas)
{
    EXPECT_EQ(GetModuleHandleW(L"Morvanec2DLLx64.dll"), nullptr) << "the library is still loaded";
    EXPECT_EQ(CursorCount(), counterBefore);
    EXPECT_EQ(GetCapture(), nullptr);
    BYTE keys[256];
    GetKeyboardState(keys);
    EXPECT_FALSE(keys['A'] & 0x80);
    TestWindow w(100, 100);
    const int calls = ownHookCalls;
    w.Post(kMarker, 0, 0);
    Pump();
    EXPECT_EQ(ownHookCalls, calls) << "the failed test's hook is still installed";
}

// The suite's fixture after the failure: a library loaded afresh hooks this thread, captures its
// window and holds, as on a thread where nothing failed.
using FailurePathNext = HostTest;

TEST_F(FailurePathNext, AHoldThroughTheFixture)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    a->log.clear();
    a->PostMove(300, 40);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), PostedMove(100, 200)}));
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
    EXPECT_EQ(lib.Release(), 0.0);
    EXPECT_EQ(CursorPos(), a->ClientToScreenPt(100, 200));
    EXPECT_EQ(CursorCount(), counterAtStart);
}
