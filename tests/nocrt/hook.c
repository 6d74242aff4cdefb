/* The hook: installed once on the enabling thread and removed, the host window captured, mouse
   moves frozen at the held point after one synthetic keystroke, key-ups following the hot key,
   messages it leaves alone, the host acting inside the synthetic keystrokes, and a Unicode
   window's characters beside the ANSI hook. */
#include "behaviours.h"

/* What a window of another thread received for the rows it posted itself. */
typedef struct OtherThread {
    const Row *posted;
    Row seen[MAX_ROWS];
    int count;
} OtherThread;

static DWORD WINAPI OtherThreadRun(LPVOID param)
{
    OtherThread *t = param;
    TestWindow w;
    int i;
    if (!CreateTestWindow(&w, 50, 50, FALSE))
        return 1;
    for (i = 0; t->posted[i].message; i++)
        Post(&w, &t->posted[i]);
    Pump();
    t->count = w.count;
    memcpy(t->seen, w.log, sizeof t->seen);
    DestroyTestWindow(&w);
    return 0;
}

/* What a new message-loop thread sees of one move during a hold of its own: enable, its window
   captured, a hold at client (10, 20), a move posted to (300, 40). */
typedef struct LoopThread {
    double enabled;
    Row seen[MAX_ROWS];
    int count;
} LoopThread;

static DWORD WINAPI LoopThreadRun(LPVOID param)
{
    LoopThread *t = param;
    TestWindow w;
    Row marker = {MARKER, 0, 0};
    POINT p;
    if (!CreateTestWindow(&w, 50, 50, FALSE))
        return 1;
    Pump();
    t->enabled = Enable();
    Post(&w, &marker);
    Pump();
    p = ClientToScreenPt(&w, 10, 20);
    SetCursorPos(p.x, p.y);
    Pump();
    Hold('a');
    ClearLog(&w);
    PostMove(&w, 300, 40);
    Pump();
    t->count = w.count;
    memcpy(t->seen, w.log, sizeof t->seen);
    Release();
    Disable();
    DestroyTestWindow(&w);
    return 0;
}

void EnableDisable(void)
{
    TestWindow *a = &host.a;
    static const Row held[] = {KEYSTROKE('A'), MOVE(10, 10), {0}};
    static const Row unheld[] = {MOVE(300, 40), {0}};
    static const Row otherPosted[] = {MOVE(300, 40), REAL_KEYUP('A', 0x1E), {0}};
    static const Row loopHeld[] = {KEYSTROKE('A'), MOVE(10, 20), {0}};
    static OtherThread other;
    static LoopThread loop;

    CheckDouble(Disable(), 0.0, "disable with no hook");
    CheckDouble(Disable(), 0.0, "disable with no hook, again");
    CheckDouble(Enable(), 1.0, "enable");
    CheckDouble(Enable(), 1.0, "enable again while hooked");
    {
        Row marker = {MARKER, 0, 0};
        Post(a, &marker);
        Pump();
    }
    if (!HoldAt(10, 10, 'a'))
        return;
    /* A second hook would rewrite each move twice and send two pairs. */
    PostMove(a, 300, 40);
    Pump();
    CheckLog(a, held, "a move during the hold: one pair, then the held point (one hook, not two)");

    /* The hook runs on the enabling thread alone: another thread's window keeps its messages, and
       that thread's end leaves the hook and the hold. */
    other.posted = otherPosted;
    if (!RunThread(OtherThreadRun, &other))
        return;
    CheckRows(other.seen, other.count, otherPosted, "another thread's window during the hold: untouched");
    ClearLog(a);
    Pump();
    CheckInt(a->count, 0, "messages A received for another thread's input");
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed after another thread's key-up of the hot key");
    CheckInt(CursorCount(), host.counterAtStart - 1, "display counter once the other thread has ended: still hidden");
    PostMove(a, 300, 40);
    Pump();
    CheckLog(a, held, "a move once the other thread has ended: still one pair, then the held point");

    CheckDouble(Disable(), 0.0, "disable");
    ClearLog(a);
    PostMove(a, 300, 40);
    Pump();
    CheckLog(a, unheld, "a move after disable, the hold still on: unchanged, no keystroke");
    CheckDouble(Disable(), 0.0, "disable once more");
    CheckDouble(Release(), 0.0, "releaseMouse");

    /* A host that moves its message loop to a new thread calls enable there: the hook follows.
       A fresh library, so that no window of this thread is the host window. */
    FreeLib();
    if (!CheckTrue(LoadLib(), "the library loads again"))
        return;
    CheckDouble(Enable(), 1.0, "enable on this thread");
    CheckDouble(Disable(), 0.0, "disable on this thread");
    if (!RunThread(LoopThreadRun, &loop))
        return;
    CheckDouble(loop.enabled, 1.0, "enable on the new loop thread");
    CheckRows(loop.seen, loop.count, loopHeld, "a move during the new thread's hold: one pair, then the held point");
}

