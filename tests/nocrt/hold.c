/* holdMouse and releaseMouse: the cursor and its display counter, the hot key each host code
   selects (every row of the table, and codes outside it), and the host starting or ending a hold
   from inside the library's synthetic keystrokes. */
#include "behaviours.h"

void CursorCounter(void)
{
    TestWindow *a = &host.a;
    const int start = host.counterAtStart;
    POINT p, want;
    static const Row unheld[] = {MOVE(300, 40), {0}};

    /* Without the hook, and before any window is captured, a hold is the cursor alone, its point
       in screen coordinates. */
    SetCursorPos(321, 234);
    CheckFloat(HotKeyPressed(), 0.0f, "isHotKeyPressed before any hold");
    CheckDouble(Hold('a'), 0.0, "holdMouse with no hook");
    CheckInt(CursorCount(), start - 1, "display counter after holdMouse");
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed after holdMouse");
    PostMove(a, 300, 40);
    Pump();
    CheckLog(a, unheld, "a move with no hook: unchanged");
    SetCursorPos(600, 500);
    CheckDouble(Release(), 0.0, "releaseMouse with no hook");
    p = CursorPos();
    CheckTrue(p.x == 321 && p.y == 234, "the cursor is back at screen (321, 234): it is at (%ld, %ld)", p.x, p.y);
    CheckInt(CursorCount(), start, "display counter after releaseMouse");
    CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed after releaseMouse: as the hold left it");

    /* Each hold hides once, each release shows once; the second hold's point is the one kept. */
    if (!EnableOnA() || !HoldAt(10, 10, 'a'))
        return;
    CheckInt(CursorCount(), start - 1, "display counter after one holdMouse");
    if (!HoldAt(20, 20, 'a'))
        return;
    CheckInt(CursorCount(), start - 2, "display counter after a second holdMouse");
    Release();
    CheckInt(CursorCount(), start - 1, "display counter after one releaseMouse: still hidden");
    p = CursorPos();
    want = ClientToScreenPt(a, 20, 20);
    CheckTrue(p.x == want.x && p.y == want.y, "the cursor is at the second hold's point (%ld, %ld): it is at (%ld, %ld)",
              want.x, want.y, p.x, p.y);
    Release();
    CheckInt(CursorCount(), start, "display counter after a second releaseMouse");
}

/* releaseMouse with no hold ever started: to the client origin of the host window, shown. */
void ReleaseWithoutHold(void)
{
    POINT p, want;
    if (!EnableOnA())
        return;
    SetCursorPos(700, 600);
    CheckDouble(Release(), 0.0, "releaseMouse with no hold");
    p = CursorPos();
    want = ClientToScreenPt(&host.a, 0, 0);
    CheckTrue(p.x == want.x && p.y == want.y, "the cursor is at A's client origin (%ld, %ld): it is at (%ld, %ld)",
              want.x, want.y, p.x, p.y);
    CheckInt(CursorCount(), host.counterAtStart + 1, "display counter raised by one");
    CheckFloat(HotKeyPressed(), 0.0f, "isHotKeyPressed");
}

/* The hot key as promised to hosts, from the host code's integer part: identity but for the
   punctuation, letter, Home and arrow rows. */
static int ExpectedVirtualKey(int code)
{
    if (code == 43)
        return VK_OEM_PLUS;
    if (code == 44)
        return VK_OEM_COMMA;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if (code == 249)
        return VK_HOME;
    if (code >= 252 && code <= 255)
        return VK_LEFT + code - 252;
    return code & 0xFF; /* 256: the low byte of 256 */
}

void KeyTable(void)
{
    int code;
    if (!EnableOnA())
        return;
    for (code = 0; code <= 256; code++) {
        Hold(code);
        CheckInt(KeystrokeKey(), ExpectedVirtualKey(code), "host code %d: virtual key of the keystroke", code);
        Release();
    }
    CheckInt(CursorCount(), host.counterAtStart, "display counter after 257 holds and releases");
}

