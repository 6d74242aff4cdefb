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
