// The cost of the library's hook per retrieved message, against a hook that does nothing but pass
// the message on (the floor for any WH_GETMESSAGE hook) and against no hook at all.
//
// Messages are posted first, then retrieved and dispatched under the clock; the three set-ups
// are interleaved round by round, so that the machine's noise falls on all of them alike.
//
//   morvanec_bench [rounds] [messages per round]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Morvanec2DLL.h"

static Morvanec2DLLProc dllEnable, dllDisable, dllHoldMouse, dllReleaseMouse;

static HWND window;
static HHOOK passHook;
static UINT baselineSendsFor;  // message on which the pass-through hook makes the library's two sends

// What the benchmark compares the library with: pass the message on, and where the library
// sends its keystroke pair, send the same pair, so that only the library's own work differs.
static LRESULT CALLBACK PassThrough(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && baselineSendsFor && reinterpret_cast<MSG *>(lParam)->message == baselineSendsFor) {
        SendMessageA(window, WM_KEYDOWN, 'A', 0x01000000);
        SendMessageA(window, WM_KEYUP, 'A', static_cast<LONG>(0xC1000001u));
    }
    return CallNextHookEx(passHook, code, wParam, lParam);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_MOUSEMOVE || m == WM_APP)
        return 0;
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

enum Setup { kNoHook, kPassThrough, kLibrary, kSetups };
static const char *const setupNames[kSetups] = {"no hook", "pass-through", "library"};

struct Path {
    const char *name;
    UINT message;
    bool hold;        // a hold is on (library) / the baseline mirrors its sends
    bool hotKeyDown;  // the hot key's state in the thread's keyboard state
    bool sends;       // the library sends a keystroke pair for this message
};
static const Path paths[] = {
    {"no hold, any message", WM_APP, false, false, false},
    {"hold, WM_MOUSEMOVE", WM_MOUSEMOVE, true, true, true},
    {"hold, WM_KEYUP, hot key up", WM_KEYUP, true, false, true},
    {"hold, WM_KEYUP, hot key down", WM_KEYUP, true, true, false},
};

static void SetHotKeyDown(bool down)
{
    BYTE keys[256] = {};
    keys['A'] = down ? 0x80 : 0;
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
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    QueryPerformanceCounter(&t1);
    return 1e9 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart) / count;
}

// Installs one set-up for one path, measures it, and takes it down again.
static double Run(Setup setup, const Path &path, int count)
{
    if (setup == kPassThrough) {
        baselineSendsFor = path.sends ? path.message : 0;
        passHook = SetWindowsHookExA(WH_GETMESSAGE, PassThrough, nullptr, GetCurrentThreadId());
    } else if (setup == kLibrary) {
        dllEnable(0, 0, 0, 0);
        if (path.hold)
            dllHoldMouse(0, 'a', 0, 0);
    }
    SetHotKeyDown(path.hotKeyDown);
    double ns = Measure(path, count);
    if (setup == kPassThrough) {
        UnhookWindowsHookEx(passHook);
    } else if (setup == kLibrary) {
        if (path.hold)
            dllReleaseMouse(0, 0, 0, 0);
        dllDisable(0, 0, 0, 0);
    }
    return ns;
}

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 15;
    const int count = argc > 2 ? atoi(argv[2]) : 500;

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\' && path[n - 1] != '/')
        n--;
    snprintf(path + n, sizeof path - n, "Morvanec2DLLx64.dll");
    HMODULE dll = LoadLibraryA(path);
    if (!dll) {
        fprintf(stderr, "cannot load %s\n", path);
        return 2;
    }
    dllEnable = reinterpret_cast<Morvanec2DLLProc>(reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "enable")));
    dllDisable = reinterpret_cast<Morvanec2DLLProc>(reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "disable")));
    dllHoldMouse = reinterpret_cast<Morvanec2DLLProc>(reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "holdMouse")));
    dllReleaseMouse =
        reinterpret_cast<Morvanec2DLLProc>(reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "releaseMouse")));

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MorvanecBench";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, wc.lpszClassName, "bench", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                             wc.hInstance, nullptr);
    // Let the library's hook capture this window before anything is timed.
    dllEnable(0, 0, 0, 0);
    PostMessageA(window, WM_APP, 0, 0);
    Run(kNoHook, paths[0], 1);
    dllDisable(0, 0, 0, 0);

    printf("%d rounds of %d messages per set-up and path; median ns per message retrieved and dispatched\n\n", rounds,
           count);
    printf("%-30s %10s %13s %10s %16s\n", "path", setupNames[0], setupNames[1], setupNames[2], "library / pass");
    bool met = true;
    for (const Path &p : paths) {
        std::vector<double> ns[kSetups];
        Run(kLibrary, p, count);  // warm-up
        for (int r = 0; r < rounds; r++)
            for (int s = 0; s < kSetups; s++) {
                Setup setup = static_cast<Setup>((s + r) % kSetups);  // rotate the order each round
                ns[setup].push_back(Run(setup, p, count));
            }
        double m[kSetups];
        for (int s = 0; s < kSetups; s++)
            m[s] = Median(ns[s]);
        double ratio = m[kLibrary] / m[kPassThrough];
        met &= ratio <= 1.02;
        printf("%-30s %10.0f %13.0f %10.0f %16.3f\n", p.name, m[kNoHook], m[kPassThrough], m[kLibrary], ratio);
    }
    printf("\ngoal: library / pass-through at most 1.02 on every path: %s\n", met ? "met" : "not met");

    // The library's own work on a key-up during a hold is one read of the keyboard state:
    // its cost, for reading the figures above.
    BYTE keys[256];
    std::vector<double> read;
    for (int r = 0; r < rounds; r++) {
        LARGE_INTEGER freq, t0, t1;
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < count; i++)
            GetKeyboardState(keys);
        QueryPerformanceCounter(&t1);
        read.push_back(1e9 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart) / count);
    }
    printf("one GetKeyboardState call: %.0f ns (median)\n", Median(read));
    return 0;
}
