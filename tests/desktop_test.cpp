// The desktops users have, with real input through the X server: a monitor left of or above the
// primary, where screen coordinates are negative, and 150% scaling, where Windows gives a
// DPI-unaware process logical coordinates. tests/desktop.sh runs this program on Xorg with two
// monitors (Xvfb has one) and a Wine prefix at the DPI under test; the program is built twice, with
// and without a manifest that declares per-monitor-v2 awareness (desktop_aware.manifest).
//
// The X server knows only physical pixels, with its origin at the top left of the whole desktop;
// Windows puts (0, 0) at the primary monitor's top left and, for a DPI-unaware process at 150%,
// divides every coordinate by 1.5. Points here are in this process's coordinates, and converted
// for xdotool.
#include "host.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// How the desktop looks from this process and from the X server.
struct Desktop {
    UINT dpi;           // the DPI this process's coordinates are in: 96 when Windows virtualises it
    UINT physicalDpi;   // the monitors' DPI
    POINT origin;       // the desktop's top left in physical coordinates: the X server's (0, 0)
    RECT primary;       // the monitors, in this process's coordinates
    RECT negative;      // the one with a negative left or top, if any (else empty)
    bool virtualised() const { return dpi != physicalDpi; }
};

static BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT r, LPARAM list)
{
    reinterpret_cast<std::vector<RECT> *>(list)->push_back(*r);
    return TRUE;
}

// What the process sees, and the physical desktop as a per-monitor-v2 thread sees it.
static Desktop LookAtDesktop()
{
    Desktop d = {};
    d.dpi = GetDpiForSystem();
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    for (const RECT &m : monitors) {
        if (m.left == 0 && m.top == 0)
            d.primary = m;
        else if (m.left < 0 || m.top < 0)
            d.negative = m;
    }
    DPI_AWARENESS_CONTEXT was = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    d.physicalDpi = GetDpiForSystem();
    d.origin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    if (was)
        SetThreadDpiAwarenessContext(was);
    return d;
}

// A point of this process in the X server's root coordinates, and back.
static POINT ToX(const Desktop &d, POINT p)
{
    return {MulDiv(p.x, d.physicalDpi, d.dpi) - d.origin.x, MulDiv(p.y, d.physicalDpi, d.dpi) - d.origin.y};
}

static POINT FromX(const Desktop &d, POINT x)
{
    return {MulDiv(x.x + d.origin.x, d.dpi, d.physicalDpi), MulDiv(x.y + d.origin.y, d.dpi, d.physicalDpi)};
}

// Where the X server has the pointer (xdotool getmouselocation): the physical truth, which
// GetCursorPos and even GetPhysicalCursorPos give a virtualised process only divided by the scale.
// NOTE: a Linux program that Wine starts writes to the standard output Wine itself was started
// with, whatever STARTUPINFO says, and Wine gives no handle to wait on. HACK: a shell writes the
// answer beside a file and renames it over the file when complete; this waits for the answer.
// The file is made empty by GetTempFileName in the prefix's temporary folder: a name no process
// of this run or another can hold, in a folder of this pass alone. The shell gets its Linux path
// from Wine's own wine_get_unix_file_name.
static bool XPointer(POINT *at)
{
    typedef char *(CDECL * UnixFileName)(const WCHAR *);
    static const UnixFileName unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR folder[MAX_PATH], name[MAX_PATH];
    if (!unixFileName || !GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"ptr", 0, name))
        return false;
    char *unixName = unixFileName(name);
    char line[3 * MAX_PATH + 80];
    const bool named = unixName && snprintf(line, sizeof line,
                                            "sh -c \"xdotool getmouselocation >'%s.part' && mv '%s.part' '%s'\"",
                                            unixName, unixName, unixName) < static_cast<int>(sizeof line);
    HeapFree(GetProcessHeap(), 0, unixName);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!named || !CreateProcessA("Z:\\bin\\sh", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DeleteFileW(name);
        return false;
    }
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    char out[128] = {};
    DWORD n = 0;
    for (DWORD start = GetTickCount(); n == 0 && GetTickCount() - start < 5000; Sleep(10)) {
        HANDLE file = CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ReadFile(file, out, sizeof out - 1, &n, nullptr);
            CloseHandle(file);
        }
    }
    DeleteFileW(name);
    return sscanf(out, "x:%ld y:%ld", &at->x, &at->y) == 2;
}

