// Windows and their classes, and a window of another thread.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Registers a window class of this program (arrow cursor, a system colour for its background);
// true once it is registered, by this call or an earlier one.
bool RegisterWindowClass(const char *name, WNDPROC proc, int systemColour);

// An overlapped top-level window of a class registered above, in frame (screen coordinates), made
// by the calling thread, visible from the start if visible. Null if it failed.
HWND CreateTopWindow(const char *className, const char *title, RECT frame, bool visible);

// Brings a window of the calling thread to the front with the keyboard focus, as a click on it would.
void ActivateWindow(HWND hwnd);

// The middle of a window's client area, on the screen.
POINT ClientMiddle(HWND hwnd);

// A window of another thread, with a message loop of its own: to a host, what another program's
// window is. Shown without taking the activation; counts the moves and key-ups that reach it.
// Closed, and its thread ended, when it goes out of scope.
class OtherThreadWindow {
public:
    explicit OtherThreadWindow(RECT frame);
    ~OtherThreadWindow();
    OtherThreadWindow(const OtherThreadWindow &) = delete;
    OtherThreadWindow &operator=(const OtherThreadWindow &) = delete;

    POINT Middle() const { return ClientMiddle(hwnd); }

    HWND hwnd = nullptr;
    // Written by the window's thread (interlocked), read by any.
    volatile LONG moves = 0;
    volatile LONG keyUps = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI Run(LPVOID param);

    const RECT frame;
    HANDLE ready = nullptr;
    HANDLE thread = nullptr;
};
