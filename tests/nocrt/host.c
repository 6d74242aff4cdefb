/*
 * Sets up a library and recording windows for tests, feeds them messages and compares what arrives
 * with what was expected. SetUp and TearDown bracket a test and share their state through host;
 * TearDown also copes with a SetUp that stopped halfway. A row given to Post waits in the thread's
 * queue until Pump fetches it, which is when the message hooks see it, and is then dispatched to
 * RecorderProc, which logs it. CheckLog and CheckRows compare such logs with a list ended by a row
 * whose message is 0. Hooks, queue and key table belong to a thread, so these steps have to run on
 * the same one.
 */
#include "host.h"

#include <stdarg.h>

Host host;
/* A null slot is free. TearDown empties all four, so a test may leave its hooks in place. */
static HHOOK ownHooks[4];

/* The messages the windows log, with the names a failure prints them by: what the library sends,
   rewrites or watches, what it must leave alone, and the marker. */
static const struct {
    UINT message;
    const char *name;
} logged[] = {
    {WM_KEYDOWN, "WM_KEYDOWN"},   {WM_KEYUP, "WM_KEYUP"},         {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_CHAR, "WM_CHAR"},         {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {MARKER, "marker"},
};

/* Name of a logged message; null for one the windows do not log. */
static const char *LoggedName(UINT m)
{
    int i;
    for (i = 0; i < (int)(sizeof logged / sizeof logged[0]); i++)
        if (logged[i].message == m)
            return logged[i].name;
    return NULL;
}

/* The row is stored before onMessage runs, so the callback finds its own message already in the
   log. */
static LRESULT CALLBACK RecorderProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    TestWindow *w = (TestWindow *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (w && LoggedName(m)) {
        if (w->count < MAX_ROWS) {
            Row r = {m, wParam, lParam};
            w->log[w->count] = r;
        }
        /* Counts past MAX_ROWS although no row is stored there, so an overflow still shows up as a
           wrong count. Readers of the log must therefore not use count alone as their bound. */
        w->count++;
        if (w->onMessage)
            w->onMessage(w, m, wParam, lParam);
    }
    return DefWindowProcA(hwnd, m, wParam, lParam);
}

static const char recorderClass[] = "MorvanecNoCrtWindow";

BOOL CreateTestWindow(TestWindow *w, int x, int y, BOOL visible)
{
    WNDCLASSA wc;
    memset(w, 0, sizeof *w);
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = recorderClass;
    /* The class outlives the first window, so the second call finds it registered, and that is no
       failure. */
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return FALSE;
    w->hwnd = CreateWindowExA(0, recorderClass, "test", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), x, y,
                              400, 300, NULL, NULL, GetModuleHandleA(NULL), NULL);
    /* Messages sent during creation come before this pointer is set and so are not logged. The
       window keeps the address of w, which must stay valid until DestroyTestWindow. */
    SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, (LONG_PTR)w);
    return w->hwnd != NULL;
}

void DestroyTestWindow(TestWindow *w)
{
    if (w->hwnd) {
        /* Cut the link first: DestroyWindow sends messages, and they must not reach the log or
           onMessage. */
        SetWindowLongPtrA(w->hwnd, GWLP_USERDATA, 0);
        DestroyWindow(w->hwnd);
    }
    w->hwnd = NULL;
    w->onMessage = NULL;
}

void ClearLog(TestWindow *w)
{
    w->count = 0;
}

void Post(const TestWindow *w, const Row *row)
{
    /* Else it would reach the window and vanish from the log, and a check would see nothing. */
    if (!LoggedName(row->message))
        CheckTrue(FALSE, "message 0x%04x is posted but not logged", row->message);
    PostMessageA(w->hwnd, row->message, row->wParam, row->lParam);
}

void PostMove(const TestWindow *w, int x, int y)
{
    Row move = MOVE(x, y);
    Post(w, &move);
}

POINT ClientToScreenPt(const TestWindow *w, int x, int y)
{
    POINT p;
    p.x = x;
    p.y = y;
    ClientToScreen(w->hwnd, &p);
    return p;
}

/* Returns null when the four slots are taken or Windows refuses the hook; in the latter case the
   slot stays free. */
HHOOK AddThreadHook(HOOKPROC proc)
{
    int i;
    for (i = 0; i < 4; i++)
        if (!ownHooks[i])
            return ownHooks[i] = SetWindowsHookExA(WH_GETMESSAGE, proc, NULL, GetCurrentThreadId());
    return NULL;
}

void RemoveThreadHook(HHOOK hook)
{
    int i;
    for (i = 0; i < 4; i++)
        if (hook && ownHooks[i] == hook) {
            UnhookWindowsHookEx(hook);
            ownHooks[i] = NULL;
        }
}

/* There is no TranslateMessage here, so a WM_KEYDOWN does not gain a WM_CHAR from this loop. */
void Pump(void)
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