/* Bits of a double that no constant expression here writes portably. */
static double FromBits(ULONG64 bits)
{
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

void OutOfRange(void)
{
    /* Fractions truncate toward zero. */
    static const struct {
        double key;
        const char *name;
        int vk;
    } fractions[] = {
        {97.9, "97.9", 'A'}, {65.0, "65.0", 'A'}, {43.99, "43.99", VK_OEM_PLUS}, {255.5, "255.5", VK_DOWN}, {-0.5, "-0.5", 0},
    };
    /* Outside the table: key 0. */
    const struct {
        double key;
        const char *name;
    } bad[] = {
        {-1.0, "-1"},
        {-1e300, "-1e300"},
        {257.0, "257"},
        {1e300, "1e300"},
        {FromBits(0x7FF0000000000000ull), "+infinity"},
        {FromBits(0xFFF0000000000000ull), "-infinity"},
        {FromBits(0x7FF8000000000000ull), "NaN"},
        {FromBits(0xFFF8000000000001ull), "a negative NaN with a payload"},
        {65536.0 + 'a', "65536 + 'a' (would wrap to 'a' in 16 bits)"},
        {4294967296.0 + 'a', "4294967296 + 'a' (would wrap to 'a' in 32 bits)"},
        {2147483648.0, "2147483648"},
        {-2147483649.0, "-2147483649"},
    };
    int i;
    if (!EnableOnA())
        return;
    for (i = 0; i < (int)(sizeof fractions / sizeof fractions[0]); i++) {
        Context("host code %s", fractions[i].name);
        CheckDouble(Hold(fractions[i].key), 0.0, "holdMouse");
        CheckInt(KeystrokeKey(), fractions[i].vk, "virtual key of the keystroke");
        Release();
    }
    for (i = 0; i < (int)(sizeof bad / sizeof bad[0]); i++) {
        Context("host code %s", bad[i].name);
        Hold('a'); /* a code outside the table must replace the previous hot key */
        CheckDouble(Hold(bad[i].key), 0.0, "holdMouse");
        CheckFloat(HotKeyPressed(), 1.0f, "isHotKeyPressed");
        CheckInt(CursorCount(), host.counterAtStart - 2, "display counter after two holds");
        CheckInt(KeystrokeKey(), 0, "virtual key of the keystroke");
        Release();
        Release();
    }
    Context(NULL);
}

/* What the host does while it handles one half of the first synthetic pair. */
enum HostAction {
    PUMPS,     /* retrieves and dispatches what is queued */
    HOLDS,     /* holdMouse with the cursor moved to heldAt */
    RELEASES,  /* releaseMouse */
    ENDS_IF_UP /* the host guide's WM_KEYUP: releaseMouse if isHotKeyPressed reads 0 */
};

typedef struct Reentry {
    const char *name;
    enum HostAction action;
    UINT during;    /* the half of the pair the host acts in */
    double key;     /* HOLDS: host code of the new hold */
    POINT heldAt;   /* HOLDS: client point of A where the cursor is for the new hold */
    Row posted[4];  /* posted to A during a hold on 'a' held at client (100, 200), A up */
    Row received[10]; /* what A receives for them */
    float pressed;  /* isHotKeyPressed afterwards */
    int counterShift; /* display counter afterwards, relative to before the first hold */
    Row nextMove[4]; /* what A receives for one more move, to (1, 1), once the pair is out, or for next */
    BOOL moveFirst; /* a move of the hold posted and retrieved before the case's own, a pair already out */
    Row next[4];    /* posted once the pair is out instead of that one move (an empty list: the move) */
} Reentry;

static const Reentry reentries[] = {
    /* Messages retrieved while the pair is delivered pass untouched: the key-up goes by untested
       (the flag still says down though the key is up), the move keeps its point. */
    {"retrieves messages in the key-down", PUMPS, WM_KEYDOWN, 0, {0, 0},
     {MOVE(300, 40), MOVE(10, 20), REAL_KEYUP('Q', 0x10)},
     {SYNTH_KEYDOWN('A'), MOVE(10, 20), REAL_KEYUP('Q', 0x10), SYNTH_KEYUP('A'), MOVE(100, 200)},
     1.0f, -1, {KEYSTROKE('A'), MOVE(100, 200)}},
    /* The same in the key-up half: the pair is not over until it returns. */
    {"retrieves messages in the key-up", PUMPS, WM_KEYUP, 0, {0, 0},
     {MOVE(300, 40), MOVE(10, 20), REAL_KEYUP('Q', 0x10)},
     {KEYSTROKE('A'), MOVE(10, 20), REAL_KEYUP('Q', 0x10), MOVE(100, 200)},
     1.0f, -1, {KEYSTROKE('A'), MOVE(100, 200)}},
    /* The key-up half carries the hot key of its moment. */
    {"holds another key in the key-down", HOLDS, WM_KEYDOWN, 'b', {100, 200}, {MOVE(300, 40)},
     {SYNTH_KEYDOWN('A'), SYNTH_KEYUP('B'), MOVE(100, 200)}, 1.0f, -2, {KEYSTROKE('B'), MOVE(100, 200)}},
    /* The move carries the point held when it was retrieved; the next move the new one. */
    {"holds elsewhere in the key-down", HOLDS, WM_KEYDOWN, 'a', {30, 60}, {MOVE(300, 40)},
     {KEYSTROKE('A'), MOVE(100, 200)}, 1.0f, -2, {KEYSTROKE('A'), MOVE(30, 60)}},
    /* The key-up half still goes out; the next move is no longer held. */
    {"releases the hold in the key-down", RELEASES, WM_KEYDOWN, 0, {0, 0}, {MOVE(300, 40), MOVE(301, 41)},
     {KEYSTROKE('A'), MOVE(100, 200), MOVE(301, 41)}, 1.0f, 0, {MOVE(1, 1)}},
    /* A key-up that finds the hot key up: the flag reads 0 already inside the pair that announces
       it, so a host that ends the hold on WM_KEYDOWN or WM_KEYUP ends it inside the pair, as
       cleanly as from its own key-up handler: afterwards moves keep their point and key-ups bring
       nothing. */
    {"ends the hold in the release pair's key-down", ENDS_IF_UP, WM_KEYDOWN, 0, {0, 0}, {REAL_KEYUP('A', 0x1E)},
     {KEYSTROKE('A'), REAL_KEYUP('A', 0x1E)}, 0.0f, 0, {MOVE(1, 1)}},
    {"ends the hold in the release pair's key-up", ENDS_IF_UP, WM_KEYUP, 0, {0, 0}, {REAL_KEYUP('A', 0x1E)},
     {KEYSTROKE('A'), REAL_KEYUP('A', 0x1E)}, 0.0f, 0, {MOVE(1, 1)}},
    {"ends the hold in the key-down of a later release pair", ENDS_IF_UP, WM_KEYDOWN, 0, {0, 0},
     {REAL_KEYUP('A', 0x1E)}, {KEYSTROKE('A'), REAL_KEYUP('A', 0x1E)}, 0.0f, 0,
     {MOVE(1, 1), REAL_KEYUP('A', 0x1E), MOVE(2, 3)}, TRUE, {MOVE(1, 1), REAL_KEYUP('A', 0x1E), MOVE(2, 3)}},
    {"ends the hold in the key-up of a later release pair", ENDS_IF_UP, WM_KEYUP, 0, {0, 0},
     {REAL_KEYUP('A', 0x1E)}, {KEYSTROKE('A'), REAL_KEYUP('A', 0x1E)}, 0.0f, 0,
     {MOVE(1, 1), REAL_KEYUP('A', 0x1E), MOVE(2, 3)}, TRUE, {MOVE(1, 1), REAL_KEYUP('A', 0x1E), MOVE(2, 3)}},
};

static const Reentry *reentry;
static int acted;

/* Acts once, in the half of the first synthetic pair that the case names. */
static void ActInPair(TestWindow *w, UINT m, WPARAM wParam, LPARAM lParam)
{
    POINT p;
    (void)wParam;
    if (m != reentry->during || lParam != (m == WM_KEYDOWN ? SYNTH_DOWN : SYNTH_UP) || acted)
        return;
    acted++;
    switch (reentry->action) {
    case PUMPS:
        Pump();
        break;
    case HOLDS:
        p = ClientToScreenPt(w, reentry->heldAt.x, reentry->heldAt.y);
        SetCursorPos(p.x, p.y);
        Hold(reentry->key);
        break;
    case RELEASES:
        Release();
        break;
    case ENDS_IF_UP:
        if (HotKeyPressed() == 0.0f)
            Release();
        break;
    }
}

void Reentries(void)
{
    TestWindow *a = &host.a;
    int i, j;
    for (i = 0; i < (int)(sizeof reentries / sizeof reentries[0]); i++) {
        const Reentry *r = &reentries[i];
        POINT held, now;
        Context("the host %s", r->name);
        if (!EnableOnA() || !HoldAt(100, 200, 'a'))
            return;
        held = ClientToScreenPt(a, 100, 200);
        if (r->moveFirst) {
            PostMove(a, 300, 40);
            Pump();
        }
        /* The hidden pointer went elsewhere meanwhile. */
        SetCursorPos(400, 300);
        Pump();
        ClearLog(a);
        reentry = r;
        acted = 0;
        a->onMessage = ActInPair;
        for (j = 0; r->posted[j].message; j++)
            Post(a, &r->posted[j]);
        Pump();
        a->onMessage = NULL;
        CheckInt(acted, 1, "times the host acted inside the pair");
        CheckLog(a, r->received, "received");
        CheckFloat(HotKeyPressed(), r->pressed, "isHotKeyPressed");
        CheckInt(CursorCount(), host.counterAtStart + r->counterShift, "display counter");
        if (r->action == ENDS_IF_UP) {
            now = CursorPos();
            CheckTrue(now.x == held.x && now.y == held.y, "the cursor is back at the held point (%ld, %ld): it is at (%ld, %ld)",
                      held.x, held.y, now.x, now.y);
        }
        ClearLog(a);
        if (r->next[0].message)
            for (j = 0; r->next[j].message; j++)
                Post(a, &r->next[j]);
        else
            PostMove(a, 1, 1);
        Pump();
        CheckLog(a, r->nextMove, "received for what came next");
        CheckInt(CursorCount(), host.counterAtStart + r->counterShift, "display counter after that");

        /* The next case starts from no hold, no hook and the counter as it was. */
        Release();
        Release();
        SetCursorCount(host.counterAtStart);
        Disable();
        /* The flag back to 0: a fresh library for the next case. */
        FreeLib();
        if (!CheckTrue(LoadLib(), "the library loads again"))
            return;
    }
    Context(NULL);
}