// Moves the pointer to a point of the X server and pumps until this process sees it there.
static bool MoveToX(const Desktop &d, POINT x)
{
    const POINT p = FromX(d, x);
    return RunXdotool("mousemove %ld %ld", x.x, x.y) && PumpUntil([p] { return CursorPos() == p; }, 5000);
}

// Moves the pointer to a client point of w.
static bool MoveToClient(const Desktop &d, const TestWindow &w, int x, int y)
{
    return MoveToX(d, ToX(d, w.ClientToScreenPt(x, y)));
}

// The library loaded and its hook on this thread, undone when the test ends, even half-way: no
// hook left on, the cursor display counter as it was.
struct HookedLibrary : Library {
    int counterAtStart = CursorCount();
    ~HookedLibrary()
    {
        if (module) {
            Disable();
            Free();
        }
        SetCursorCount(counterAtStart);
    }
};

// Brings w to the front with the pointer in it and puts the library's hook on the thread, moving
// the pointer again so that the hook learns the host window; whether that move reached w.
static bool ShowAndHook(const Desktop &d, HookedLibrary &lib, TestWindow &w)
{
    ActivateWindow(w.hwnd);
    EXPECT_TRUE(MoveToClient(d, w, 160, 110)) << "xdotool (Z:\\usr\\bin\\xdotool) did not move the pointer";
    EXPECT_EQ(lib.Enable(), 1.0);
    EXPECT_TRUE(MoveToClient(d, w, 150, 100));
    PumpFor(150);
    const bool reached = Moves(w.log) > 0;
    w.log.clear();
    return reached;
}

// The top left of a window placed on a monitor, 100 by 80 pixels in from its corner.
static POINT OnMonitor(const RECT &m)
{
    return {m.left + 100, m.top + 80};
}

// One hold in a window on monitor m: the pointer starts `nudge` physical pixels right of client
// (150, 100), so that it starts on each of the three physical pixels that one logical pixel
// covers at 150%. Moves must report the held point and bring one keystroke each; releaseMouse
// must put the pointer back at the held point, exactly in this process's coordinates, and
// physically exactly unless Windows virtualises the process, when one pixel off is all that
// logical coordinates can do.
static void HoldIn(const Desktop &d, const RECT &m, int nudge)
{
    HookedLibrary lib;
    ASSERT_TRUE(lib.Load());
    const POINT at = OnMonitor(m);
    TestWindow w(at.x, at.y, true);
    if (!ShowAndHook(d, lib, w)) {
        // NOTE: Wine 10 gives a DPI-unaware window on a monitor with negative coordinates at more
        // than 96 DPI no mouse moves at all, with or without this library: WindowFromPoint finds
        // no window under the pointer. HACK: skipped while a Wine shows it, by what it does.
        POINT p = CursorPos();
        if (d.virtualised() && (m.left < 0 || m.top < 0) && !WindowFromPoint(p))
            GTEST_SKIP() << "this Wine gives a DPI-unaware window on a monitor with negative coordinates no "
                            "mouse moves (WindowFromPoint at the pointer finds no window): a Wine fault, not "
                            "the library's";
        FAIL() << "no move was retrieved for the window";
    }
    POINT start = ToX(d, w.ClientToScreenPt(150, 100));
    start.x += nudge;
    ASSERT_TRUE(MoveToX(d, start));
    PumpFor(100);
    POINT startX;
    ASSERT_TRUE(XPointer(&startX)) << "xdotool getmouselocation gave no position";
    EXPECT_EQ(startX, start);
    const POINT held = CursorPos();
    if (m.left < 0 || m.top < 0) {
        EXPECT_TRUE(held.x < 0 || held.y < 0) << "held at " << testing::PrintToString(held);
    }
    POINT heldClient = held;
    ScreenToClient(w.hwnd, &heldClient);
    ASSERT_EQ(lib.Hold('a'), 0.0);
    w.log.clear();

    const POINT path[] = {{250, 200}, {60, 40}, {300, 220}, {140, 90}};
    for (const POINT &to : path) {
        ASSERT_TRUE(MoveToClient(d, w, to.x, to.y));
        PumpFor(100);
    }
    EXPECT_GE(Moves(w.log), 1);
    EXPECT_TRUE(AllMovesAt(w.log, Packed(heldClient.x, heldClient.y)))
        << "expected every move at client (" << heldClient.x << ", " << heldClient.y << ")";
    EXPECT_EQ(Keystrokes(w.log), Moves(w.log)) << "one keystroke per move retrieved";

    lib.Release();
    const POINT back = CursorPos();
    EXPECT_EQ(back, held);
    POINT backX;
    ASSERT_TRUE(XPointer(&backX));
    printf("held at (%ld, %ld), on the X server (%ld, %ld); back at (%ld, %ld), on the X server (%ld, %ld)\n", held.x,
           held.y, startX.x, startX.y, back.x, back.y, backX.x, backX.y);
    if (d.virtualised()) {
        EXPECT_LE(abs(backX.x - startX.x), 1) << "physically back at " << backX.x << ", started at " << startX.x;
        EXPECT_LE(abs(backX.y - startX.y), 1) << "physically back at " << backX.y << ", started at " << startX.y;
    } else {
        EXPECT_EQ(backX, startX) << "physically";
    }
    EXPECT_EQ(CursorCount(), lib.counterAtStart);
}