/* Moves the cursor to client (x, y) of w and starts a hold on key. */
static BOOL HoldOver(const TestWindow *w, int x, int y, double key)
{
    POINT p = ClientToScreenPt(w, x, y);
    SetCursorPos(p.x, p.y);
    Pump();
    return CheckDouble(Hold(key), 0.0, "holdMouse");
}

void Capture(void)
{
    TestWindow *a = &host.a, *b = &host.b;
    static const Row keystrokeA[] = {KEYSTROKE('A'), {0}};
    static const Row keystrokeB[] = {KEYSTROKE('B'), {0}};
    static const Row heldAtB00[] = {MOVE(0, 0), {0}};
    static const Row heldAtB12[] = {MOVE(1, 2), {0}};
    static const Row heldAtA1020[] = {MOVE(10, 20), {0}};
    Row marker = {MARKER, 0, 0};

    if (!CheckDouble(Enable(), 1.0, "enable"))
        return;
    /* A thread message carries no window: it captures nothing. Then B's message, then A's. */
    PostThreadMessageA(GetCurrentThreadId(), MARKER, 0, 0);
    Pump();
    Post(b, &marker);
    Pump();
    Post(a, &marker);
    Pump();
    /* The held point is measured in the host window's client area: B's. */
    if (!HoldOver(b, 0, 0, 'a'))
        return;
    ClearLog(a);
    ClearLog(b);
    PostMove(a, 3, 3);
    Pump();
    CheckLog(b, keystrokeA, "B, the first window with a message, receives the keystrokes");
    CheckLog(a, heldAtB00, "A's move reports the point held in B's client area");
    Release();

    /* Across disable and enable the window captured first stays the host window. */
    CheckDouble(Disable(), 0.0, "disable");
    if (!CheckDouble(Enable(), 1.0, "enable after disable"))
        return;
    Post(a, &marker);
    Pump();
    if (!HoldOver(b, 1, 2, 'b'))
        return;
    ClearLog(a);
    ClearLog(b);
    PostMove(a, 20, 30);
    Pump();
    CheckLog(b, keystrokeB, "after disable, enable and a message for A: the keystrokes still go to B");
    CheckLog(a, heldAtB12, "A's move reports the point held in B's client area");
    Release();

    /* A host that needs another host window unloads the library and loads it again: it starts
       from nothing, and the window of the next message retrieved, A's, becomes the host window. */
    FreeLib();
    if (!CheckTrue(LoadLib(), "the library loads again") || !CheckDouble(Enable(), 1.0, "enable after the reload"))
        return;
    Post(a, &marker);
    Post(b, &marker);
    Pump();
    if (!HoldOver(a, 10, 20, 'a'))
        return;
    ClearLog(a);
    ClearLog(b);
    PostMove(b, 0, 0);
    Pump();
    CheckLog(a, keystrokeA, "loaded again, A's message first: the keystrokes go to A");
    CheckLog(b, heldAtA1020, "B's move reports the point held in A's client area");
    Release();
}

