/* The self-test, for a user's Windows: every behaviour of tests/nocrt/ that needs no real input,
   each between SetUp and TearDown, in one process, against the Morvanec2DLLx64.dll beside the
   program. Quiet: a line for each check that failed, headed by its behaviour's name, and a last
   line "N passed, M failed" (checks); exit code 0 when none failed, else 1. The first line says
   what it checked, where. With -v, every check's line as the test program prints them. */
#include "behaviours.h"
#include "image.h"

static const char *running = "selftest";

static void Summary(int failed)
{
    Quiet(NULL);
    Print("%d passed, %d failed\n", Checks() - Failures(), failed);
}

/* A fault in a behaviour (a call into a library that is gone, say) would end the program with no
   word of which: it is said, counted as a failure, and the run ends there. */
static LONG WINAPI Fault(EXCEPTION_POINTERS *e)
{
    char at[24];
    Quiet(NULL);
    Print("FAIL %s: the program faulted: exception 0x%08lx at %s\n", running,
          (unsigned long)e->ExceptionRecord->ExceptionCode, Hex64(at, (ULONG64)(ULONG_PTR)e->ExceptionRecord->ExceptionAddress));
    Summary(Failures() + 1);
    ExitProcess(1);
    return EXCEPTION_EXECUTE_HANDLER;
}

static const char *MachineName(USHORT machine)
{
    switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
        return "x64";
    case IMAGE_FILE_MACHINE_ARM64:
        return "ARM64";
    case IMAGE_FILE_MACHINE_I386:
        return "x86";
    default:
        return "unknown";
    }
}

/* "Windows 10.0.22631 ARM64 (x64 program)", or with "Wine 8.0" after it: the version from
   RtlGetVersion, which no manifest or compatibility mode bends; the machine from
   IsWow64Process2 (Windows 10 1709 on), which knows an x64 program emulated on ARM64. Both by
   GetProcAddress, so that the program imports from KERNEL32 and USER32 alone. */
static void WindowsVersion(char *text)
{
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW *);
    typedef BOOL(WINAPI * IsWow64Process2Fn)(HANDLE, USHORT *, USHORT *);
    typedef const char *(__cdecl * WineVersionFn)(void);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    RtlGetVersionFn getVersion = (RtlGetVersionFn)(void (*)(void))GetProcAddress(ntdll, "RtlGetVersion");
    WineVersionFn wine = (WineVersionFn)(void (*)(void))GetProcAddress(ntdll, "wine_get_version");
    IsWow64Process2Fn wow64 =
        (IsWow64Process2Fn)(void (*)(void))GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process2");
    const USHORT own = NtHeaders(GetModuleHandleA(NULL))->FileHeader.Machine;
    USHORT process = 0, native = own;
    OSVERSIONINFOW v;
    memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (!getVersion || getVersion(&v) != 0)
        v.dwMajorVersion = v.dwMinorVersion = v.dwBuildNumber = 0;
    if (wow64 && !wow64(GetCurrentProcess(), &process, &native))
        native = own;
    wsprintfA(text, "Windows %lu.%lu.%lu %s", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, MachineName(native));
    if (native != own)
        wsprintfA(text + lstrlenA(text), " (%s program)", MachineName(own));
    if (wine)
        wsprintfA(text + lstrlenA(text), ", Wine %s", wine());
}

/* NOTE: Windows scales a program that declares no DPI awareness on a display above 100%, and a
   cursor position set and read back may come back a pixel off. HACK: per-monitor aware (Windows
   10 1703 on), else system aware: the checks compare exact points. */
static void DpiAware(void)
{
    typedef BOOL(WINAPI * SetContextFn)(HANDLE);
    SetContextFn set =
        (SetContextFn)(void (*)(void))GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext");
    /* DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, by value for older headers. */
    if (!set || !set((HANDLE)(LONG_PTR)-4))
        SetProcessDPIAware();
}

void __cdecl SelfTestMain(void)
{
    const BOOL verbose = StrEqual(LastArgument(), "-v");
    char dll[MAX_PATH + 32], windows[160];
    const char *const *left;
    int i, j, leftCount;
    char *name = dll;

    SetUnhandledExceptionFilter(Fault);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    DpiAware();
    GetModuleFileNameA(NULL, dll, MAX_PATH);
    for (i = 0; dll[i]; i++)
        if (dll[i] == '\\' || dll[i] == '/')
            name = dll + i + 1;
    lstrcpyA(name, "Morvanec2DLLx64.dll");
    WindowsVersion(windows);
    Print("Morvanec2DLLx64 self-test %s (%s) of %s on %s\n", MORVANEC_VERSION,
          MachineName(NtHeaders(GetModuleHandleA(NULL))->FileHeader.Machine), dll, windows);

    /* The program's own records: what it leaves out is a row of the table. */
    Quiet(verbose ? NULL : running);
    left = TestMachineOnly(&leftCount);
    for (j = 0; j < leftCount; j++) {
        for (i = 0; i < behaviourCount && !StrEqual(behaviours[i].name, left[j]); i++)
            ;
        CheckTrue(i < behaviourCount, "%s, left out, is a behaviour", left[j]);
    }
    /* A DLL that does not load would fail every behaviour alike: said once. */
    {
        Morvanec2DLLExports exports;
        HMODULE module = NULL;
        const char *missing = Morvanec2DLLLoad(&exports, &module);
        DWORD error = GetLastError();
        running = "load";
        Quiet(verbose ? NULL : running);
        char detail[160];
        wsprintfA(detail, "%s is missing, error %lu (126: no DLL beside the program; 193: a DLL for another architecture)",
                  missing ? missing : "nothing", (unsigned long)error);
        if (!CheckDetail(missing == NULL, detail, "Morvanec2DLLx64.dll loads from beside the program with its six exports")) {
            Summary(Failures());
            ExitProcess(1);
        }
        FreeLibrary(module);
    }

    for (i = 0; i < behaviourCount; i++) {
        if (NeedsTestMachine(behaviours[i].name))
            continue;
        running = behaviours[i].name;
        Quiet(verbose ? NULL : running);
        Print("== %s: %s\n", behaviours[i].name, behaviours[i].what);
        if (SetUp())
            behaviours[i].run();
        TearDown();
    }
    Summary(Failures());
    ExitProcess(Failures() ? 1 : 0);
}