// The desktop as this program expects it: the monitor left of or above the primary has
// negative coordinates.
static Desktop NegativeDesktop()
{
    Desktop d = LookAtDesktop();
    EXPECT_FALSE(IsRectEmpty(&d.negative)) << "no monitor with negative coordinates: not run on tests/desktop.sh's X server";
    EXPECT_TRUE(d.negative.right <= 0 || d.negative.bottom <= 0);
    return d;
}

// A hold on the monitor left of (or above) the primary: the held point is a client point of the
// host window like any other, and the cursor comes back to the negative screen point.
TEST(MonitorTest, HoldOnTheMonitorWithNegativeCoordinates)
{
    const Desktop d = NegativeDesktop();
    ASSERT_FALSE(IsRectEmpty(&d.negative));
    ASSERT_EQ(d.dpi, 96u) << "the monitor tests run at 100%";
    ASSERT_NO_FATAL_FAILURE(HoldIn(d, d.negative, 0));
}

// The test kit's own real input (hostkit/real_input.h), both of its ways: through the X server
// as under Wine, and by SendInput as on Windows. Each must bring the pointer to the very point
// asked, on every monitor: near each corner and in the middle of the primary and of the monitor
// with negative coordinates.
TEST(MonitorTest, TheTestKitsInputReachesEveryMonitor)
{
    const Desktop d = NegativeDesktop();
    ASSERT_FALSE(IsRectEmpty(&d.negative));
    const RECT monitors[] = {d.primary, d.negative};
    for (const RECT &m : monitors) {
        const POINT points[] = {{m.left + 1, m.top + 1},       {m.right - 2, m.top + 1},
                                {m.left + 1, m.bottom - 2},    {m.right - 2, m.bottom - 2},
                                {(m.left + m.right) / 2, (m.top + m.bottom) / 2}};
        for (const POINT &p : points) {
            SCOPED_TRACE(testing::Message() << "to (" << p.x << ", " << p.y << ")");
            EXPECT_TRUE(MovePointerTo(p)) << "MovePointerTo left the cursor at " << testing::PrintToString(CursorPos());
            POINT x;
            ASSERT_TRUE(XPointer(&x)) << "xdotool getmouselocation gave no position";
            EXPECT_EQ(x, ToX(d, p)) << "on the X server";

            // From elsewhere, so that SendInput's move is a move.
            ASSERT_TRUE(MoveToX(d, ToX(d, {(d.primary.left + d.primary.right) / 2, (d.primary.top + d.primary.bottom) / 3})));
            ASSERT_TRUE(SendPointerMove(p));
            EXPECT_TRUE(PumpUntil([p] { return CursorPos() == p; }, 5000))
                << "SendInput left the cursor at " << testing::PrintToString(CursorPos());
        }
    }
}

