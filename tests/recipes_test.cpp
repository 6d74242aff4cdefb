// The host guide's recipes (README.md, "Recipes"), each run by a host that does what the recipe
// shows: the hold ended when another window takes the capture, when the hot key is let go of with
// Alt down (WM_SYSKEYUP, which the library does not look at) and when the host window is
// destroyed, each time once and with the cursor back; a given window made the host window while
// another window's message waits, which is still retrieved after; the host's own return of the
// pointer to the middle kept out of the step count.
#include "host.h"
#include "hostkit/window.h"

// The recipes' host: a window whose procedure ends the hold as the guide's recipes do. One at a
// time, on the test's thread.
static Library *recipeLib;
static int holding;  // the host's own flag: isHotKeyPressed cannot say whether a hold is on
static int ends;     // holds the host ended

// EndHold as the guide gives it.
static void EndHold(HWND hwnd)
{
    if (!holding)
        return;
    holding = 0;  // first: ReleaseCapture sends this window WM_CAPTURECHANGED
    recipeLib->Release();
    ends++;
    if (GetCapture() == hwnd)  // another window may have taken it: leave it to that one
        ReleaseCapture();
}

static LRESULT CALLBACK RecipeHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            EndHold(hwnd);
        break;
    case WM_SYSKEYUP:
        if (holding && !(GetKeyState('A') & 0x8000))
            EndHold(hwnd);
        break;
    case WM_DESTROY:
        EndHold(hwnd);
        recipeLib->Disable();
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A hidden recipe host with the library's hook on its thread and a hold on A started at a client
// point, the mouse captured; the library unloaded and the window destroyed at the end.
class RecipeHostTest : public ::testing::Test {
protected:
    InputStateGuard input;
    Library lib;
    HWND host = nullptr;
    POINT held = {};

    void SetUp() override
    {
        ReleaseAllKeys();
        ASSERT_TRUE(lib.Load());
        recipeLib = &lib;
        holding = ends = 0;
        ASSERT_TRUE(RegisterWindowClass("MorvanecRecipeHost", RecipeHostProc, COLOR_WINDOW));
        host = CreateTopWindow("MorvanecRecipeHost", "recipe host", {200, 150, 600, 450}, false);
        ASSERT_TRUE(host);
        ASSERT_EQ(lib.Enable(), 1.0);
        PostMessageA(host, kMarker, 0, 0);
        Pump();  // the host window is known
        held = {120, 90};
        ClientToScreen(host, &held);
        SetCursorPos(held.x, held.y);
        Pump();
        ASSERT_EQ(lib.Hold('a'), 0.0);
        SetKeyDown('A', true);
        SetCapture(host);
        holding = 1;
        SetCursorPos(held.x + 50, held.y + 40);  // the hidden pointer goes on moving
        Pump();
    }

    void TearDown() override
    {
        if (IsWindow(host))
            DestroyWindow(host);
        recipeLib = nullptr;
    }

    // The hold ended once, the cursor back at the held point and shown.
    void ExpectEndedOnce()
    {
        EXPECT_EQ(holding, 0);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(CursorPos(), held);
        EXPECT_EQ(CursorCount(), input.counterAtStart);
    }
};

// Letting go of the hot key with Alt down brings WM_SYSKEYUP, which the library leaves alone; the
// host ends the hold on it once the hot key is up, and not while it is still down.
TEST_F(RecipeHostTest, TheHotKeyLetGoOfWithAltDownEndsTheHold)
{
    const LPARAM sysKeyUp = static_cast<LPARAM>(0xE0000001u);  // context (Alt down), previous state, transition
    PostMessageA(host, WM_SYSKEYUP, 'B', sysKeyUp | (0x30 << 16));  // another key, A still down
    Pump();
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(ends, 0);

    SetKeyDown('A', false);
    PostMessageA(host, WM_SYSKEYUP, 'A', sysKeyUp | (0x1E << 16));
    Pump();
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f) << "the library looked at WM_SYSKEYUP";
    ExpectEndedOnce();
    EXPECT_EQ(GetCapture(), nullptr);
}

