// The cost of the library's hook per retrieved message, for each build of the DLL (bin/ and
// bin/msvc), against a floor and against no hook at all. The floor is a hook of the benchmark's
// own that makes every Win32 call the library's behaviour requires on that path and nothing more,
// so that library / floor is the library's own work.
//
// Messages are posted first, then retrieved and dispatched under the clock; the set-ups are
// interleaved round by round, so that the machine's noise falls on all of them alike. Each
// set-up's time is the fastest tenth of its rounds (their 10th percentile): other work on the
// machine only ever adds time to a round, so the fastest rounds are those it left alone, where a
// median moves with the load. How far a ratio of two such times can be trusted comes from the
// rounds themselves: drawn again at random many times (a bootstrap), they give the ratio's 90%
// interval, whose width is the spread. The margin is met where that interval lies within it, not
// met where it lies beyond, and cannot be judged where it straddles it.
//
//   morvanec_bench [rounds] [messages per round]
//
// It needs no C++ standard library, so that it builds for ARM64 with the runtime that has none
// (scripts/env/arm64-runtime.sh, need_arm64_runtime); there it measures the one DLL beside it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Morvanec2DLL.h"
#include "hostkit/module.h"
#include "hostkit/pump.h"
#include "hostkit/window.h"

// One build of the library, loaded from its own folder.
struct Dll {
    const char *name;
    const wchar_t *path;  // beside the benchmark
    Morvanec2DLLExports lib;
};
static Dll dlls[] = {
#if defined(__aarch64__) || defined(_M_ARM64)
    {"ARM64", L"Morvanec2DLLx64.dll", {}},
#else
    {"GNU", L"Morvanec2DLLx64.dll", {}},
    {"MSVC", L"msvc\\Morvanec2DLLx64.dll", {}},
#endif
};
static const int kMaxDlls = sizeof dlls / sizeof dlls[0];

// The goal: on every path, the library's own work adds at most 2% to the floor. Printed in the
// verdict's line, from which scripts/bench.sh reads it.
static const double kMargin = 1.02;
// The statistic: this percentile of each set-up's rounds; and how many times the rounds are drawn
// again to find how far the ratio of two of them can be trusted.
static const int kPercentile = 10;
static const int kDraws = 400;
static int dllCount;  // the builds found, first in dlls

struct Path {
    const char *name;
    UINT message;
    bool hold;        // a hold is on
    bool hotKeyDown;  // the hot key's state in the thread's keyboard state
    bool readsKeys;   // the library reads the keyboard state for this message
    bool sends;       // the library sends a keystroke pair for this message
};
static const Path paths[] = {
    {"no hold, any message", WM_APP, false, false, false, false},
    {"hold, WM_MOUSEMOVE", WM_MOUSEMOVE, true, true, false, true},
    {"hold, WM_KEYUP, hot key up", WM_KEYUP, true, false, true, true},
    {"hold, WM_KEYUP, hot key down", WM_KEYUP, true, true, true, false},
};

static HWND window;
static HHOOK floorHook;
static const Path *floorPath;  // the path the floor hook mirrors

// The floor: on the path's message, the Win32 calls the library makes there (one read of the
// keyboard state, the keystroke pair), then pass the message on.
static LRESULT CALLBACK Floor(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<MSG *>(lParam)->message == floorPath->message) {
        static BYTE keys[256];
        if (floorPath->readsKeys)
            GetKeyboardState(keys);
        if (floorPath->sends) {
            SendMessageA(window, WM_KEYDOWN, 'A', MORVANEC2DLL_KEYDOWN_LPARAM);
            SendMessageA(window, WM_KEYUP, 'A', MORVANEC2DLL_KEYUP_LPARAM);
        }
    }
    return CallNextHookEx(floorHook, code, wParam, lParam);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_MOUSEMOVE || m == WM_APP)
        return 0;
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

// No hook, the floor, then one set-up per DLL.
enum Setup { kNoHook, kFloor, kFirstDll };

static void SetHotKeyDown(bool down)
{
    BYTE keys[256] = {};
    keys[static_cast<unsigned char>('A')] = down ? 0x80 : 0;  // a char subscript warns under clang
    SetKeyboardState(keys);
}

