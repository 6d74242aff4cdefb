// A small host for the tests: loads the real DLL as a host application would, makes real windows
// that record what reaches their window procedure, and pumps the thread's queue.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Morvanec2DLL.h"

// The library's exports, resolved by name from Morvanec2DLLx64.dll beside the test program.
struct Library {
    HMODULE module = nullptr;
    Morvanec2DLLProc init = nullptr;
    Morvanec2DLLProc enable = nullptr;
    Morvanec2DLLProc disable = nullptr;
    Morvanec2DLLProc holdMouse = nullptr;
    Morvanec2DLLProc releaseMouse = nullptr;
    Morvanec2DLLFloatProc isHotKeyPressed = nullptr;

    bool Load();
    void Free();

    // The exports with the ignored parameters zeroed.
    double Enable() { return enable(0, 0.0, 0, 0); }
    double Disable() { return disable(0, 0.0, 0, 0); }
    double Hold(double key) { return holdMouse(0, key, 0, 0); }
    double Release() { return releaseMouse(0, 0.0, 0, 0); }
    float HotKey() { return isHotKeyPressed(0, 0.0, 0, 0); }
};

// Full path of a file beside the running test program.
std::wstring BesideExe(const wchar_t *name);

// One message as the window procedure received it.
struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using Rows = std::vector<Row>;

// Compares a recorded sequence with the expected one; on a difference prints both in full.
::testing::AssertionResult SameSequence(const Rows &got, const Rows &want);

// wParam that marks the mouse moves and key-ups a test posts itself.
constexpr WPARAM kPosted = 0x4D56;

// A real top-level window of the calling thread that logs key, mouse-move and marker messages.
struct TestWindow {
    HWND hwnd = nullptr;
    Rows log;
    // Called for every logged message after it is logged (re-entrancy tests act from here).
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

    TestWindow(int x, int y, bool visible = false);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    POINT ClientToScreenPt(int x, int y) const;
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const { PostMessageA(hwnd, message, wParam, lParam); }
};

// Marker message: posting one to a window and pumping lets the hook capture that window.
constexpr UINT kMarker = WM_APP + 1;

// Retrieves and dispatches everything queued for the calling thread.
void Pump();

// The calling thread's cursor display counter, left as it was.
int CursorCount();

// The cursor position on the screen.
POINT CursorPos();

// The hot key a host code selects, as promised to hosts: truncated toward zero, identity except the
// punctuation, letter, Home and arrow rows, and anything outside 0..256 (NaN too) counting as 0.
WORD ExpectedHotKey(double key);

// Sets or clears bit 7 of one virtual key in the calling thread's keyboard state.
void SetKeyDown(BYTE vk, bool down);

// The packed point of a WM_MOUSEMOVE lParam as the library stores it: 16-bit halves, sign-extended.
inline LPARAM Packed(int x, int y)
{
    return static_cast<LONG>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

// The two lParams of the synthetic keystrokes.
constexpr LPARAM kSynthDown = 0x01000000;
constexpr LPARAM kSynthUp = static_cast<LPARAM>(0xFFFFFFFFC1000001ull);

// A freshly loaded library, two hidden windows (A captured as the host window) and a
// clean slate afterwards: cursor counter, keyboard state and the library unloaded.
class HostTest : public ::testing::Test {
protected:
    Library lib;
    TestWindow *a = nullptr;
    TestWindow *b = nullptr;
    int counterAtStart = 0;

    void SetUp() override;
    void TearDown() override;

    // enable, then let the hook capture window A.
    void EnableOnA();
    // Moves the cursor to client (x, y) of A and starts a hold on key.
    void HoldAt(int x, int y, double key);
};
