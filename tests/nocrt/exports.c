/* What a host binds to: the export table, by name and by ordinal, and the calling shape (a double
   in, a double or a float back, whatever the parameters that are ignored hold). */
#include "behaviours.h"
#include "image.h"

/* As src/Morvanec2DLLx64.def lists them. Hosts may bind by ordinal, so these never change. */
static const struct {
    const char *name;
    WORD ordinal;
} exported[] = {
    {"disable", 1}, {"enable", 2}, {"holdMouse", 3}, {"init", 4}, {"isHotKeyPressed", 5}, {"releaseMouse", 6},
};

void ExportTable(void)
{
    HMODULE m = host.module;
    const IMAGE_DATA_DIRECTORY *dir = Directory(m, IMAGE_DIRECTORY_ENTRY_EXPORT);
    const IMAGE_EXPORT_DIRECTORY *exp;
    const DWORD *nameRvas;
    const WORD *nameOrdinals;
    DWORD i;
    int j;

    if (!CheckTrue(dir->VirtualAddress != 0, "the DLL has an export directory"))
        return;
    exp = AtRva(m, dir->VirtualAddress);
    CheckString(AtRva(m, exp->Name), "Morvanec2DLLx64.dll", "the export directory's DLL name");
    CheckInt(exp->Base, 1, "ordinal base");
    if (!CheckInt(exp->NumberOfFunctions, 6, "functions exported") || !CheckInt(exp->NumberOfNames, 6, "names exported"))
        return;
    /* The name table in its own order: sorted, which the loader's search relies on. */
    nameRvas = AtRva(m, exp->AddressOfNames);
    nameOrdinals = AtRva(m, exp->AddressOfNameOrdinals);
    for (i = 0; i < exp->NumberOfNames; i++) {
        CheckString(AtRva(m, nameRvas[i]), exported[i].name, "name %lu of the name table", (unsigned long)i);
        CheckInt(nameOrdinals[i] + exp->Base, exported[i].ordinal, "ordinal of %s", exported[i].name);
    }
    for (j = 0; j < 6; j++) {
        FARPROC byName = GetProcAddress(m, exported[j].name);
        FARPROC byOrdinal = GetProcAddress(m, MAKEINTRESOURCEA(exported[j].ordinal));
        CheckTrue(byName && byName == byOrdinal, "%s resolves by name and by ordinal %u to the same address",
                  exported[j].name, exported[j].ordinal);
    }
    CheckTrue(!GetProcAddress(m, MAKEINTRESOURCEA(7)) && !GetProcAddress(m, MAKEINTRESOURCEA(0)),
              "no ordinal 0 or 7");
}

/* The parameters every export ignores, as junk a host might pass: a window handle among them, the
   host window's, which a library that took its first parameter for a window would act on. */
static const struct {
    intptr_t first;
    BOOL hostWindowFirst; /* the first is the host window's handle, known at run time */
    double second;
    intptr_t third, fourth;
    const char *name;
} junk[] = {
    {0, FALSE, 0.0, 0, 0, "zeros"},
    {-1, FALSE, 97.0, INTPTR_MAX, INTPTR_MIN, "-1, 97.0, INTPTR_MAX, INTPTR_MIN"},
    {0x7FFE0000, FALSE, -1e308, 0x1234, 42, "0x7FFE0000, -1e308, 0x1234, 42"},
    {-2, FALSE, __builtin_nan(""), 1, -1, "-2, NaN, 1, -1"},
    {0, TRUE, __builtin_nan(""), 1, -1, "the host window, NaN, 1, -1"},
};

/* The hot-key flag back to 0, as a host's hold ends: a key-up that finds the hot key up. */
static void HotKeyLetGo(double key, BYTE vk, BYTE scan)
{
    Row up = REAL_KEYUP(vk, scan);
    Hold(key);
    Post(&host.a, &up);
    Pump();
    Release();
}

