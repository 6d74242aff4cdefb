// A host may end the hold from inside the library's last keystroke: the pair that a key-up
// finding the hot key up brings. releaseMouse then runs while the library is still inside its own
// SendMessageA; the hold must end as cleanly as from the host's own key-up handler.
#include "host.h"

struct EndInside {
    const char *name;
    UINT message;  // the half of the library's keystroke in which the host calls releaseMouse
    LPARAM lParam;
};

static const EndInside kEndsInside[] = {
    {"KeyDown", WM_KEYDOWN, kSynthDown},
    {"KeyUp", WM_KEYUP, kSynthUp},
};

class EndHoldInsideTest : public HostTest, public ::testing::WithParamInterface<EndInside> {};

TEST_P(EndHoldInsideTest, ReleaseInsideTheLastKeystroke)
{
    const EndInside &e = GetParam();
    EnableOnA();
    HoldAt(100, 200, 'a');
    const POINT held = a->ClientToScreenPt(100, 200);
    a->PostMove(300, 40);
    Pump();
    SetCursorPos(400, 300);  // the hidden pointer went elsewhere meanwhile
    Pump();
    a->log.clear();

    int released = 0;
    a->onMessage = [&](UINT m, WPARAM wParam, LPARAM lParam) {
        if (m == e.message && wParam == 'A' && lParam == e.lParam && lib.HotKeyPressed() == 0.0f) {
            lib.Release();
            released++;
        }
    };
    // A is up in the thread's keyboard state: the key-up ends the hold.
    a->Post(RealKeyUp('A', 0x1E));
    Pump();
    a->onMessage = nullptr;
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(SameSequence(a->log, {Keystroke('A'), RealKeyUp('A', 0x1E)}));
    EXPECT_EQ(CursorPos(), held);
    EXPECT_EQ(CursorCount(), counterAtStart);

    // After the hold: moves keep their own point, key-ups bring nothing.
    a->log.clear();
    a->PostMove(1, 1);
    a->Post(RealKeyUp('A', 0x1E));
    a->PostMove(2, 3);
    Pump();
    EXPECT_TRUE(SameSequence(a->log, {PostedMove(1, 1), RealKeyUp('A', 0x1E), PostedMove(2, 3)}));
    EXPECT_EQ(CursorCount(), counterAtStart);
}

INSTANTIATE_TEST_SUITE_P(Hold, EndHoldInsideTest, ::testing::ValuesIn(kEndsInside),
                         [](const ::testing::TestParamInfo<EndInside> &info) { return std::string(info.param.name); });
