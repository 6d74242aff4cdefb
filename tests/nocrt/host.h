/* A host of the real DLL for the behaviours: the library loaded by the public header's loader,
   real windows that log what reaches their window procedure, the thread's queue pumped, and a
   clean slate afterwards whatever a behaviour left. */
#ifndef MORVANEC_HOST_H
#define MORVANEC_HOST_H

#include "check.h"

#include "Morvanec2DLL.h"

/* The mouse moves a behaviour posts itself carry this wParam.
   NOTE: SetCursorPos also queues a real WM_MOUSEMOVE for the window under the pointer. HACK: this
   mark tells the behaviour's own moves apart. */
#define POSTED 0x4D56
/* Posting it to a window and pumping lets the hook capture that window. */
#define MARKER (WM_APP + 1)

/* The lParams of the synthetic keystrokes, written out here; the header must agree with them. */
#define SYNTH_DOWN ((LPARAM)0x01000000)
#define SYNTH_UP ((LPARAM)0xFFFFFFFFC1000001ull)

/* A point packed as a WM_MOUSEMOVE lParam: 16-bit halves, the 32-bit value sign-extended. */
#define PACKED(x, y) ((LPARAM)(LONG)(((DWORD)(x) & 0xFFFF) | (((DWORD)(y) & 0xFFFF) << 16)))

/* One message as a window procedure received it. A row of message 0 ends a list. */
typedef struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
} Row;

#define MOVE(x, y) {WM_MOUSEMOVE, POSTED, PACKED(x, y)}
#define SYNTH_KEYDOWN(vk) {WM_KEYDOWN, (vk), SYNTH_DOWN}
#define SYNTH_KEYUP(vk) {WM_KEYUP, (vk), SYNTH_UP}
/* The library's synthetic press and release of vk: two rows. */
#define KEYSTROKE(vk) SYNTH_KEYDOWN(vk), SYNTH_KEYUP(vk)
/* A key-up as the keyboard sends it: repeat count 1, the scan code, previous-state and transition. */
#define REAL_KEYUP(vk, scan) {WM_KEYUP, (vk), (LPARAM)(0xC0000001u | ((DWORD)(scan) << 16))}

#define MAX_ROWS 48

/* A real top-level window of the calling thread that logs the messages the behaviours look at. */
typedef struct TestWindow {
    HWND hwnd;
    int count;
    Row log[MAX_ROWS];
    /* Called for every logged message after it is logged (re-entrancy behaviours act from here). */
    void (*onMessage)(struct TestWindow *w, UINT message, WPARAM wParam, LPARAM lParam);
} TestWindow;

/* What every behaviour starts from: the library loaded, windows A (the one captured) and B,
   both hidden, every key up. TearDown undoes all of it, and what a behaviour set up itself. */
typedef struct Host {
    Morvanec2DLLExports lib;
    HMODULE module;
    TestWindow a, b;
    /* A visible window, for the behaviours that need one; made by them, destroyed by TearDown. */
    TestWindow shown;
    int counterAtStart;
    /* Set by a behaviour that changes more than this: run first by TearDown. */
    void (*cleanUp)(void);
} Host;
extern Host host;

BOOL SetUp(void);
void TearDown(void);

/* Loads the DLL from beside the program alone with the header's loader; FreeLib unloads it. */
BOOL LoadLib(void);
void FreeLib(void);

/* The exports with the ignored parameters zeroed. */
double Enable(void);
double Disable(void);
double Hold(double key);
double Release(void);
float HotKeyPressed(void);

/* Makes a window (visible or not) with its frame's top left at (x, y); DestroyTestWindow ends it. */
BOOL CreateTestWindow(TestWindow *w, int x, int y, BOOL visible);
void DestroyTestWindow(TestWindow *w);
void ClearLog(TestWindow *w);
void Post(const TestWindow *w, const Row *row);
void PostMove(const TestWindow *w, int x, int y);
POINT ClientToScreenPt(const TestWindow *w, int x, int y);

/* A WH_GETMESSAGE hook of the behaviour's own on this thread, removed by TearDown if not before. */
HHOOK AddThreadHook(HOOKPROC proc);
void RemoveThreadHook(HHOOK hook);

/* Retrieves and dispatches everything queued; PumpFor keeps at it for ms, PumpUntil until done()
   holds or ms have gone by (whether it came to hold). */
void Pump(void);
void PumpFor(DWORD ms);
BOOL PumpUntil(BOOL (*done)(void), DWORD ms);

/* Runs a second thread to its end; whether it started (a check). One still running after 10 s
   fails a check and ends the program. */
BOOL RunThread(LPTHREAD_START_ROUTINE run, void *param);

/* enable, then let the hook capture window A, its log cleared. */
BOOL EnableOnA(void);
/* Moves the cursor to client (x, y) of A and starts a hold on key, A's log cleared. */
BOOL HoldAt(int x, int y, double key);

/* The number of rows of a 0-ended list. */
int RowCount(const Row *rows);
/* Whether w's log is the 0-ended list want; on a difference prints both in full. */
BOOL CheckLog(const TestWindow *w, const Row *want, const char *what, ...);
BOOL CheckRows(const Row *got, int count, const Row *want, const char *what, ...);

/* Virtual key of the keystroke that one mouse move posted to A brings during a hold; -1 if what A
   receives is not one synthetic pair and then the move. */
int KeystrokeKey(void);

/* The cursor's display counter, left as it was; SetCursorCount shows or hides until it is count. */
int CursorCount(void);
void SetCursorCount(int count);
POINT CursorPos(void);

/* Sets one virtual key down or up in this thread's keyboard state; ReleaseAllKeys every key up. */
void SetKeyDown(BYTE vk, BOOL down);
void ReleaseAllKeys(void);

#endif