/* A move during a hold at each point: the packed point, sign-extended, and the cursor back there. */
void HeldMoves(void)
{
    static const struct {
        int x, y;
        LPARAM packed; /* what every hooked move reports */
    } cases[] = {
        {100, 200, 0x00C80064},
        {-5, -7, (LPARAM)0xFFFFFFFFFFF9FFFBull},
        {0, 0, 0},
        {-150, 30, 0x001EFF6A},
        {30, -120, (LPARAM)0xFFFFFFFFFF88001Eull},
    };
    TestWindow *a = &host.a, *b = &host.b;
    int i;
    char got[24];

    CheckHex((ULONG_PTR)MORVANEC2DLL_KEYDOWN_LPARAM, (ULONG_PTR)SYNTH_DOWN, "the header's key-down lParam");
    CheckHex((ULONG_PTR)MORVANEC2DLL_KEYUP_LPARAM, (ULONG_PTR)SYNTH_UP, "the header's key-up lParam");
    if (!EnableOnA())
        return;
    for (i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
        Row expected[] = {KEYSTROKE('A'), {WM_MOUSEMOVE, POSTED, cases[i].packed},
                          {WM_LBUTTONDOWN, MK_LBUTTON, PACKED(300, 40)},
                          KEYSTROKE('A'), {WM_MOUSEMOVE, POSTED, cases[i].packed}, {0}};
        Row click = {WM_LBUTTONDOWN, MK_LBUTTON, PACKED(300, 40)};
        POINT back, there;
        MSG msg;
        Context("held at client (%d, %d)", cases[i].x, cases[i].y);
        CheckHex((ULONG_PTR)PACKED(cases[i].x, cases[i].y), (ULONG_PTR)cases[i].packed, "packed point");
        if (!HoldAt(cases[i].x, cases[i].y, 'a'))
            break;
        PostMove(a, 300, 40);
        Post(a, &click);
        PostMove(a, 301, 41);
        Pump();
        CheckLog(a, expected, "two moves and a click: each move after one pair, at the held point; the click as it was");
        /* The keystrokes are sent, not posted: nothing is left in the queue for them. */
        CheckTrue(!PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE), "nothing left queued");

        SetCursorPos(5, 5);
        Release();
        back = CursorPos();
        there = ClientToScreenPt(a, cases[i].x, cases[i].y);
        CheckTrue(back.x == there.x && back.y == there.y, "releaseMouse puts the cursor at screen (%ld, %ld): it is at (%ld, %ld)",
                  there.x, there.y, back.x, back.y);
        CheckInt(CursorCount(), host.counterAtStart, "display counter after the release");
    }
    Context(NULL);

    /* Moves of another window of the thread are frozen too; the keystrokes go to the host window. */
    {
        static const Row toA[] = {KEYSTROKE('A'), {0}};
        static const Row toB[] = {MOVE(-5, -7), {0}};
        if (!HoldAt(-5, -7, 'a'))
            return;
        ClearLog(b);
        PostMove(b, 20, 30);
        Pump();
        CheckLog(a, toA, "A, the host window, for a move of B");
        CheckLog(b, toB, "B, for its own move");
        CheckTrue(b->count == 1 && b->log[0].lParam < 0, "B's move lParam %s is sign-extended",
                  Hex64(got, (ULONG64)(b->count ? b->log[0].lParam : 0)));
        Release();
    }
}

/* One hold on A, in phases: each sets A down or up, posts key-ups, and looks at the flag and at
   what the window received. */