void CallingShape(void)
{
    HMODULE m = host.module;
    Morvanec2DLLProc byOrdinal[7];
    Morvanec2DLLFloatProc pressedByOrdinal;
    int i;

    /* Resolved by ordinal, called through the header's pointer types: the same results. */
    for (i = 1; i <= 6; i++)
        byOrdinal[i] = (Morvanec2DLLProc)(void (*)(void))GetProcAddress(m, MAKEINTRESOURCEA(i));
    pressedByOrdinal = (Morvanec2DLLFloatProc)(void (*)(void))GetProcAddress(m, MAKEINTRESOURCEA(5));
    CheckDouble(byOrdinal[4](0, 0.0, 0, 0), 0.0, "init (ordinal 4) returns the double 0.0");
    CheckFloat(pressedByOrdinal(0, 0.0, 0, 0), 0.0f, "isHotKeyPressed (ordinal 5) before any hold returns the float 0.0");
    CheckDouble(byOrdinal[2](0, 0.0, 0, 0), 1.0, "enable (ordinal 2) returns the double 1.0");
    {
        Row marker = {MARKER, 0, 0};
        Post(&host.a, &marker);
        Pump();
    }
    SetCursorPos(500, 400);
    /* The key code is the double, the second parameter: in the first floating-point register, while
       the integers around it take the first integer ones. */
    CheckDouble(byOrdinal[3](1, 'x', 2, 3), 0.0, "holdMouse (ordinal 3) returns the double 0.0");
    CheckFloat(pressedByOrdinal(0, 0.0, 0, 0), 1.0f, "isHotKeyPressed (ordinal 5) during the hold returns the float 1.0");
    CheckInt(KeystrokeKey(), 'X', "holdMouse(1, 'x', 2, 3): the keystroke's virtual key");
    CheckDouble(byOrdinal[6](0, 0.0, 0, 0), 0.0, "releaseMouse (ordinal 6) returns the double 0.0");
    CheckDouble(byOrdinal[1](0, 0.0, 0, 0), 0.0, "disable (ordinal 1) returns the double 0.0");

    /* By name, with junk in every ignored parameter, from the flag at 0. */
    CheckDouble(Enable(), 1.0, "enable");
    HotKeyLetGo('x', 'X', 0x2D);
    for (i = 0; i < (int)(sizeof junk / sizeof junk[0]); i++) {
        Morvanec2DLLExports *lib = &host.lib;
        intptr_t p1 = junk[i].hostWindowFirst ? (intptr_t)host.a.hwnd : junk[i].first, p3 = junk[i].third,
                 p4 = junk[i].fourth;
        double p2 = junk[i].second;
        Context("junk %s", junk[i].name);
        CheckDouble(lib->init(p1, p2, p3, p4), 0.0, "init");
        CheckDouble(lib->enable(p1, p2, p3, p4), 1.0, "enable");
        CheckFloat(lib->isHotKeyPressed(p1, p2, p3, p4), 0.0f, "isHotKeyPressed before the hold");
        SetCursorPos(500, 400);
        /* Only the second parameter of holdMouse counts. */
        CheckDouble(lib->holdMouse(p1, 'c', p3, p4), 0.0, "holdMouse");
        CheckInt(KeystrokeKey(), 'C', "holdMouse with key 'c': the keystroke's virtual key");
        CheckFloat(lib->isHotKeyPressed(p1, p2, p3, p4), 1.0f, "isHotKeyPressed during the hold");
        CheckDouble(lib->releaseMouse(p1, p2, p3, p4), 0.0, "releaseMouse");
        CheckInt(CursorCount(), host.counterAtStart, "display counter after holdMouse and releaseMouse");
        /* The flag back to 0 for the next round. */
        HotKeyLetGo('c', 'C', 0x2E);
        CheckFloat(lib->isHotKeyPressed(p1, p2, p3, p4), 0.0f, "isHotKeyPressed after the hot key's key-up");
        CheckDouble(lib->disable(p1, p2, p3, p4), 0.0, "disable");
        CheckDouble(Enable(), 1.0, "enable again");
    }
    Context(NULL);
}
