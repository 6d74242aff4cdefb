/*
 * Registers window classes, creates and activates top-level windows, and runs a window on a thread
 * of its own. For the latter, the constructor starts Run, which creates the window, publishes hwnd
 * and signals ready, then dispatches messages to Proc. The destructor's WM_CLOSE makes that loop
 * end.
 */
#include "hostkit/window.h"

bool RegisterWindowClass(const char *name, WNDPROC proc, int systemColour)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows takes a system colour here as its index plus one, so that index 0 differs from a
    // null brush: COLOR_BTNFACE, 15, goes in as 16.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(systemColour + 1));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateTopWindow(const char *className, const char *title, RECT frame, bool visible)
{
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), frame.left,
                           frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void ActivateWindow(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
}

POINT ClientMiddle(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    POINT p = {r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd, &p);
    return p;
}

OtherThreadWindow::OtherThreadWindow(RECT frame) : frame(frame)
{
    ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    WaitForSingleObject(ready, 10000);
}

OtherThreadWindow::~OtherThreadWindow()
{
    // Posted because only the owning thread may destroy a window: DefWindowProcA does so there,
    // and WM_DESTROY then posts the quit message.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
}

LRESULT CALLBACK OtherThreadWindow::Proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    // Null for messages sent during creation, before Run stores the pointer.
    auto *self = reinterpret_cast<OtherThreadWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && m == WM_MOUSEMOVE)
        InterlockedIncrement(&self->moves);
    if (self && m == WM_KEYUP)
        InterlockedIncrement(&self->keyUps);
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

DWORD WINAPI OtherThreadWindow::Run(LPVOID param)
{
    auto *self = static_cast<OtherThreadWindow *>(param);
    const char *const name = "MorvanecOtherThread";
    HWND hwnd = RegisterWindowClass(name, Proc, COLOR_BTNFACE) ? CreateTopWindow(name, "other thread", self->frame, false)
                                                                : nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // Set before the event, so that the constructor's wait ends with hwnd in place.
    self->hwnd = hwnd;
    SetEvent(self->ready);
    MSG msg;
    while (hwnd && GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
