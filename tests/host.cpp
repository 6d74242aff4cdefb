/*
 * Loads and unloads the DLL, opens windows whose procedure records chosen messages, and changes
 * the thread's cursor and keyboard state for the tests. Posted messages go through Pump to
 * RecorderProc, which finds its TestWindow through GWLP_USERDATA and appends to that window's log;
 * SameSequence compares the log with the expected rows. The kLogged table decides both what is
 * recorded and what Post accepts without a test failure. Tests that need window A captured call
 * EnableOnA before HoldAt.
 */
#include "host.h"

#include "hostkit/window.h"

#include <cstdio>
#include <sstream>

bool Library::Load()
{
    // The loader returns zero on success, hence the negation.
    return !Morvanec2DLLLoad(this, &module);
}

void Library::Free()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
    // Assigns only the base part, so every export goes back to null and no pointer into the
    // unloaded DLL stays behind.
    static_cast<Morvanec2DLLExports &>(*this) = Morvanec2DLLExports();
}

// The messages the recording window logs, with the names a failure prints them by: what the
// library sends, rewrites or watches, what it must leave alone, and the marker.
static const struct {
    UINT message;
    const char *name;
} kLogged[] = {
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {kMarker, "marker"},
};

// Name of a logged message; null for one the window does not log.
static const char *LoggedName(UINT m)
{
    for (const auto &l : kLogged)
        if (l.message == m)
            return l.name;
    return nullptr;
}

// Rows comparisons with == and != rest on this, since std::vector compares its elements with it.
static bool operator==(const Row &p, const Row &q)
{
    return p.message == q.message && p.wParam == q.wParam && p.lParam == q.lParam;
}

// The rows one per line, numbered, for a failure message.
static std::string Describe(const Rows &rows)
{
    std::ostringstream s;
    for (size_t i = 0; i < rows.size(); i++) {
        const char *name = LoggedName(rows[i].message);
        char number[16], buf[112];
        snprintf(number, sizeof number, "0x%04x", rows[i].message);
        // The longest names in kLogged have 14 characters, which sets the column width.
        snprintf(buf, sizeof buf, "  %2zu: %-14s wParam 0x%llx lParam 0x%016llx\n", i, name ? name : number,
                 static_cast<unsigned long long>(rows[i].wParam), static_cast<unsigned long long>(rows[i].lParam));
        s << buf;
    }
    if (rows.empty())
        s << "  (nothing)\n";
    return s.str();
}

Expected::Expected(std::initializer_list<Part> parts)
{
    for (const Part &p : parts)
        rows.insert(rows.end(), p.rows.begin(), p.rows.end());
}

::testing::AssertionResult SameSequence(const Rows &got, const Expected &want)
{
    if (got == want.rows)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected:\n" << Describe(want.rows) << "received:\n" << Describe(got);
}

static LRESULT CALLBACK RecorderProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    // Null until the constructor stores the pointer and again once the destructor clears it, so
    // messages of creation and destruction are not recorded.
    auto *w = reinterpret_cast<TestWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const bool focusLost = (m == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) || m == WM_KILLFOCUS;
    if (w && focusLost && w->onFocusLost)
        w->onFocusLost();
    if (w && LoggedName(m)) {
        // Logged before the callback runs, so messages that the callback pumps land after this
        // one, in the order they were received.
        w->log.push_back({m, wParam, lParam});
        if (w->onMessage)
            w->onMessage(m, wParam, lParam);
    }
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

static const char kRecorderClass[] = "MorvanecTestWindow";

TestWindow::TestWindow(int x, int y, bool visible)
{
    hwnd = RegisterWindowClass(kRecorderClass, RecorderProc, COLOR_WINDOW)
               ? CreateTopWindow(kRecorderClass, "test", {x, y, x + 400, y + 300}, visible)
               : nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow()
{
    // Must come before DestroyWindow, which sends messages such as WM_KILLFOCUS to the procedure
    // while this object is going away.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

POINT TestWindow::ClientToScreenPt(int x, int y) const
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void TestWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Else the message would reach the window and vanish from the log, and a test would see nothing.
    if (!LoggedName(message))
        ADD_FAILURE() << "message 0x" << std::hex << message << " is posted but not logged";
    PostMessageA(hwnd, message, wParam, lParam);
}

// HostTest declares its guard first, so this runs last, after the library is unloaded and the
// windows are destroyed.
InputStateGuard::~InputStateGuard()
{
    ReleaseCapture();
    ReleaseAllKeys();
    SetCursorCount(counterAtStart);
}

void PrintTo(const POINT &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

WORD ExpectedHotKey(double key)
{
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN fails both comparisons and gives 0; -0.5 gives 0 and 256.9 gives 256.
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
    // The arrow keys are consecutive: 252 gives VK_LEFT, 253 VK_UP, 254 VK_RIGHT and 255 VK_DOWN.
    return static_cast<WORD>(code);
}

int Moves(const Rows &log)
{
    int n = 0;
    for (const Row &r : log)
        n += r.message == WM_MOUSEMOVE;
    return n;
}

// Counts key-downs alone, so a pair counts once, and the lParam keeps other key-downs out.
int Keystrokes(const Rows &log)
{
    int n = 0;
    for (const Row &r : log)
        n += r.message == WM_KEYDOWN && r.lParam == kSynthDown;
    return n;
}

// True for a log without moves, so a caller that needs some must also check Moves.
bool AllMovesAt(const Rows &log, LPARAM held)
{
    for (const Row &r : log)
        if (r.message == WM_MOUSEMOVE && r.lParam != held)
            return false;
    return true;
}

void SetKeyDown(BYTE vk, bool down)
{
    BYTE keys[256];
    // Reads the whole state first so that the other keys keep theirs.
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void ReleaseAllKeys()
{
    BYTE none[256] = {};
    SetKeyboardState(none);
}

int KeystrokeKey(TestWindow &w)
{
    w.log.clear();
    w.PostMove(0, 0);
    Pump();
    const Rows &got = w.log;
    // The size test guards the indexing. The pair is rebuilt from the first row's key, so whatever
    // key arrived is accepted as long as both halves carry it.
    if (got.size() != 3 || got[2].message != WM_MOUSEMOVE || Rows(got.begin(), got.begin() + 2) != Keystroke(got[0].wParam))
        return -1;
    return static_cast<int>(got[0].wParam);
}

void HostTest::SetUp()
{
    ReleaseAllKeys();
    ASSERT_TRUE(lib.Load()) << "cannot load Morvanec2DLLx64.dll beside the test program";
    a = std::make_unique<TestWindow>(200, 150);
    b = std::make_unique<TestWindow>(300, 250);
    ASSERT_TRUE(a->hwnd && b->hwnd);
    Pump();
}

void HostTest::EnableOnA()
{
    ASSERT_EQ(lib.Enable(), 1.0);
    a->Post(kMarker, 0, 0);
    Pump();
    // Drops the marker, so tests start from an empty log.
    a->log.clear();
}

void HostTest::HoldAt(int x, int y, double key)
{
    POINT p = a->ClientToScreenPt(x, y);
    SetCursorPos(p.x, p.y);
    // Retrieves the real mouse move that SetCursorPos queues before the new hold starts; left in
    // the queue, it would later bring a keystroke the test did not expect.
    Pump();
    ASSERT_EQ(lib.Hold(key), 0.0);
}
