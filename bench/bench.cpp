// The cost of the library's hook per retrieved message, for each build of the DLL (bin/ and
// bin/msvc), against a floor and against no hook at all. The floor is a hook of the benchmark's
// own that makes every Win32 call the library's behaviour requires on that path and nothing more,
// so that library / floor is the library's own work.
//
// Messages are posted first, then retrieved and dispatched under the clock; the set-ups are
// interleaved round by round, so that the machine's noise falls on all of them alike.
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

// The median of n values, sorted in place.
static double Median(double *v, int n)
{
    qsort(v, n, sizeof *v, Ascending);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Loads one build from its folder beside the benchmark (both have the same name) and resolves the
// exports it drives.
static bool Load(Dll &dll)
{
    HMODULE m = LoadBesideProgram(dll.path);
    return m && !Morvanec2DLLLoadExports(m, &dll.lib);
}

// Times every set-up on path p in interleaved rounds and prints its row: the medians, then each
// DLL's median ratio to the floor; clears met[d] where a DLL misses the goal.
static void MeasurePath(const Path &p, int rounds, int count, bool *met)
{
    const int setups = kFirstDll + dllCount;
    // ns[setup * rounds + round], and a row for the ratios of one DLL; freed at the end.
    double *ns = static_cast<double *>(malloc(sizeof(double) * rounds * (setups + 1)));
    double *perRound = ns + setups * rounds;
    double ratios[kMaxDlls];
    for (int d = 0; d < dllCount; d++)
        Run(kFirstDll + d, p, count);  // warm-up
    for (int r = 0; r < rounds; r++)
        for (int s = 0; s < setups; s++) {
            int setup = (s + r) % setups;  // rotate the order each round
            ns[setup * rounds + r] = Run(setup, p, count);
        }
    // Each DLL's ratio, paired round by round, so that what slows the machine for a while cancels
    // out; taken before the medians below sort each set-up's times in place.
    for (int d = 0; d < dllCount; d++) {
        for (int r = 0; r < rounds; r++)
            perRound[r] = ns[(kFirstDll + d) * rounds + r] / ns[kFloor * rounds + r];
        ratios[d] = Median(perRound, rounds);
        met[d] = met[d] && ratios[d] <= kMargin;
    }
    double m[kFirstDll + kMaxDlls];
    for (int s = 0; s < setups; s++)
        m[s] = Median(ns + s * rounds, rounds);
    printf("%-30s %9.0f %9.0f", p.name, m[kNoHook], m[kFloor]);
    for (int d = 0; d < dllCount; d++)
        printf(" %9.0f", m[kFirstDll + d]);
    for (int d = 0; d < dllCount; d++)
        printf("  %*.3f", static_cast<int>(strlen(dlls[d].name) + 8), ratios[d]);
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

    printf("%d rounds of %d messages per set-up and path; median ns per message retrieved and dispatched,\n"
           "and the median of the rounds' library / floor\n\n",
           rounds, count);
    printf("%-30s %9s %9s", "path", "no hook", "floor");
    for (int d = 0; d < dllCount; d++)
        printf(" %9s", dlls[d].name);
    for (int d = 0; d < dllCount; d++)
        printf("  %s / floor", dlls[d].name);
    printf("\n");
    bool met[kMaxDlls];
    for (int d = 0; d < dllCount; d++)
        met[d] = true;
    for (const Path &p : paths)
        MeasurePath(p, rounds, count, met);
    printf("\ngoal: library / floor at most %.2f on every path:", kMargin);
    for (int d = 0; d < dllCount; d++)
        printf("%s %s %s", d ? "," : "", dlls[d].name, met[d] ? "met" : "not met");
    printf("\n");
    return 0;
}
