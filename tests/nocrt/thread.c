/* The hook's thread ending without disable: Windows removes that thread's hooks and destroys its
   windows, so a later enable on another thread must hook that thread, and its keystrokes reach
   its own window. Another thread's end leaves a live hook alone. */
#include "behaviours.h"

/* How a hooked thread of the host ends: what it does, and what it saw of enable. */
typedef struct EndedThread {
    BOOL destroyOwnWindow; /* destroys its window itself, or leaves it to Windows */
    BOOL enableHere;       /* calls enable (else it only posts to its window) */
    double enabled;        /* what enable returned there */
    Row seen[MAX_ROWS];    /* what its window received for one move posted during the hold */
    int count;
} EndedThread;

/* Makes a window, calls enable, lets the hook capture the window, posts one move and ends without
   disable. */
static DWORD WINAPI EndedThreadRun(LPVOID param)
{
    EndedThread *t = param;
    TestWindow w;
    Row marker = {MARKER, 0, 0};
    if (!CreateTestWindow(&w, 50, 50, FALSE))
        return 1;
    if (t->enableHere)
        t->enabled = Enable();
    Post(&w, &marker);
    Pump();
    ClearLog(&w);
    PostMove(&w, 300, 40);
    Pump();
    t->count = w.count;
    memcpy(t->seen, w.log, sizeof t->seen);
    if (t->destroyOwnWindow)
        DestroyTestWindow(&w);
    else
        SetWindowLongPtrA(w.hwnd, GWLP_USERDATA, 0); /* its log goes with this frame */
    return 0;
}

void ThreadEnded(void)
{
    TestWindow *a = &host.a;
    static const Row heldAtA[] = {KEYSTROKE('A'), MOVE(10, 10), {0}};
    static const Row untouched[] = {MOVE(300, 40), {0}};
    static const struct {
        BOOL destroyOwnWindow;
        const char *what;
    } endings[] = {
        {FALSE, "a hooked thread ends with its window left to Windows"},
        {TRUE, "a hooked thread destroys its window and ends"},
    };
    int i;

    /* Each ending with the library as loaded, so the ended thread's window is the only one the
       hook has captured. */
    for (i = 0; i < (int)(sizeof endings / sizeof endings[0]); i++) {
        EndedThread t;
        memset(&t, 0, sizeof t);
        t.destroyOwnWindow = endings[i].destroyOwnWindow;
        t.enableHere = TRUE;
        Context("%s, without disable", endings[i].what);
        if (i > 0) {
            FreeLib();
            if (!CheckTrue(LoadLib(), "the library loads again"))
                return;
        }
        if (!RunThread(EndedThreadRun, &t))
            return;
        CheckDouble(t.enabled, 1.0, "enable on that thread");
        if (!EnableOnA())
            return;
        if (!HoldAt(10, 10, 'a'))
            return;
        PostMove(a, 300, 40);
        Pump();
        CheckLog(a, heldAtA, "then enable here: this thread's move is held, its keystroke reaches A");
        Release();
        Disable();
    }

    /* A live hook stays: enable on another thread installs nothing there, and that thread's end
       takes nothing away from this one. */
    {
        EndedThread t;
        memset(&t, 0, sizeof t);
        t.destroyOwnWindow = TRUE;
        t.enableHere = TRUE;
        Context("enable on a second thread while this one is hooked");
        if (!EnableOnA())
            return;
        if (!HoldAt(10, 10, 'a'))
            return;
        if (!RunThread(EndedThreadRun, &t))
            return;
        CheckDouble(t.enabled, 1.0, "enable there, with this thread's hook in place");
        CheckRows(t.seen, t.count, untouched, "its window's move during the hold: untouched, no keystroke");
        ClearLog(a);
        PostMove(a, 300, 40);
        Pump();
        CheckLog(a, heldAtA, "once it has ended: this thread's move still held, one keystroke");
        Release();
    }
    Context(NULL);
}
