/* The test program: runs the one behaviour its argument names, between SetUp and TearDown, and
   exits with 0 when every check held, 1 when one failed, 2 for a wrong argument. With --all it
   runs every behaviour in one process, each between SetUp and TearDown, quietly: a line for each
   check that failed, headed by its behaviour's name, a line for each behaviour, and a last line
   that names those that failed. */
#include "behaviours.h"

/* A row a behaviour, and a CTest test each: CMakeLists.txt reads the names from these rows, so a
   row stays on one line, four spaces in. The self-test (selftest/) runs them too. */
const Behaviour behaviours[] = {
    {"exports", ExportTable, "the export table: six names at ordinals 1 to 6, by name and by ordinal"},
    {"calling_shape", CallingShape, "a double in, a double or a float back, ignored parameters ignored"},
    {"enable_disable", EnableDisable, "enable and disable, twice, and the hook on the enabling thread alone"},
    {"thread_ended", ThreadEnded, "enable after the hooked thread ended without disable"},
    {"capture", Capture, "the host window captured from the first message that carries one, until the library is loaded again"},
    {"held_moves", HeldMoves, "moves frozen at the held point after one synthetic keystroke"},
    {"key_table", KeyTable, "every row of the key table"},
    {"out_of_range", OutOfRange, "fractions, and codes outside the table"},
    {"key_ups", KeyUps, "key-ups with the hot key down and up"},
    {"untouched", Untouched, "messages the library leaves alone"},
    {"unicode_chars", UnicodeChars, "a Unicode window's WM_CHAR outside the ANSI code pages, retrieved by GetMessageW"},
    {"reentry", Reentries, "the host acting inside the synthetic keystrokes"},
    {"cursor", CursorCounter, "the cursor's display counter, where releaseMouse puts it, the hot-key flag it leaves"},
    {"release_without_hold", ReleaseWithoutHold, "releaseMouse with no hold"},
    {"unload", UnloadWhileEnabled, "unloading the library while it is enabled"},
    {"real_input", RealInput, "a hold driven by real input through the X server"},
    {"stack_walk", StackWalk, "a stack walk through the library's frames, and unwind data"},
    {"image", ImageHeaders, "the loaded DLL's headers: machine, imports, protections, guard table, version resource"},
};
#define BEHAVIOURS ((int)(sizeof behaviours / sizeof behaviours[0]))
const int behaviourCount = BEHAVIOURS;

/* The behaviours that need this machine itself: real input through its X server, by its
   xdotool. The self-test, which runs on a user's Windows, leaves them out. */
static const char *const testMachineOnly[] = {"real_input"};

BOOL NeedsTestMachine(const char *name)
{
    int i;
    for (i = 0; i < (int)(sizeof testMachineOnly / sizeof testMachineOnly[0]); i++)
        if (StrEqual(name, testMachineOnly[i]))
            return TRUE;
    return FALSE;
}

const char *const *TestMachineOnly(int *count)
{
    *count = (int)(sizeof testMachineOnly / sizeof testMachineOnly[0]);
    return testMachineOnly;
}

/* The last word of the command line (no quotes in a behaviour's name). */
const char *LastArgument(void)
{
    const char *line = GetCommandLineA(), *last = line, *c;
    for (c = line; *c; c++)
        if (*c == ' ' && c[1] && c[1] != ' ')
            last = c + 1;
    return last == line ? "" : last;
}

static const char *running;

/* A fault in a behaviour (a call into a library that is gone, say) would end the program with no
   word of which: it is said, and the run ends there. */
static LONG WINAPI Fault(EXCEPTION_POINTERS *e)
{
    char at[24];
    Quiet(NULL);
    Print("FAIL %s: the program faulted: exception 0x%08lx at %s\n", running,
          (unsigned long)e->ExceptionRecord->ExceptionCode, Hex64(at, (ULONG64)(ULONG_PTR)e->ExceptionRecord->ExceptionAddress));
    ExitProcess(1);
    return EXCEPTION_EXECUTE_HANDLER;
}

/* Every behaviour in this process, in the table's order. */
static void RunAll(void)
{
    char failed[BEHAVIOURS * 24];
    int i, failedCount = 0;
    failed[0] = 0;
    SetUnhandledExceptionFilter(Fault);
    for (i = 0; i < BEHAVIOURS; i++) {
        const int checksBefore = Checks(), failuresBefore = Failures();
        int checks, failures;
        running = behaviours[i].name;
        Quiet(running);
        if (SetUp())
            behaviours[i].run();
        TearDown();
        checks = Checks() - checksBefore;
        failures = Failures() - failuresBefore;
        Quiet(NULL);
        if (failures) {
            wsprintfA(failed + lstrlenA(failed), " %s", behaviours[i].name);
            failedCount++;
            Print("== %s: FAILED (%d checks, %d failed)\n", behaviours[i].name, checks, failures);
        } else {
            Print("== %s: passed (%d checks)\n", behaviours[i].name, checks);
        }
    }
    Print("%d behaviours: %d passed, %d failed%s%s\n", BEHAVIOURS, BEHAVIOURS - failedCount, failedCount,
          failedCount ? ":" : "", failed);
    ExitProcess(failedCount ? 1 : 0);
}

/* The entry point: there is no C runtime to call main. */
void __cdecl HostMain(void)
{
    const char *name = LastArgument();
    int i;
    if (StrEqual(name, "--all"))
        RunAll();
    for (i = 0; i < BEHAVIOURS; i++)
        if (StrEqual(name, behaviours[i].name))
            break;
    if (i == BEHAVIOURS) {
        Print("usage: morvanec_nocrt_tests BEHAVIOUR | --all; the behaviours:\n");
        for (i = 0; i < BEHAVIOURS; i++)
            Print("  %-22s %s\n", behaviours[i].name, behaviours[i].what);
        ExitProcess(2);
    }
    running = behaviours[i].name;
    SetUnhandledExceptionFilter(Fault);
    Print("== %s: %s\n", behaviours[i].name, behaviours[i].what);
    if (SetUp())
        behaviours[i].run();
    TearDown();
    Print("== %s: %s (%d checks, %d failed)\n", behaviours[i].name, Failures() ? "FAILED" : "passed", Checks(),
          Failures());
    ExitProcess(Failures() ? 1 : 0);
}
