/* Unloading the library while it is enabled, and a hold driven end to end by real input. */
#include "behaviours.h"

/* NOTE: Wine copes with a thread hook left installed in a DLL that was unloaded, where Windows
   would call into unmapped code: no crash shows the fault here. HACK: a hook of our own,
   installed before the library's, so it runs after it in the chain: it sees a message only if
   the library's hook, when there is one, passed it on. */
static int watched;
static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && ((MSG *)lParam)->message == MARKER)
        watched++;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

void UnloadWhileEnabled(void)
{
    TestWindow *a = &host.a;
    Row marker = {MARKER, 0, 0};
    if (!CheckTrue(AddThreadHook(Watch) != NULL, "a watching hook of our own is installed"))
        return;
    if (!CheckDouble(Enable(), 1.0, "enable"))
        return;
    ClearLog(a);
    Post(a, &marker);
    Pump();
    CheckInt(watched, 1, "markers the watching hook saw with the library enabled");

    FreeLib();
    CheckTrue(GetModuleHandleW(L"Morvanec2DLLx64.dll") == NULL, "the library is no longer mapped");
    /* Were the library's hook still installed, the call into the unmapped procedure would fault
       and the message would not be passed on to the watching hook. */
    Post(a, &marker);
    Post(a, &marker);
    Pump();
    CheckInt(watched, 3, "markers the watching hook saw after the unload");
    CheckInt(a->count, 3, "markers the window received");

    /* Loaded again, it starts from zero and can hook again. */
    if (!CheckTrue(LoadLib(), "the library loads again"))
        return;
    CheckFloat(HotKeyPressed(), 0.0f, "isHotKeyPressed of the library loaded again");
    CheckDouble(Enable(), 1.0, "enable of the library loaded again");
    Post(a, &marker);
    Pump();
    CheckInt(watched, 4, "markers the watching hook saw with the library loaded again");
    Disable();
}

/* Real input goes through the X server, by the Linux xdotool, under Wine.
   NOTE: Wine 10's X driver keeps its key state in line with the X server's, which never hears of
   a key pressed with SendInput: on the next pointer event the thread retrieves a key-up that
   nobody sent. HACK: xdotool, whose input the X server sees as a real keyboard's and mouse's. */
static const char xdotool[] = "Z:\\usr\\bin\\xdotool";
static const char shell[] = "Z:\\bin\\sh";

/* Runs xdotool with the arguments of a format and waits for it to end (20 s at most: each program
   starts under emulation); false if it could not be started or did not end.
   NOTE: Wine hands back no process handle for a Linux program, so nothing says when it ends, and
   two runs started one after the other can reach the X server in either order: a key let go of
   before it is pressed stays down. HACK: xdotool runs under sh, which deletes a file of ours when
   xdotool has ended; this waits until the file is gone. Z:\ is the Linux root under Wine. */
static BOOL RunXdotool(const char *format, ...)
{
    char args[160], mark[MAX_PATH], line[MAX_PATH + 200];
    const char *name;
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    DWORD start;
    va_list list;
    va_start(list, format);
    wvsprintfA(args, format, list);
    va_end(list);
    if (!GetTempFileNameA("Z:\\tmp", "mxd", 0, mark))
        return FALSE;
    for (name = mark + lstrlenA(mark); name > mark && name[-1] != '\\'; name--)
        ;
    wsprintfA(line, "sh -c \"xdotool %s; rm -f /tmp/%s\"", args, name);
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    memset(&pi, 0, sizeof pi);
    if (!CreateProcessA(shell, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        DeleteFileA(mark);
        return FALSE;
    }
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    start = GetTickCount();
    while (GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > 20000) {
            DeleteFileA(mark);
            return FALSE;
        }
        Sleep(1);
    }
    return TRUE;
}

static POINT target;
static BOOL CursorAtTarget(void)
{
    POINT p = CursorPos();
    return p.x == target.x && p.y == target.y;
}

/* Moves the pointer there by real input and pumps until the cursor is there (20 s at most: each
   xdotool may start under emulation). */
static BOOL MovePointerTo(POINT screen)
{
    target = screen;
    return RunXdotool("mousemove %ld %ld", screen.x, screen.y) && PumpUntil(CursorAtTarget, 20000);
}

static BOOL keyDown;
/* Lets go of the key if a behaviour stopped half-way: a key left down would auto-repeat into
   whatever runs next on the display. */
static void LetGoOfTheKey(void)
{
    if (keyDown)
        RunXdotool("keyup a");
    keyDown = FALSE;
}

/* NOTE: a key held down repeats (Xvfb has auto-repeat on): real key-downs with the previous-state
   bit set. HACK: the checks leave out those of A, as their number is timing alone. */
static BOOL IsAutoRepeatOfA(const Row *r)
{
    return r->message == WM_KEYDOWN && r->wParam == 'A' && r->lParam != SYNTH_DOWN && (r->lParam & 0x40000000);
}

/* The window's log without A's auto-repeats, into rows; their number. */
static int WithoutAutoRepeat(const TestWindow *w, Row *rows)
{
    int i, n = 0;
    for (i = 0; i < w->count && i < MAX_ROWS; i++)
        if (!IsAutoRepeatOfA(&w->log[i]))
            rows[n++] = w->log[i];
    return n;
}

