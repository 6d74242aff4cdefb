/* The test program: runs the one behaviour its argument names, between SetUp and TearDown, and
   exits with 0 when every check held, 1 when one failed, 2 for a wrong argument. */
#include "behaviours.h"

/* A row a behaviour, and a CTest test each: CMakeLists.txt reads the names from these rows, so a
   row stays on one line, four spaces in. */
static const struct {
    const char *name;
    void (*run)(void);
    const char *what;
} behaviours[] = {
    {"exports", ExportTable, "the export table: six names at ordinals 1 to 6, by name and by ordinal"},
    {"calling_shape", CallingShape, "a double in, a double or a float back, ignored parameters ignored"},
    {"enable_disable", EnableDisable, "enable and disable, twice, and the hook on the enabling thread alone"},
    {"thread_ended", ThreadEnded, "enable after the hooked thread ended without disable"},
    {"capture", Capture, "the host window captured from the first message that carries one"},
    {"held_moves", HeldMoves, "moves frozen at the held point after one synthetic keystroke"},
    {"key_table", KeyTable, "every row of the key table"},
    {"out_of_range", OutOfRange, "fractions, and codes outside the table"},
    {"key_ups", KeyUps, "key-ups with the hot key down and up"},
    {"untouched", Untouched, "messages the library leaves alone"},
    {"reentry", Reentries, "the host acting inside the synthetic keystrokes"},
    {"cursor", CursorCounter, "the cursor's display counter and where releaseMouse puts it"},
    {"release_without_hold", ReleaseWithoutHold, "releaseMouse with no hold"},
    {"unload", UnloadWhileEnabled, "unloading the library while it is enabled"},
    {"real_input", RealInput, "a hold driven by real input through the X server"},
    {"stack_walk", StackWalk, "a stack walk through the library's frames, and unwind data"},
    {"image", ImageHeaders, "the loaded DLL's headers: machine, imports, protections, guard table"},
};
#define BEHAVIOURS ((int)(sizeof behaviours / sizeof behaviours[0]))

/* The last word of the command line (no quotes in a behaviour's name). */
static const char *LastArgument(void)
{
    const char *line = GetCommandLineA(), *last = line, *c;
    for (c = line; *c; c++)
        if (*c == ' ' && c[1] && c[1] != ' ')
            last = c + 1;
    return last == line ? "" : last;
}

/* The entry point: there is no C runtime to call main. */
void __cdecl HostMain(void)
{
    const char *name = LastArgument();
    int i;
    for (i = 0; i < BEHAVIOURS; i++)
        if (StrEqual(name, behaviours[i].name))
            break;
    if (i == BEHAVIOURS) {
        Print("usage: morvanec_nocrt_tests BEHAVIOUR, one of:\n");
        for (i = 0; i < BEHAVIOURS; i++)
            Print("  %-22s %s\n", behaviours[i].name, behaviours[i].what);
        ExitProcess(2);
    }
    Print("== %s: %s\n", behaviours[i].name, behaviours[i].what);
    if (SetUp())
        behaviours[i].run();
    TearDown();
    Print("== %s: %s (%d checks, %d failed)\n", behaviours[i].name, Failures() ? "FAILED" : "passed", Checks(),
          Failures());
    ExitProcess(Failures() ? 1 : 0);
}