void KeyUps(void)
{
    static const struct {
        const char *what;
        BOOL release;    /* end the hold first */
        BOOL hotKeyDown; /* A's state before the key-ups */
        Row posted[4];
        float pressed; /* isHotKeyPressed afterwards */
        Row received[8];
    } phases[] = {
        {"hot key still down: a key-up of another key changes nothing and sends nothing", FALSE, TRUE,
         {REAL_KEYUP('B', 0x30)}, 1.0f, {REAL_KEYUP('B', 0x30)}},
        {"hot key up: every key-up of the hold sends one pair before it; WM_SYSKEYUP is not looked at", FALSE, FALSE,
         {REAL_KEYUP('A', 0x1E), {WM_SYSKEYUP, 'A', (LPARAM)0xC01E0001u}, REAL_KEYUP('C', 0x2E)}, 0.0f,
         {KEYSTROKE('A'), REAL_KEYUP('A', 0x1E), {WM_SYSKEYUP, 'A', (LPARAM)0xC01E0001u}, KEYSTROKE('A'),
          REAL_KEYUP('C', 0x2E)}},
        {"down again on a later key-up: the flag comes back", FALSE, TRUE, {REAL_KEYUP('C', 0x2E)}, 1.0f,
         {REAL_KEYUP('C', 0x2E)}},
        {"after the hold, key-ups are not looked at", TRUE, FALSE, {REAL_KEYUP('A', 0x1E)}, 1.0f,
         {REAL_KEYUP('A', 0x1E)}},
    };
    TestWindow *a = &host.a;
    int i, j;

    if (!EnableOnA())
        return;
    SetKeyDown('A', TRUE);
    if (!HoldAt(1, 1, 'a'))
        return;
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed from holdMouse on");
    for (i = 0; i < (int)(sizeof phases / sizeof phases[0]); i++) {
        Context("%s", phases[i].what);
        if (phases[i].release)
            Release();
        SetKeyDown('A', phases[i].hotKeyDown);
        ClearLog(a);
        for (j = 0; phases[i].posted[j].message; j++)
            Post(a, &phases[i].posted[j]);
        Pump();
        CheckFloat(HotKeyPressed(), phases[i].pressed, "isHotKeyPressed");
        CheckLog(a, phases[i].received, "received");
    }
    Context(NULL);

    /* Host code 256: hot key 256, whose low byte, 0, is the key tested and sent. */
    {
        static const Row upB = REAL_KEYUP('B', 0x30);
        Context("host code 256");
        if (!HoldAt(1, 1, 256))
            return;
        SetKeyDown(0, TRUE);
        Post(a, &upB);
        Pump();
        CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed with virtual key 0 down");
        SetKeyDown(0, FALSE);
        Post(a, &upB);
        Pump();
        CheckFloat(HotKeyPressed(), 0.0f, "isHotKeyPressed with virtual key 0 up");
        PostMove(a, 9, 9);
        Pump();
        /* The second key-up found key 0 up: its pair came before it; the move brings one more. */
        {
            static const Row full[] = {REAL_KEYUP('B', 0x30), KEYSTROKE(0), REAL_KEYUP('B', 0x30), KEYSTROKE(0),
                                       MOVE(1, 1), {0}};
            CheckLog(a, full, "received");
        }
        Release();
    }
}

/* Hooks of the behaviour's own around the library's. Hooks of a thread run last installed first:
   one installed before enable runs after the library's and sees what it passes on. */
static struct {
    int count;
    int code[8];
    Row row[8];
} handedOn;