// Nanoseconds per message to retrieve and dispatch `count` posted messages of one path.
static double Measure(const Path &path, int count)
{
    for (int i = 0; i < count; i++)
        PostMessageA(window, path.message, 'B', MAKELPARAM(i & 0x3FF, 7));
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    Pump();
    QueryPerformanceCounter(&t1);
    return 1e9 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart) / count;
}

// Installs one set-up for one path, measures it, and takes it down again.
static double Run(int setup, const Path &path, int count)
{
    const Dll *dll = setup >= kFirstDll ? &dlls[setup - kFirstDll] : nullptr;
    if (setup == kFloor) {
        floorPath = &path;
        floorHook = SetWindowsHookExA(WH_GETMESSAGE, Floor, nullptr, GetCurrentThreadId());
    } else if (dll) {
        dll->lib.enable(0, 0, 0, 0);
        if (path.hold)
            dll->lib.holdMouse(0, 'a', 0, 0);
    }
    SetHotKeyDown(path.hotKeyDown);
    double ns = Measure(path, count);
    if (setup == kFloor) {
        UnhookWindowsHookEx(floorHook);
    } else if (dll) {
        if (path.hold)
            dll->lib.releaseMouse(0, 0, 0, 0);
        dll->lib.disable(0, 0, 0, 0);
    }
    return ns;
}

// For qsort: ascending.
static int Ascending(const void *a, const void *b)
{
    const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
    return (x > y) - (x < y);
}

// The kPercentile-th percentile, by the nearest rank, of the n rounds of v that pick names (a
// round may be named more than once); scratch holds n values.
static double Percentile(const double *v, const int *pick, int n, double *scratch)
{
    for (int i = 0; i < n; i++)
        scratch[i] = v[pick[i]];
    qsort(scratch, n, sizeof *scratch, Ascending);
    return scratch[(n - 1) * kPercentile / 100];
}