// Another window of the thread taking the capture ends the hold, and keeps the capture; the host
// ending the hold itself gets WM_CAPTURECHANGED from its own ReleaseCapture, and ends nothing twice.
TEST_F(RecipeHostTest, TheCaptureTakenEndsTheHoldOnce)
{
    struct Case {
        const char *name;
        bool otherTakesIt;
    };
    for (const Case &c : {Case{"another window takes the capture", true}, Case{"the host ends the hold itself", false}}) {
        SCOPED_TRACE(c.name);
        if (ends) {  // the second case: a new hold, as SetUp started the first
            SetCursorPos(held.x, held.y);
            Pump();
            ASSERT_EQ(lib.Hold('a'), 0.0);
            SetCapture(host);
            holding = 1;
            ends = 0;
        }
        TestWindow other(300, 250);
        if (c.otherTakesIt)
            SetCapture(other.hwnd);
        else
            EndHold(host);
        Pump();
        ExpectEndedOnce();
        EXPECT_EQ(GetCapture(), c.otherTakesIt ? other.hwnd : nullptr);
        ReleaseCapture();
    }
}

// The host window destroyed during a hold: the hold ends, once, whether the capture's loss or
// WM_DESTROY comes first.
TEST_F(RecipeHostTest, TheWindowDestroyedEndsTheHold)
{
    DestroyWindow(host);
    ExpectEndedOnce();
}

// The guide's MakeHostWindow: the message it posts, and that message alone, retrieved at once.
static BOOL MakeHostWindow(HWND hwnd)
{
    const UINT message = RegisterWindowMessageW(L"Morvanec2DLL.MakeHostWindow");
    MSG msg;
    return message != 0 && PostMessageW(hwnd, message, 0, 0) && PeekMessageW(&msg, hwnd, message, message, PM_REMOVE);
}

using MakeHostWindowTest = HostTest;

// A message for window A waits when the host makes B the host window: B gets the keystrokes and
// A's message is still there, retrieved next.
TEST_F(MakeHostWindowTest, TheGivenWindowBecomesTheHostWindowAndNoMessageIsLost)
{
    ASSERT_EQ(lib.Enable(), 1.0);
    a->Post(kMarker, 0, 0);
    ASSERT_TRUE(MakeHostWindow(b->hwnd));
    EXPECT_TRUE(a->log.empty());
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Row{kMarker, 0, 0}}));

    const POINT p = b->ClientToScreenPt(30, 20);
    SetCursorPos(p.x, p.y);
    Pump();
    ASSERT_EQ(lib.Hold('a'), 0.0);
    a->log.clear();
    b->log.clear();
    a->PostMove(5, 5);
    Pump();
    lib.Release();
    EXPECT_TRUE(SameSequence(b->log, {Keystroke('A')}));
    EXPECT_TRUE(SameSequence(a->log, {PostedMove(30, 20)})) << "the held point in B's client coordinates";
}

// The return to the middle kept out of the step count: the library's key-down that finds the
// pointer still where the host put it is the host's own move. Five moves of the pointer, one of
// them out of the window's middle half: six keystrokes, five steps.
TEST(RecipesTest, TheReturnToTheMiddleIsNoStep)
{
    InputStateGuard input;
    Library lib;
    ASSERT_TRUE(lib.Load());
    TestWindow w(200, 150, true);
    ActivateWindow(w.hwnd);
    const POINT middle = ClientMiddle(w.hwnd);
    RECT client;
    GetClientRect(w.hwnd, &client);
    const int width = client.right, height = client.bottom;
    SetCursorPos(middle.x, middle.y);
    PumpFor(100);
    ASSERT_EQ(lib.Enable(), 1.0);
    SetCursorPos(middle.x + 3, middle.y + 3);
    PumpFor(100);
    ASSERT_GT(Moves(w.log), 0) << "no move was retrieved for the window";
    ASSERT_EQ(lib.Hold('a'), 0.0);
    w.log.clear();

    bool returned = false;
    int steps = 0, returns = 0;
    w.onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
        if (m == WM_KEYDOWN && lParam == MORVANEC2DLL_KEYDOWN_LPARAM && lib.HotKeyPressed() != 0.0f) {
            POINT p;
            GetCursorPos(&p);
            if (!returned || p != middle)
                steps++;
            returned = false;
        } else if (m == WM_MOUSEMOVE) {  // KeepPointerInside
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(w.hwnd, &p);
            if (p.x < width / 4 || p.x >= width - width / 4 || p.y < height / 4 || p.y >= height - height / 4) {
                SetCursorPos(middle.x, middle.y);
                returned = true;
                returns++;
            }
        }
    };
    const POINT moves[] = {{10, 5}, {20, 12}, {width / 8 - width / 2, 0}, {-10, -5}, {-20, 10}};  // the third leaves the middle half
    for (const POINT &d : moves) {
        SetCursorPos(middle.x + d.x, middle.y + d.y);
        PumpFor(100);
    }
    w.onMessage = nullptr;
    lib.Release();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(Keystrokes(w.log), 6);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(CursorCount(), input.counterAtStart);
}