static LRESULT CALLBACK RecordHandedOn(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG *m = (const MSG *)lParam;
    if (m->message == WM_MOUSEMOVE && m->wParam == POSTED && handedOn.count < 8) {
        Row r = {m->message, m->wParam, m->lParam};
        handedOn.code[handedOn.count] = code;
        handedOn.row[handedOn.count++] = r;
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

/* One installed after enable runs before the library's: it hands messages on with code 1. */
static LRESULT CALLBACK ForwardWithCodeOne(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(NULL, code == HC_ACTION ? 1 : code, wParam, lParam);
}

static BOOL pumpInKeyDown, pumpedInKeyDown;

/* The host retrieves messages while it handles the first synthetic key-down. */
static void PumpInKeyDown(TestWindow *w, UINT m, WPARAM wParam, LPARAM lParam)
{
    (void)w;
    (void)wParam;
    if (pumpInKeyDown && m == WM_KEYDOWN && lParam == SYNTH_DOWN && !pumpedInKeyDown) {
        pumpedInKeyDown = TRUE;
        Pump();
    }
}

void Untouched(void)
{
    TestWindow *a = &host.a;
    static const Row noHold[] = {MOVE(300, 40), {WM_KEYUP, 'A', 0x1234}, {WM_LBUTTONDOWN, MK_LBUTTON, PACKED(7, 8)},
                                 MOVE(-3, 9), {0}};
    static const struct {
        const char *name;
        BOOL codeOne;       /* a hook before the library's hands messages on with code 1 */
        BOOL pumpInKeyDown; /* the host retrieves messages while it handles the synthetic key-down */
        Row received[8];    /* what A receives for a move to (300, 40), then one to (10, 20) */
        int handedCode[2];  /* what the next hook is handed: codes and messages */
        Row handed[2];
    } cases[] = {
        {"a move of the hold, rewritten", FALSE, FALSE,
         {KEYSTROKE('A'), MOVE(100, 200), KEYSTROKE('A'), MOVE(100, 200)},
         {HC_ACTION, HC_ACTION}, {MOVE(100, 200), MOVE(100, 200)}},
        {"a code other than HC_ACTION: untouched", TRUE, FALSE, {MOVE(300, 40), MOVE(10, 20)},
         {1, 1}, {MOVE(300, 40), MOVE(10, 20)}},
        {"retrieved while the pair is delivered: untouched", FALSE, TRUE,
         {SYNTH_KEYDOWN('A'), MOVE(10, 20), SYNTH_KEYUP('A'), MOVE(100, 200)},
         {HC_ACTION, HC_ACTION}, {MOVE(10, 20), MOVE(100, 200)}},
    };
    int i, j;

    /* With no hold, everything passes as it came. */
    if (!EnableOnA())
        return;
    for (i = 0; noHold[i].message; i++)
        Post(a, &noHold[i]);
    Pump();
    CheckLog(a, noHold, "no hold: moves, a key-up and a click as posted");
    CheckFloat(HotKeyPressed(), 0.0f, "isHotKeyPressed with no hold");

    /* Non-client moves keep their screen point and bring no keystroke. */
    {
        POINT screen = ClientToScreenPt(a, 300, -10);
        Row overCaption = {WM_NCMOUSEMOVE, HTCAPTION, PACKED(screen.x, screen.y)};
        Row want[] = {overCaption, KEYSTROKE('A'), MOVE(100, 200), overCaption, {0}};
        if (!HoldAt(100, 200, 'a'))
            return;
        Post(a, &overCaption);
        PostMove(a, 300, 40);
        Post(a, &overCaption);
        Pump();
        CheckLog(a, want, "WM_NCMOUSEMOVE during a hold: untouched, no keystroke");
        Release();
    }
    Disable();

    /* Every message the library's hook is called for goes on to the next hook, on each path. */
    for (i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
        HHOOK after, before = NULL;
        Context("%s", cases[i].name);
        after = AddThreadHook(RecordHandedOn);
        if (!CheckTrue(after != NULL, "a hook of our own is installed") || !EnableOnA() || !HoldAt(100, 200, 'a'))
            return;
        if (cases[i].codeOne && !CheckTrue((before = AddThreadHook(ForwardWithCodeOne)) != NULL,
                                           "a hook of our own before the library's"))
            return;
        pumpInKeyDown = cases[i].pumpInKeyDown;
        pumpedInKeyDown = FALSE;
        a->onMessage = PumpInKeyDown;
        handedOn.count = 0;
        PostMove(a, 300, 40);
        PostMove(a, 10, 20);
        Pump();
        a->onMessage = NULL;
        CheckLog(a, cases[i].received, "received");
        if (CheckInt(handedOn.count, 2, "messages handed on to the next hook"))
            for (j = 0; j < 2; j++) {
                Row one[2] = {cases[i].handed[j], {0}};
                CheckInt(handedOn.code[j], cases[i].handedCode[j], "code of message %d handed on", j);
                CheckRows(&handedOn.row[j], 1, one, "message %d handed on", j);
            }
        RemoveThreadHook(before);
        RemoveThreadHook(after);
        Release();
        Disable();
    }
    Context(NULL);

    /* A move looked at without removal is handled then, and again when it is retrieved. */
    {
        static const Row peeked[] = {KEYSTROKE('A'), {0}};
        static const Row retrieved[] = {KEYSTROKE('A'), KEYSTROKE('A'), MOVE(100, 200), {0}};
        MSG msg;
        if (!EnableOnA() || !HoldAt(100, 200, 'a'))
            return;
        PostMove(a, 300, 40);
        if (CheckTrue(PeekMessageA(&msg, a->hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE), "the move is there to peek at"))
            CheckHex((ULONG_PTR)msg.lParam, (ULONG_PTR)PACKED(100, 200), "lParam of the move peeked at");
        CheckLog(a, peeked, "received after the peek");
        Pump();
        CheckLog(a, retrieved, "received after the move is retrieved");
        Release();
    }
}

/* NOTE: Windows hands a hook whose character set differs from that of the call retrieving the
   message a converted copy of it (Unicode to ANSI and back), and Wine does not (a FIXME in its
   user32's hook.c); the library's hook is ANSI. So a WM_CHAR of a character that no ANSI code
   page holds, retrieved by GetMessageW for a Unicode window, may come back as '?' on Windows
   alone. It is checked, not worked around (the library's hook stays ANSI): the checks pass under
   Wine, and the self-test run on Windows says what Windows makes of them. */
static const WCHAR wideClass[] = L"MorvanecNoCrtWideWindow";
static HWND wide;
static WPARAM wideReceived;
static int wideCount;

static LRESULT CALLBACK WideProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam)
{
    if (m == WM_CHAR) {
        wideReceived = wParam;
        wideCount++;
    }
    return DefWindowProcW(hwnd, m, wParam, lParam);
}

static void DestroyWide(void)
{
    if (wide)
        DestroyWindow(wide);
    wide = NULL;
}

/* A hook of the library's kind, ANSI, that changes nothing: what Windows does for any such hook. */
static LRESULT CALLBACK AnsiPassOn(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(NULL, code, wParam, lParam);
}

void UnicodeChars(void)
{
    /* U+4E2D, CJK (in the East Asian code pages alone), and U+0915, Devanagari, which no ANSI code
       page holds. */
    static const WCHAR chars[] = {0x4E2D, 0x0915};
    static const struct {
        const char *what;
        BOOL ownHook, enable, hold;
    } cases[] = {
        {"no hook", FALSE, FALSE, FALSE},
        {"an ANSI hook of the test's own, no library", TRUE, FALSE, FALSE},
        {"the library enabled", FALSE, TRUE, FALSE},
        {"the library enabled, during a hold", FALSE, TRUE, TRUE},
    };
    WNDCLASSW wc;
    HHOOK own = NULL;
    int i, j;

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = WideProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = wideClass;
    host.cleanUp = DestroyWide;
    if (!CheckTrue(RegisterClassW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS, "a Unicode window class") ||
        !CheckTrue((wide = CreateWindowExW(0, wideClass, L"wide", WS_OVERLAPPEDWINDOW, 250, 200, 300, 200, NULL, NULL,
                                           GetModuleHandleW(NULL), NULL)) != NULL,
                   "a Unicode window") ||
        !CheckTrue(IsWindowUnicode(wide), "the window is Unicode"))
        return;
    Pump();
    for (i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
        Context("%s", cases[i].what);
        if (cases[i].ownHook && !CheckTrue((own = AddThreadHook(AnsiPassOn)) != NULL, "an ANSI hook of our own"))
            return;
        if (cases[i].enable && !EnableOnA())
            return;
        if (cases[i].hold && !HoldAt(10, 10, 'a'))
            return;
        for (j = 0; j < (int)(sizeof chars / sizeof chars[0]); j++) {
            MSG msg;
            wideCount = 0;
            wideReceived = 0;
            PostMessageW(wide, WM_CHAR, chars[j], 1);
            if (!CheckTrue(GetMessageW(&msg, wide, WM_CHAR, WM_CHAR) > 0, "GetMessageW retrieves the WM_CHAR of U+%04X",
                           chars[j]))
                return;
            CheckHex(msg.wParam, chars[j], "WM_CHAR of U+%04X posted, as GetMessageW retrieved it", chars[j]);
            DispatchMessageW(&msg);
            CheckInt(wideCount, 1, "WM_CHARs the Unicode window received");
            CheckHex(wideReceived, chars[j], "WM_CHAR of U+%04X posted, as the Unicode window received it", chars[j]);
        }
        if (cases[i].hold)
            Release();
        if (cases[i].enable)
            Disable();
        RemoveThreadHook(own);
        own = NULL;
    }
    Context(NULL);
}