// A fixed sequence (xorshift), so that the same rounds always give the same reading.
static unsigned Random()
{
    static unsigned x = 2463534242u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// What a path gave one DLL: its ratio to the floor and the ratio's 90% interval, from the rounds
// drawn again at random (with the same rounds of the floor, as they were interleaved), and the
// interval's width relative to the ratio: the spread.
struct Reading {
    double ratio, low, high, spread;
};

static Reading Read(const double *library, const double *floor, int rounds, int *pick, double *scratch)
{
    Reading r;
    for (int i = 0; i < rounds; i++)
        pick[i] = i;
    r.ratio = Percentile(library, pick, rounds, scratch) / Percentile(floor, pick, rounds, scratch);
    double ratios[kDraws];
    for (int b = 0; b < kDraws; b++) {
        for (int i = 0; i < rounds; i++)
            pick[i] = static_cast<int>(Random() % static_cast<unsigned>(rounds));
        ratios[b] = Percentile(library, pick, rounds, scratch) / Percentile(floor, pick, rounds, scratch);
    }
    qsort(ratios, kDraws, sizeof *ratios, Ascending);
    r.low = ratios[kDraws * 5 / 100];
    r.high = ratios[kDraws * 95 / 100];
    r.spread = (r.high - r.low) / r.ratio;
    return r;
}

// A DLL's verdict so far, over the paths read: the worst of met, cannot judge, not met.
enum Verdict { kMet, kCannotJudge, kNotMet };
struct Goal {
    Verdict verdict;
    double widest;  // the widest spread among the paths it could not judge
};

// Adds a path's reading to a DLL's verdict: met where the whole interval is within the margin,
// not met where it is all beyond; one across the margin cannot tell.
static void Judge(Goal &goal, Reading r)
{
    if (r.low > kMargin) {
        goal.verdict = kNotMet;
    } else if (r.high > kMargin) {
        if (goal.verdict == kMet)
            goal.verdict = kCannotJudge;
        if (r.spread > goal.widest)
            goal.widest = r.spread;
    }
}

// Loads one build from its folder beside the benchmark (both have the same name) and resolves the
// exports it drives.
static bool Load(Dll &dll)
{
    HMODULE m = LoadBesideProgram(dll.path);
    return m && !Morvanec2DLLLoadExports(m, &dll.lib);
}

// Times every set-up on path p in interleaved rounds and prints its row: each set-up's time, then
// each DLL's ratio to the floor with its spread; adds the readings to the DLLs' goals.
static void MeasurePath(const Path &p, int rounds, int count, Goal *goals)
{
    const int setups = kFirstDll + dllCount;
    // ns[setup * rounds + round], room to sort one set-up's rounds, and the rounds drawn; freed at
    // the end.
    double *ns = static_cast<double *>(malloc(sizeof(double) * rounds * (setups + 1) + sizeof(int) * rounds));
    double *scratch = ns + setups * rounds;
    int *pick = reinterpret_cast<int *>(scratch + rounds);
    for (int d = 0; d < dllCount; d++)
        Run(kFirstDll + d, p, count);  // warm-up
    for (int r = 0; r < rounds; r++)
        for (int s = 0; s < setups; s++) {
            int setup = (s + r) % setups;  // rotate the order each round
            ns[setup * rounds + r] = Run(setup, p, count);
        }
    for (int i = 0; i < rounds; i++)
        pick[i] = i;
    printf("%-30s", p.name);
    for (int s = 0; s < setups; s++)
        printf(" %9.0f", Percentile(ns + s * rounds, pick, rounds, scratch));
    for (int d = 0; d < dllCount; d++) {
        const Reading r = Read(ns + (kFirstDll + d) * rounds, ns + kFloor * rounds, rounds, pick, scratch);
        printf("  %*.3f %5.1f%%", static_cast<int>(strlen(dlls[d].name) + 8), r.ratio, 100.0 * r.spread);
        Judge(goals[d], r);
    }
    printf("\n");
    free(ns);
}

// Loads the DLLs that are built, makes the window and lets each library's hook capture it before
// anything is timed; false, having said why, when there is nothing to measure.
static bool SetUp()
{
    for (Dll &dll : dlls)
        if (Load(dll))
            dlls[dllCount++] = dll;
        else
            fprintf(stderr, "%ls: not built beside the benchmark, left out\n", dll.path);
    if (dllCount == 0)
        return false;

    if (RegisterWindowClass("MorvanecBench", WindowProc, COLOR_WINDOW))
        window = CreateTopWindow("MorvanecBench", "bench", RECT{100, 100, 400, 300}, false);
    if (!window) {
        fprintf(stderr, "cannot create the window\n");
        return false;
    }
    for (int d = 0; d < dllCount; d++) {
        Dll &dll = dlls[d];
        dll.lib.enable(0, 0, 0, 0);
        PostMessageA(window, WM_APP, 0, 0);
        Run(kNoHook, paths[0], 1);
        dll.lib.disable(0, 0, 0, 0);
    }
    return true;
}

int main(int argc, char **argv)
{
    // Many short rounds: pairs of runs close in time share the machine's passing load.
    const int rounds = argc > 1 ? atoi(argv[1]) : 101;
    const int count = argc > 2 ? atoi(argv[2]) : 100;
    if (rounds < 1 || count < 1) {
        fprintf(stderr, "usage: morvanec_bench [rounds] [messages per round]\n");
        return 2;
    }
    if (!SetUp())
        return 2;

    printf("%d rounds of %d messages per set-up and path, interleaved. Each set-up's time: the %dth percentile\n"
           "of its rounds, in ns per message retrieved and dispatched (other work on the machine only adds time,\n"
           "so the fastest rounds are those it left alone); each DLL's ratio of those times to the floor's, and\n"
           "its spread: the width of the ratio's 90%% interval from the rounds drawn again %d times, against it\n\n",
           rounds, count, kPercentile, kDraws);
    printf("%-30s %9s %9s", "path", "no hook", "floor");
    for (int d = 0; d < dllCount; d++)
        printf(" %9s", dlls[d].name);
    for (int d = 0; d < dllCount; d++)
        printf("  %s / floor spread", dlls[d].name);
    printf("\n");
    Goal goals[kMaxDlls];
    for (int d = 0; d < dllCount; d++)
        goals[d] = Goal{kMet, 0.0};
    for (const Path &p : paths)
        MeasurePath(p, rounds, count, goals);
    printf("\ngoal: library / floor at most %.2f on every path:", kMargin);
    for (int d = 0; d < dllCount; d++) {
        printf("%s %s ", d ? "," : "", dlls[d].name);
        if (goals[d].verdict == kCannotJudge)
            printf("cannot judge: spread %.1f%%", 100.0 * goals[d].widest);
        else
            printf("%s", goals[d].verdict == kMet ? "met" : "not met");
    }
    printf("\n");
    return 0;
}
