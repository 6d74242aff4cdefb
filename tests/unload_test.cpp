// Unloading the library while it is enabled must take its hook with it.
#include "host.h"

// NOTE: Wine copes with a thread hook left installed in a DLL that was unloaded, where Windows
// would call into unmapped code: no crash shows the fault here. HACK: a hook of the test's own,
// installed before the library's, so it runs after it in the chain: it sees a message only if
// the library's hook, when there is one, passed it on.
static int watched;
static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<MSG *>(lParam)->message == kMarker)
        watched++;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(UnloadTest, FreeLibraryWhileEnabledRemovesTheHook)
{
    TestWindow w(100, 100);
    Pump();
    ThreadHook watch(Watch);
    ASSERT_TRUE(watch.hook);

    Library lib;
    ASSERT_TRUE(lib.Load());
    ASSERT_EQ(lib.Enable(), 1.0);
    const wchar_t *const name = L"Morvanec2DLLx64.dll";
    w.Post(kMarker, 0, 0);
    Pump();
    EXPECT_EQ(watched, 1);

    lib.Free();
    EXPECT_EQ(GetModuleHandleW(name), nullptr) << "the library is still mapped";

    // Were the library's hook still installed, the call into the unmapped procedure would fault
    // and the message would not be passed on to the watching hook.
    w.Post(kMarker, 0, 0);
    w.Post(kMarker, 0, 0);
    Pump();
    EXPECT_EQ(watched, 3);
    EXPECT_EQ(w.log.size(), 3u);

    // Loaded again, it starts from zero and can hook again.
    ASSERT_TRUE(lib.Load());
    EXPECT_EQ(lib.HotKeyPressed(), 0.0f);
    EXPECT_EQ(lib.Enable(), 1.0);
    w.Post(kMarker, 0, 0);
    Pump();
    EXPECT_EQ(watched, 4);
    lib.Disable();
}

// The host window stays the same for as long as the library is loaded, whatever window the hook
// sees first after a later enable; a host that needs another one (a splash window first, a main
// window made anew) unloads the library and loads it again, which starts from nothing: the window
// of the next message retrieved becomes the host window.
TEST(UnloadTest, LoadedAgainTheNextRetrievedMessagesWindowBecomesTheHostWindow)
{
    InputStateGuard input;
    TestWindow first(100, 100), second(300, 200);
    ASSERT_TRUE(first.hwnd && second.hwnd);
    Pump();
    TestWindow *const windows[] = {&first, &second};

    struct Step {
        const char *what;
        bool reload;          // FreeLibrary and a new load before enable; else disable
        int retrievedFirst;   // the window whose message the hook sees first afterwards
        int host;             // the window that must then get the keystrokes
    };
    const Step steps[] = {
        {.what = "loaded", .reload = true, .retrievedFirst = 0, .host = 0},
        {.what = "disabled and enabled again", .reload = false, .retrievedFirst = 1, .host = 0},
        {.what = "freed and loaded again", .reload = true, .retrievedFirst = 1, .host = 1},
    };
    Library lib;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reload) {
            lib.Free();  // the hook goes with the library
            ASSERT_TRUE(lib.Load());
        } else {
            lib.Disable();
        }
        ASSERT_EQ(lib.Enable(), 1.0);
        TestWindow &host = *windows[step.host], &other = *windows[1 - step.host];
        windows[step.retrievedFirst]->Post(kMarker, 0, 0);
        windows[1 - step.retrievedFirst]->Post(kMarker, 0, 0);
        Pump();

        // A hold at client (10, 20) of the host window: a move retrieved for the other window
        // reports that client point, and the keystroke goes to the host window.
        const POINT p = host.ClientToScreenPt(10, 20);
        SetCursorPos(p.x, p.y);
        Pump();
        host.log.clear();
        other.log.clear();
        ASSERT_EQ(lib.Hold(97), 0.0);
        other.PostMove(0, 0);
        Pump();
        lib.Release();
        EXPECT_TRUE(SameSequence(host.log, {Keystroke('A')}));
        EXPECT_TRUE(SameSequence(other.log, {PostedMove(10, 20)}));
    }
}
