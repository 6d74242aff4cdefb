#include "host.h"

#include <cstdio>
#include <sstream>

std::wstring BesideExe(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + name;
}

bool Library::Load()
{
    module = LoadLibraryW(BesideExe(L"Morvanec2DLLx64.dll").c_str());
    if (!module)
        return false;
    // Through void (*)(void), the generic function pointer, as GetProcAddress results are meant to be cast.
    auto proc = [this](const char *name) { return reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)); };
    init = reinterpret_cast<Morvanec2DLLProc>(proc("init"));
    enable = reinterpret_cast<Morvanec2DLLProc>(proc("enable"));
    disable = reinterpret_cast<Morvanec2DLLProc>(proc("disable"));
    holdMouse = reinterpret_cast<Morvanec2DLLProc>(proc("holdMouse"));
    releaseMouse = reinterpret_cast<Morvanec2DLLProc>(proc("releaseMouse"));
    isHotKeyPressed = reinterpret_cast<Morvanec2DLLFloatProc>(proc("isHotKeyPressed"));
    return init && enable && disable && holdMouse && releaseMouse && isHotKeyPressed;
}

void Library::Free()
{
    if (module)
        FreeLibrary(module);
    *this = Library();
}

// Readable name of the messages the tests log.
static std::string MessageName(UINT m)
{
    switch (m) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case kMarker: return "marker";
    }
    char buf[16];
    snprintf(buf, sizeof buf, "0x%04x", m);
    return buf;
}

static std::string Describe(const Rows &rows)
{
    std::ostringstream s;
    for (size_t i = 0; i < rows.size(); i++) {
        char buf[96];
        snprintf(buf, sizeof buf, "  %2zu: %-14s wParam 0x%llx lParam 0x%016llx\n", i, MessageName(rows[i].message).c_str(),
                 static_cast<unsigned long long>(rows[i].wParam), static_cast<unsigned long long>(rows[i].lParam));
        s << buf;
    }
    if (rows.empty())
        s << "  (nothing)\n";
    return s.str();
}

::testing::AssertionResult SameSequence(const Rows &got, const Rows &want)
{
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); i++)
        same = got[i].message == want[i].message && got[i].wParam == want[i].wParam && got[i].lParam == want[i].lParam;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected:\n" << Describe(want) << "received:\n" << Describe(got);
}

// The messages worth logging: what the library sends, rewrites or watches, and markers.
static bool Logged(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_MOUSEMOVE ||
           m == WM_LBUTTONDOWN || m == kMarker;
}

static LRESULT CALLBACK RecorderProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    auto *w = reinterpret_cast<TestWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (w && Logged(m)) {
        w->log.push_back({m, wParam, lParam});
        if (w->onMessage)
            w->onMessage(m, wParam, lParam);
    }
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

// Registers the recorder class once per process.
static const char *RecorderClass()
{
    static ATOM atom = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecorderProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "MorvanecTestWindow";
        return RegisterClassA(&wc);
    }();
    return atom ? "MorvanecTestWindow" : nullptr;
}

TestWindow::TestWindow(int x, int y, bool visible)
{
    hwnd = CreateWindowExA(0, RecorderClass(), "test", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), x, y, 400, 300,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow()
{
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

POINT TestWindow::ClientToScreenPt(int x, int y) const
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

int CursorCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

POINT CursorPos()
{
    POINT p = {};
    GetCursorPos(&p);
    return p;
}

WORD ExpectedHotKey(double key)
{
    int code = (key > -1.0 && key < 257.0) ? static_cast<int>(key) : 0;
    if (code == 43)
        return VK_OEM_PLUS;
    if (code == 44)
        return VK_OEM_COMMA;
    if (code >= 'a' && code <= 'z')
        return static_cast<WORD>(code - 'a' + 'A');
    if (code == 249)
        return VK_HOME;
    if (code >= 252 && code <= 255)
        return static_cast<WORD>(VK_LEFT + code - 252);
    return static_cast<WORD>(code);
}

void SetKeyDown(BYTE vk, bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void HostTest::SetUp()
{
    ASSERT_TRUE(lib.Load()) << "cannot load Morvanec2DLLx64.dll beside the test program";
    a = new TestWindow(200, 150);
    b = new TestWindow(300, 250);
    ASSERT_TRUE(a->hwnd && b->hwnd);
    Pump();
    counterAtStart = CursorCount();
    BYTE none[256] = {};
    SetKeyboardState(none);
}

void HostTest::TearDown()
{
    lib.Free();
    delete b;
    delete a;
    // Give back whatever display count a test left, so tests stay independent in one process.
    for (int c = CursorCount(); c < counterAtStart; c++)
        ShowCursor(TRUE);
    for (int c = CursorCount(); c > counterAtStart; c--)
        ShowCursor(FALSE);
    Pump();
}

void HostTest::EnableOnA()
{
    ASSERT_EQ(lib.Enable(), 1.0);
    a->Post(kMarker, 0, 0);
    Pump();
    a->log.clear();
}

void HostTest::HoldAt(int x, int y, double key)
{
    POINT p = a->ClientToScreenPt(x, y);
    SetCursorPos(p.x, p.y);
    Pump();
    ASSERT_EQ(lib.Hold(key), 0.0);
}