// The demo's rule of keeping the hidden pointer inside its window (sample/demo.cpp,
// KeepPointerInside) on the negative monitor: pushed again and again toward that monitor's outer
// edge, the pointer is brought back to the middle of the window each time it strays into the
// outer quarter, so it never reaches the edge, and every push brings a move and a keystroke.
TEST(MonitorTest, TheHiddenPointerKeptInsideTheWindowThere)
{
    const Desktop d = NegativeDesktop();
    ASSERT_FALSE(IsRectEmpty(&d.negative));
    HookedLibrary lib;
    ASSERT_TRUE(lib.Load());
    const POINT at = OnMonitor(d.negative);
    TestWindow w(at.x, at.y, true);
    ASSERT_TRUE(ShowAndHook(d, lib, w)) << "no move was retrieved for the window";
    RECT client;
    GetClientRect(w.hwnd, &client);
    const POINT middle = w.ClientToScreenPt(client.right / 2, client.bottom / 2);
    ASSERT_TRUE(MoveToX(d, ToX(d, middle)));
    PumpFor(100);
    const POINT held = CursorPos();
    ASSERT_EQ(lib.Hold('a'), 0.0);

    // The host's half of the rule, as the demo has it.
    int recentres = 0;
    w.onMessage = [&](UINT m, WPARAM, LPARAM) {
        if (m != WM_MOUSEMOVE)
            return;
        POINT p = CursorPos();
        ScreenToClient(w.hwnd, &p);
        const LONG marginX = client.right / 4, marginY = client.bottom / 4;
        if (p.x < marginX || p.x >= client.right - marginX || p.y < marginY || p.y >= client.bottom - marginY) {
            SetCursorPos(middle.x, middle.y);
            recentres++;
        }
    };
    w.log.clear();

    // Toward the outer edge: left on a monitor left of the primary, up on one above it. Ten
    // pushes go more than twice as far as the window's middle is from that edge.
    const bool left = d.negative.right <= 0;
    RECT window;
    GetWindowRect(w.hwnd, &window);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        const int moves = Moves(w.log);
        ASSERT_TRUE(RunXdotool(left ? "mousemove_relative -- -60 0" : "mousemove_relative -- 0 -60"));
        PumpFor(200);
        EXPECT_GT(Moves(w.log), moves) << "a push brought no move";
        const POINT p = CursorPos();
        EXPECT_TRUE(PtInRect(&window, p)) << "the hidden pointer left the window, at (" << p.x << ", " << p.y << ")";
    }
    w.onMessage = nullptr;
    EXPECT_GE(recentres, 3);
    POINT heldClient = held;
    ScreenToClient(w.hwnd, &heldClient);
    EXPECT_TRUE(AllMovesAt(w.log, Packed(heldClient.x, heldClient.y)));
    EXPECT_EQ(Keystrokes(w.log), Moves(w.log)) << "one keystroke per move retrieved, the host's own moves too";

    lib.Release();
    EXPECT_EQ(CursorPos(), held);
    POINT backX;
    ASSERT_TRUE(XPointer(&backX));
    EXPECT_EQ(backX, ToX(d, held));
}

// Whether this program's manifest declares per-monitor-v2 awareness (desktop_aware.manifest).
static bool DeclaresPerMonitorV2()
{
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    const char *text = r ? static_cast<const char *>(LockResource(LoadResource(nullptr, r))) : nullptr;
    return text && std::string(text, SizeofResource(nullptr, r)).find("PerMonitorV2") != std::string::npos;
}

// At 150%: a hold on the primary and on the monitor left of it, starting on each of the three
// physical pixels of one logical pixel. A per-monitor-v2 host (the manifest) gets physical
// coordinates and comes back exactly; a DPI-unaware host gets logical ones where Windows
// virtualises it, the logical held point in every move and exactly back in them, and physically
// within one pixel. Wine 8 makes every process per-monitor aware, so there the unaware host is
// exact too.
static void HoldsAt150(bool negativeMonitor)
{
    const Desktop d = NegativeDesktop();
    ASSERT_FALSE(IsRectEmpty(&d.negative));
    ASSERT_EQ(d.physicalDpi, 144u) << "the DPI tests run at 150% (LogPixels 144)";
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    if (DeclaresPerMonitorV2()) {
        ASSERT_EQ(awareness, DPI_AWARENESS_PER_MONITOR_AWARE) << "the manifest's per-monitor-v2 awareness";
        ASSERT_FALSE(d.virtualised());
    } else {
        ASSERT_EQ(d.virtualised(), awareness == DPI_AWARENESS_UNAWARE);
    }
    printf("this process works at %u DPI on monitors at %u: %s\n", d.dpi, d.physicalDpi,
           d.virtualised() ? "virtualised, logical coordinates" : "physical coordinates");
    for (int nudge = 0; nudge < 3; nudge++) {
        SCOPED_TRACE(testing::Message() << "started " << nudge << " physical pixels right of client (150, 100)");
        HoldIn(d, negativeMonitor ? d.negative : d.primary, nudge);
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
            return;
    }
}

TEST(DpiTest, HoldsOnThePrimary)
{
    HoldsAt150(false);
}

TEST(DpiTest, HoldsOnTheMonitorLeftOfThePrimary)
{
    HoldsAt150(true);
}