/* Pumps and asks done at least once, even with ms 0. A null done makes it run for the whole time. */
BOOL PumpUntil(BOOL (*done)(void), DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed;
        Pump();
        if (done && done())
            return TRUE;
        /* Unsigned subtraction stays right when the tick count wraps to 0 in between. */
        elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return FALSE;
        /* Sleeps at most 10 ms, so that a condition no message announces is still polled. With ms
           25 and 18 elapsed it waits 7. */
        MsgWaitForMultipleObjects(0, NULL, FALSE, ms - elapsed < 10 ? ms - elapsed : 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil(NULL, ms);
}

/* A thread still running when the wait gives up may call into the library after the tear-down
   has unloaded it, and would fault in whatever runs next: the program ends there, failed. */
BOOL RunThread(LPTHREAD_START_ROUTINE run, void *param)
{
    HANDLE thread = CreateThread(NULL, 0, run, param, 0, NULL);
    if (!CheckTrue(thread != NULL, "a second thread starts"))
        return FALSE;
    /* This thread does not pump while it waits, so the routine must not send a message to one of
       its windows: the send would block until the time runs out. */
    if (!CheckTrue(WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0, "a second thread runs to its end")) {
        Print("the second thread is still running after 10 s: the program ends here\n");
        ExitProcess(1);
    }
    CloseHandle(thread);
    return TRUE;
}

BOOL LoadLib(void)
{
    return !Morvanec2DLLLoad(&host.lib, &host.module);
}

void FreeLib(void)
{
    if (host.module)
        FreeLibrary(host.module);
    /* Nulling the module makes a second call harmless and tells TearDown that there is nothing to
       disable. */
    host.module = NULL;
    memset(&host.lib, 0, sizeof host.lib);
}

double Enable(void)
{
    return host.lib.enable(0, 0.0, 0, 0);
}

double Disable(void)
{
    return host.lib.disable(0, 0.0, 0, 0);
}

double Hold(double key)
{
    return host.lib.holdMouse(0, key, 0, 0);
}

double Release(void)
{
    return host.lib.releaseMouse(0, 0.0, 0, 0);
}

float HotKeyPressed(void)
{
    return host.lib.isHotKeyPressed(0, 0.0, 0, 0);
}

/* ShowCursor returns the new count, so going up one and down again reads it unchanged: from 0 to 1
   and back, returning 0. */
int CursorCount(void)
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

/* At most one loop does any work. From 2 to 0 the first ends at once and the second hides twice. */
void SetCursorCount(int count)
{
    int c;
    for (c = CursorCount(); c < count; c++)
        ShowCursor(TRUE);
    for (c = CursorCount(); c > count; c--)
        ShowCursor(FALSE);
}

POINT CursorPos(void)
{
    POINT p = {0, 0};
    GetCursorPos(&p);
    return p;
}

void SetKeyDown(BYTE vk, BOOL down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    /* Reading the whole table first keeps the other keys as they are. The high bit means down; the
       toggle bit of this key is cleared either way. */
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void ReleaseAllKeys(void)
{
    BYTE none[256];
    memset(none, 0, sizeof none);
    SetKeyboardState(none);
}

BOOL SetUp(void)
{
    ReleaseAllKeys();
    /* Read before the library loads, so that TearDown can restore a count the library has changed. */
    host.counterAtStart = CursorCount();
    if (!CheckTrue(LoadLib(), "Morvanec2DLLx64.dll loads from beside the program with its six exports"))
        return FALSE;
    if (!CheckTrue(CreateTestWindow(&host.a, 200, 150, FALSE) && CreateTestWindow(&host.b, 300, 250, FALSE),
                   "two windows are made"))
        return FALSE;
    Pump();
    return TRUE;
}

void TearDown(void)
{
    int i;
    /* Runs first, while the library, the hooks and the windows still exist for it to use. */
    if (host.cleanUp)
        host.cleanUp();
    host.cleanUp = NULL;
    for (i = 0; i < 4; i++)
        RemoveThreadHook(ownHooks[i]);
    /* Disabling has to come before FreeLib, which unloads the code and zeroes the function table
       this call goes through. */
    if (host.module)
        Disable();
    FreeLib();
    DestroyTestWindow(&host.a);
    DestroyTestWindow(&host.b);
    DestroyTestWindow(&host.shown);
    /* Empties the queue, so that leftover messages do not reach the next test. */
    Pump();
    ReleaseCapture();
    ReleaseAllKeys();
    SetCursorCount(host.counterAtStart);
    Context(NULL);
}

/* Sends one marker through the queue after enabling, then clears the log, so a test starts with a
   running library and no rows on window a. */
BOOL EnableOnA(void)
{
    Row marker = {MARKER, 0, 0};
    if (!CheckDouble(Enable(), 1.0, "enable"))
        return FALSE;
    Post(&host.a, &marker);
    Pump();
    ClearLog(&host.a);
    return TRUE;
}

BOOL HoldAt(int x, int y, double key)
{
    POINT p = ClientToScreenPt(&host.a, x, y);
    BOOL ok;
    SetCursorPos(p.x, p.y);
    /* Moving the cursor can itself cause mouse messages; they are taken out before the hold
       begins. */
    Pump();
    ok = CheckDouble(Hold(key), 0.0, "holdMouse at client (%d, %d)", x, y);
    ClearLog(&host.a);
    return ok;
}

int RowCount(const Row *rows)
{
    int n = 0;
    while (rows[n].message)
        n++;
    return n;
}

/* One row on a line, numbered, for a failure. */
static void PrintRows(const Row *rows, int count)
{
    int i;
    char number[16], w[24], l[24];
    for (i = 0; i < count && i < MAX_ROWS; i++) {
        const char *name = LoggedName(rows[i].message);
        wsprintfA(number, "0x%04x", rows[i].message);
        Print("       %2d: %-14s wParam %s lParam %s\n", i, name ? name : number, Hex64(w, rows[i].wParam),
              Hex64(l, (ULONG64)rows[i].lParam));
    }
    if (count > MAX_ROWS)
        Print("       ... %d rows in all\n", count);
    if (!count)
        Print("       (nothing)\n");
}

static BOOL SameRows(const Row *got, int count, const Row *want)
{
    int i, n = RowCount(want);
    /* Comparing counts first also rejects an overflowed log before its rows are read, provided
       want has no more than MAX_ROWS rows. An empty want matches an empty log. */
    if (count != n)
        return FALSE;
    for (i = 0; i < n; i++)
        if (got[i].message != want[i].message || got[i].wParam != want[i].wParam || got[i].lParam != want[i].lParam)
            return FALSE;
    return TRUE;
}

/* The first rows of a list on one line ("WM_KEYDOWN 41 1000000, ..."), for a failure that has
   one line only: the self-test's. wParam and lParam in hex, lParam in 16 digits when its high
   half is set, so that a key-up's sign extension shows. */
static const char *RowsText(char *buf, const Row *rows, int count)
{
    /* A row takes about 42 characters at most: 2 for the comma, 14 for the name, 8 and 16 for the
       values, 2 spaces. Eight rows and the closing count so fit the callers' 400 bytes; raise this
       only together with those buffers. */
    enum { SHOWN = 8 };
    int i;
    char number[16], l[24];
    buf[0] = 0;
    for (i = 0; i < count && i < SHOWN && i < MAX_ROWS; i++) {
        const char *name = LoggedName(rows[i].message);
        ULONG64 lParam = (ULONG64)rows[i].lParam;
        wsprintfA(number, "0x%04x", rows[i].message);
        if (lParam >> 32)
            Hex64(l, lParam);
        else
            wsprintfA(l, "%lx", (unsigned long)lParam);
        wsprintfA(buf + lstrlenA(buf), "%s%s %lx %s", i ? ", " : "", name ? name : number, (unsigned long)rows[i].wParam, l);
    }
    if (count > SHOWN)
        wsprintfA(buf + lstrlenA(buf), ", ... %d in all", count);
    if (!count)
        lstrcpyA(buf, "nothing");
    return buf;
}

/* CheckRows with the arguments of its description in a va_list. */
static BOOL CheckRowsV(const Row *got, int count, const Row *want, const char *what, va_list args)
{
    /* detail holds both lists at their fullest: 399 + 399 characters, 20 of fixed text and the
       ending null make 819. */
    char text[400], wanted[400], received[400], detail[820];
    BOOL ok = SameRows(got, count, want);
    wvsprintfA(text, what, args);
    wsprintfA(detail, "expected %s; received %s", RowsText(wanted, want, RowCount(want)), RowsText(received, got, count));
    /* The finished text goes in through "%s", so a percent sign in it is not read as a format
       again. */
    CheckDetail(ok, detail, "%s", text);
    if (!ok) {
        Print("     expected:\n");
        PrintRows(want, RowCount(want));
        Print("     received:\n");
        PrintRows(got, count);
    }
    return ok;
}

BOOL CheckRows(const Row *got, int count, const Row *want, const char *what, ...)
{
    va_list args;
    BOOL ok;
    va_start(args, what);
    ok = CheckRowsV(got, count, want, what, args);
    va_end(args);
    return ok;
}

BOOL CheckLog(const TestWindow *w, const Row *want, const char *what, ...)
{
    va_list args;
    BOOL ok;
    va_start(args, what);
    ok = CheckRowsV(w->log, w->count, want, what, args);
    va_end(args);
    return ok;
}

/* Posts one move and returns the virtual key of the keystroke that arrives ahead of it. The log
   must hold exactly three rows, key-down, key-up with the same wParam, then the move; anything
   else gives -1. The rows stay in the log afterwards. */
int KeystrokeKey(void)
{
    TestWindow *a = &host.a;
    ClearLog(a);
    PostMove(a, 0, 0);
    Pump();
    if (a->count != 3 || a->log[2].message != WM_MOUSEMOVE || a->log[0].message != WM_KEYDOWN ||
        a->log[0].lParam != SYNTH_DOWN || a->log[1].message != WM_KEYUP || a->log[1].lParam != SYNTH_UP ||
        a->log[1].wParam != a->log[0].wParam)
        return -1;
    return (int)a->log[0].wParam;
}
