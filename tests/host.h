// A small host for the tests: loads the real DLL as a host application would, makes real windows
// that record what reaches their window procedure, and pumps the thread's queue.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Morvanec2DLL.h"
#include "hostkit/cursor.h"
#include "hostkit/module.h"
#include "hostkit/pump.h"

// The library's exports, resolved from Morvanec2DLLx64.dll beside the test program by the public
// header's loader, as a host resolves them. Unloaded when it goes out of scope, so that a test
// that stops half-way leaves the next one no hook and no state of the library.
struct Library : Morvanec2DLLExports {
    HMODULE module = nullptr;

    Library() : Morvanec2DLLExports() {}
    ~Library() { Free(); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    // Loads the DLL from beside the test program alone, with the header's safe loader, and
    // resolves its six exports by name; false if it or any export is missing.
    bool Load();
    // Unloads the DLL and forgets the exports.
    void Free();

    // The exports with the ignored parameters zeroed.
    double Enable() { return enable(0, 0.0, 0, 0); }
    double Disable() { return disable(0, 0.0, 0, 0); }
    double Hold(double key) { return holdMouse(0, key, 0, 0); }
    double Release() { return releaseMouse(0, 0.0, 0, 0); }
    float HotKeyPressed() { return isHotKeyPressed(0, 0.0, 0, 0); }
};

// One message as the window procedure received it.
struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using Rows = std::vector<Row>;

// An expected sequence, written in the order the window procedure receives it: single messages
// and groups of them, such as the pair Keystroke() gives.
struct Expected {
    struct Part {
        Rows rows;
        Part(UINT message, WPARAM wParam, LPARAM lParam) : rows{{message, wParam, lParam}} {}
        Part(const Row &row) : rows{row} {}
        Part(Rows group) : rows(std::move(group)) {}
    };
    Rows rows;
    Expected(std::initializer_list<Part> parts);
    Expected(Rows all) : rows(std::move(all)) {}
};

// Compares a recorded sequence with the expected one; on a difference prints both in full.
::testing::AssertionResult SameSequence(const Rows &got, const Expected &want);

// NOTE: SetCursorPos also queues a real WM_MOUSEMOVE for the window under the pointer, Wine's as
// Windows'. HACK: the mouse moves a test posts itself carry this wParam, which tells them apart.
constexpr WPARAM kPosted = 0x4D56;

// Marker message: posting one to a window and pumping lets the hook capture that window.
constexpr UINT kMarker = WM_APP + 1;

// The two lParams of the synthetic keystrokes, written out here rather than taken from the
// header, which must agree with them.
constexpr LPARAM kSynthDown = 0x01000000;
constexpr LPARAM kSynthUp = static_cast<LPARAM>(0xFFFFFFFFC1000001ull);
static_assert(MORVANEC2DLL_KEYDOWN_LPARAM == kSynthDown, "the header's key-down lParam");
static_assert(MORVANEC2DLL_KEYUP_LPARAM == kSynthUp, "the header's key-up lParam");

// The packed point of a WM_MOUSEMOVE lParam as the library stores it: 16-bit halves, sign-extended.
inline LPARAM Packed(int x, int y)
{
    return static_cast<LONG>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

// A mouse move the test posted, as the window receives it at client (x, y).
inline Row PostedMove(int x, int y)
{
    return {WM_MOUSEMOVE, kPosted, Packed(x, y)};
}

// The synthetic press and release of vk that the library sends for one keystroke.
inline Rows Keystroke(WPARAM vk)
{
    return {{WM_KEYDOWN, vk, kSynthDown}, {WM_KEYUP, vk, kSynthUp}};
}

// A key-up of vk as the keyboard sends it: repeat count 1, the key's scan code, the
// previous-state and transition bits.
inline Row RealKeyUp(WPARAM vk, BYTE scanCode)
{
    return {WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u | static_cast<DWORD>(scanCode) << 16)};
}

// A real top-level window of the calling thread that logs the messages a test looks at.
struct TestWindow {
    HWND hwnd = nullptr;
    Rows log;
    // Called for every logged message after it is logged (re-entrancy tests act from here).
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    // Called when the window is deactivated or loses the focus (WM_ACTIVATE with WA_INACTIVE,
    // WM_KILLFOCUS), which it does not log. Neither is called once the window is being destroyed.
    std::function<void()> onFocusLost;

    TestWindow(int x, int y, bool visible = false);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    POINT ClientToScreenPt(int x, int y) const;
    // Posts a message, which must be one the window logs.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    void Post(const Row &row) const { Post(row.message, row.wParam, row.lParam); }
    // Posts a mouse move to client (x, y), marked as the test's own.
    void PostMove(int x, int y) const { Post(PostedMove(x, y)); }
};

// A WH_GETMESSAGE hook of the test's own on the calling thread, removed when it goes out of scope;
// none for a null procedure.
struct ThreadHook {
    HHOOK hook;
    explicit ThreadHook(HOOKPROC proc)
        : hook(proc ? SetWindowsHookExA(WH_GETMESSAGE, proc, nullptr, GetCurrentThreadId()) : nullptr)
    {
    }
    ~ThreadHook()
    {
        if (hook)
            UnhookWindowsHookEx(hook);
    }
    ThreadHook(const ThreadHook &) = delete;
    ThreadHook &operator=(const ThreadHook &) = delete;
};

// What a test changes of the calling thread's input state, put back when it ends however it ends:
// the cursor display counter as it was at the start, no capture, every key up.
struct InputStateGuard {
    const int counterAtStart = CursorCount();
    InputStateGuard() = default;
    ~InputStateGuard();
    InputStateGuard(const InputStateGuard &) = delete;
    InputStateGuard &operator=(const InputStateGuard &) = delete;
};

// Points compare field by field and print as (x, y), so that EXPECT_EQ shows both.
inline bool operator==(const POINT &p, const POINT &q)
{
    return p.x == q.x && p.y == q.y;
}
inline bool operator!=(const POINT &p, const POINT &q)
{
    return !(p == q);
}
void PrintTo(const POINT &p, std::ostream *os);

// The hot key a host code selects, as promised to hosts: truncated toward zero, identity except the
// punctuation, letter, Home and arrow rows, and anything outside 0..256 (NaN too) counting as 0.
WORD ExpectedHotKey(double key);

// The mouse moves, and the library's synthetic key-downs, in a log.
int Moves(const Rows &log);
int Keystrokes(const Rows &log);

// Whether every mouse move in the log reported `held`.
bool AllMovesAt(const Rows &log, LPARAM held);

// Sets or clears bit 7 of one virtual key in the calling thread's keyboard state.
void SetKeyDown(BYTE vk, bool down);

// Sets every key of the calling thread's keyboard state up.
void ReleaseAllKeys();

// Virtual key of the keystroke that one mouse move posted to w brings during a hold; -1 if what
// w receives is not one synthetic pair followed by the move.
int KeystrokeKey(TestWindow &w);

// A freshly loaded library, two hidden windows (A captured as the host window) and a clean
// slate afterwards, by the members' destructors: the library unloaded, the windows destroyed, the
// cursor counter, capture and keyboard state as they were.
class HostTest : public ::testing::Test {
protected:
    InputStateGuard input;
    const int counterAtStart = input.counterAtStart;
    std::unique_ptr<TestWindow> a, b;
    Library lib;

    void SetUp() override;

    // enable, then let the hook capture window A.
    void EnableOnA();
    // Moves the cursor to client (x, y) of A and starts a hold on key.
    void HoldAt(int x, int y, double key);
};