static int holds;
/* The host starts the hold when the real key goes down, not again on its auto-repeats. */
static void HoldOnRealKeyDown(TestWindow *w, UINT m, WPARAM wParam, LPARAM lParam)
{
    (void)w;
    if (m == WM_KEYDOWN && wParam == 'A' && lParam != SYNTH_DOWN && !(lParam & 0x40000000)) {
        holds++;
        Hold('a');
    }
}

static BOOL HoldStarted(void)
{
    return holds > 0;
}

static BOOL HotKeyUp(void)
{
    return HotKeyPressed() == 0.0f;
}

void RealInput(void)
{
    TestWindow *w = &host.shown;
    static Row seen[MAX_ROWS];
    const POINT heldClient = {150, 100};
    POINT held, targets[3], p;
    int i, n, moves = 0;
    const Row stroke[] = {KEYSTROKE('A'), {0}};

    if (!CheckTrue(GetFileAttributesA(xdotool) != INVALID_FILE_ATTRIBUTES, "%s is there", xdotool))
        return;
    if (!CheckTrue(CreateTestWindow(w, 200, 150, TRUE), "a visible window is made"))
        return;
    SetForegroundWindow(w->hwnd);
    SetFocus(w->hwnd);
    held = ClientToScreenPt(w, heldClient.x, heldClient.y);
    if (!CheckTrue(MovePointerTo(held), "real input moves the pointer to the window"))
        return;
    PumpFor(200);
    if (!CheckTrue(GetForegroundWindow() == w->hwnd, "the window is in the foreground"))
        return;
    if (!CheckDouble(Enable(), 1.0, "enable"))
        return;

    w->onMessage = HoldOnRealKeyDown;
    host.cleanUp = LetGoOfTheKey;
    keyDown = RunXdotool("keydown a");
    if (!CheckTrue(keyDown, "xdotool presses A") ||
        !CheckTrue(PumpUntil(HoldStarted, 20000), "the real key-down arrives and the host holds"))
        return;
    PumpFor(100);
    CheckInt(holds, 1, "holds started");
    CheckInt(CursorCount(), host.counterAtStart - 1, "display counter during the hold");
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed during the hold");

    /* Real moves during the hold, pumped one by one: each retrieved move reports the held point,
       after one synthetic keystroke. The pointer itself is not held, only what the host sees.
       NOTE: moves that reach the queue before the thread retrieves them are merged into one
       (Windows documents it; Wine 10 does it, Wine 8 does not). HACK: a pump after each move,
       and the checks count retrieved moves, not moves made. */
    ClearLog(w);
    targets[0] = ClientToScreenPt(w, 300, 40);
    targets[1] = ClientToScreenPt(w, 20, 200);
    targets[2] = ClientToScreenPt(w, 250, 250);
    for (i = 0; i < 3; i++) {
        if (!CheckTrue(MovePointerTo(targets[i]), "real input moves the pointer to (%ld, %ld)", targets[i].x, targets[i].y))
            return;
        PumpFor(100);
    }
    n = WithoutAutoRepeat(w, seen);
    for (i = 0; i < n; i++) {
        if (seen[i].message != WM_MOUSEMOVE)
            continue;
        moves++;
        CheckHex((ULONG_PTR)seen[i].lParam, (ULONG_PTR)PACKED(heldClient.x, heldClient.y), "lParam of move %d", i);
        if (CheckTrue(i >= 2, "move %d comes after a pair", i))
            CheckRows(&seen[i - 2], 2, stroke, "the two messages before move %d", i);
    }
    CheckTrue(moves >= 1, "moves retrieved: %d", moves);
    CheckInt(n, 3 * moves, "messages received: the moves and their keystrokes alone (auto-repeats aside)");
    CheckInt(holds, 1, "holds started: no auto-repeat taken for a new press");
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed while A is down");

    /* Letting go of the hot key: noticed on the key-up, with one more keystroke before it. */
    ClearLog(w);
    keyDown = !RunXdotool("keyup a");
    if (!CheckTrue(!keyDown, "xdotool lets go of A") ||
        !CheckTrue(PumpUntil(HotKeyUp, 20000), "the real key-up arrives and isHotKeyPressed reads 0"))
        return;
    PumpFor(100);
    n = WithoutAutoRepeat(w, seen);
    if (CheckInt(n, 3, "messages received for the key-up (auto-repeats aside)")) {
        CheckRows(seen, 2, stroke, "the pair before the key-up");
        CheckTrue(seen[2].message == WM_KEYUP && seen[2].wParam == 'A' && seen[2].lParam != SYNTH_UP,
                  "then the real key-up of A");
    }
    w->onMessage = NULL;
    Release();
    p = CursorPos();
    CheckTrue(p.x == held.x && p.y == held.y, "releaseMouse puts the cursor at the held point (%ld, %ld): it is at (%ld, %ld)",
              held.x, held.y, p.x, p.y);
    CheckInt(CursorCount(), host.counterAtStart, "display counter after the release");
}
