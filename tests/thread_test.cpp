// The library and the host's threads: the hook belongs to the thread that calls enable, each time,
// and stays with it whatever the process's other threads do.
#include "host.h"

#include <thread>

using ThreadTest = HostTest;

// What a new message-loop thread sees of one move during a hold of its own: enable, its window
// captured, a hold at client (10, 20), a move posted to (300, 40).
struct LoopThreadRun {
    double enabled = 0;
    Rows received;
};

static LoopThreadRun HoldOnANewLoopThread(Library &lib)
{
    LoopThreadRun run;
    std::thread loop([&] {
        TestWindow w(50, 50);
        Pump();
        run.enabled = lib.Enable();
        w.Post(kMarker, 0, 0);
        Pump();
        const POINT p = w.ClientToScreenPt(10, 20);
        SetCursorPos(p.x, p.y);
        Pump();
        lib.Hold('a');
        w.log.clear();
        w.PostMove(300, 40);
        Pump();
        run.received = w.log;
        lib.Release();
        lib.Disable();
    });
    loop.join();
    return run;
}

// A host that moves its message loop to a new thread calls disable on the old one and enable on
// the new one: the hook must follow.
TEST_F(ThreadTest, EnableHooksTheCallingThreadEachTime)
{
    ASSERT_EQ(lib.Enable(), 1.0);
    lib.Disable();
    const LoopThreadRun first = HoldOnANewLoopThread(lib);
    EXPECT_EQ(first.enabled, 1.0);
    EXPECT_TRUE(SameSequence(first.received, {Keystroke('A'), PostedMove(10, 20)}));
}

// Another thread of the process ending (a worker, another window's loop) reaches the library as
// DLL_THREAD_DETACH: the hook on the host's thread and the hold stay.
TEST_F(ThreadTest, AnotherThreadEndingLeavesTheHookAndTheHold)
{
    EnableOnA();
    HoldAt(100, 200, 'a');
    std::thread([] {
        TestWindow w(50, 50);
        w.Post(kMarker, 0, 0);
        Pump();
    }).join();
    a->log.clear();
    a->PostMove(300, 40);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), PostedMove(100, 200)}));
    EXPECT_EQ(lib.HotKeyPressed(), 1.0f);
    EXPECT_EQ(CursorCount(), counterAtStart - 1);
}
