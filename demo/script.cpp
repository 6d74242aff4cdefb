// The demo's scripted run: the sample host (demo.cpp) as it is, its window driven with real input
// and watched from outside its code. This program starts the sample's own main (compiled here as
// SampleMain, see demo/CMakeLists.txt), catches the creation of its window, and from the sample's
// message loop drives the window, sees through a subclass what reaches its window procedure,
// checks it against what the library promises and the rules of a good host, and can save a
// picture of the window during a hold. The input is real input (hostkit/real_input.h: through the
// X server under Wine, SendInput on Windows).
//
//   morvanec_demo_script [--shot FILE.png]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "Morvanec2DLL.h"
#include "hostkit/cursor.h"
#include "hostkit/pump.h"
#include "hostkit/real_input.h"
#include "hostkit/window.h"

// The sample's main (demo.cpp).
int SampleMain(void);

// What the sample's window procedure received, as the subclass saw it.
struct Seen {
    int presses;       // real key-downs of A, auto-repeats aside
    int repeats;       // auto-repeat key-downs of A
    int keyUps;        // real key-ups of A
    int steps;         // the library's key-downs of A
    int movesHeld;     // mouse moves while the window held the capture (during a hold)
    int movesWrong;    // of those, moves that did not report the held point
    POINT heldScreen;  // the pointer when A went down: the held point on the screen
    POINT heldClient;  // the same in client coordinates
};
static Seen seen;
static WNDPROC sampleProc;

static bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Moves the pointer to client (x, y) and runs the message loop until it is there (or until the
// host has brought it back to the middle of the window) and a little longer, so that each move is
// retrieved on its own rather than merged with the next.
static void MoveInWindow(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    const POINT middle = ClientMiddle(hwnd);
    MovePointer(p);
    PumpUntil([p, middle] {
        const POINT now = CursorPos();
        return SamePoint(now, p) || SamePoint(now, middle);
    }, 5000);
    PumpFor(100);
}

// CRC-32 as PNG chunks carry it (the zlib one), continued from crc.
static unsigned long Crc32(const unsigned char *p, size_t n, unsigned long crc)
{
    crc = ~crc & 0xFFFFFFFFul;
    while (n--) {
        crc ^= *p++;
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return ~crc & 0xFFFFFFFFul;
}

static void PutBE32(std::vector<unsigned char> &out, unsigned long v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

// One PNG chunk: length, type, data, CRC of type and data.
static void PutChunk(std::vector<unsigned char> &png, const char *type, const std::vector<unsigned char> &data)
{
    PutBE32(png, (unsigned long)data.size());
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, Crc32(&png[start], png.size() - start, 0));
}

// Saves the window's client area as it is on the screen as a PNG: 8-bit RGB rows, each with
// filter 0, in a zlib stream of stored blocks. No compression, so no encoder is needed, and any
// reader opens it.
static bool SaveWindowPng(HWND hwnd, const char *file)
{
    RECT r;
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, NULL, reinterpret_cast<POINT *>(&r), 2);
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    void *bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bitmap) {
        DeleteDC(mem);
        ReleaseDC(NULL, screen);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();

    std::vector<unsigned char> raw;  // the image data before zlib: a filter byte, then RGB, per row
    const unsigned char *bgrx = static_cast<const unsigned char *>(bits);
    for (int y = 0; y < h; y++) {
        raw.push_back(0);
        for (int x = 0; x < w; x++, bgrx += 4) {
            raw.push_back(bgrx[2]);
            raw.push_back(bgrx[1]);
            raw.push_back(bgrx[0]);
        }
    }
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);

    std::vector<unsigned char> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.push_back(at + n == raw.size());  // BFINAL on the last block, BTYPE 00: stored
        zlib.push_back((unsigned char)n);
        zlib.push_back((unsigned char)(n >> 8));
        zlib.push_back((unsigned char)~n);
        zlib.push_back((unsigned char)(~n >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    }
    unsigned long a = 1, b = 0;  // Adler-32 of the image data
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(zlib, (b << 16) | a);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBE32(header, (unsigned long)w);
    PutBE32(header, (unsigned long)h);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits per sample, RGB, deflate, filter 0, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    FILE *f = fopen(file, "wb");
    if (!f)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && ok;
}

// Checks one condition of the scripted run; prints it and returns whether it held.
static bool Check(bool ok, const char *what)
{
    printf("  [%s] %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// Sees each message before the sample's window procedure does, and passes it on.
static LRESULT CALLBACK Watch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == 'A') {
        if (lParam == MORVANEC2DLL_KEYDOWN_LPARAM) {
            seen.steps++;
        } else if (lParam & MORVANEC2DLL_KEY_PREVIOUS_DOWN) {
            seen.repeats++;
        } else {
            seen.presses++;
            GetCursorPos(&seen.heldScreen);
            seen.heldClient = seen.heldScreen;
            ScreenToClient(hwnd, &seen.heldClient);
        }
    } else if (message == WM_KEYUP && wParam == 'A' && lParam != MORVANEC2DLL_KEYUP_LPARAM) {
        seen.keyUps++;
    } else if (message == WM_MOUSEMOVE && GetCapture() == hwnd) {
        seen.movesHeld++;
        seen.movesWrong += (short)LOWORD(lParam) != seen.heldClient.x || (short)HIWORD(lParam) != seen.heldClient.y;
    }
    return CallWindowProcA(sampleProc, hwnd, message, wParam, lParam);
}

// Two holds. The first: A down, moves inside the window, one into its outer quarter (the host
// brings the pointer back to the middle), A up. The second: A down, a click on another window
// (the host ends the hold), A up over there. Then the verdict.
static int RunScript(HWND hwnd, const char *shot)
{
    sampleProc = (WNDPROC)SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)Watch);
    RECT frame;
    GetWindowRect(hwnd, &frame);
    OtherThreadWindow other({frame.right + 40, frame.top, frame.right + 280, frame.top + 160});
    ActivateWindow(hwnd);
    PumpFor(200);
    const int counterBefore = CursorCount();
    const char *input = InputThroughX() ? "xdotool" : "SendInput";
    HeldKey a('a');
    auto holding = [hwnd] { return GetCapture() == hwnd; };
    MoveInWindow(hwnd, 200, 260);
    PumpFor(100);

    printf("-- %s: A down\n", input);
    a.Press();
    PumpUntil(holding, 5000);
    const bool captured = holding();
    const int counterDuringHold = CursorCount();
    const POINT heldFirst = seen.heldScreen;
    printf("-- %s: four mouse moves inside the window, the message loop run after each\n", input);
    const int path[4][2] = {{330, 200}, {400, 300}, {250, 320}, {300, 180}};
    for (const auto &p : path)
        MoveInWindow(hwnd, p[0], p[1]);
    printf("-- %s: a move into the window's outer quarter\n", input);
    MoveInWindow(hwnd, 560, 230);
    const bool broughtBack = SamePoint(CursorPos(), ClientMiddle(hwnd));
    bool saved = false;
    if (shot) {
        PumpFor(200);
        saved = SaveWindowPng(hwnd, shot);
    }
    const int stepsHeld = seen.steps, moves = seen.movesHeld;
    printf("-- %s: A up\n", input);
    a.Release();
    PumpUntil([holding] { return !holding(); }, 5000);
    PumpFor(100);
    const POINT afterKey = CursorPos();
    const int counterAfterKey = CursorCount();
    const int stepsAfterKey = seen.steps;
    const bool endedByKey = !holding() && seen.keyUps == 1;

    printf("-- %s: A down again, then a click on another window while A is still down\n", input);
    a.Press();
    PumpUntil(holding, 5000);
    const bool secondHold = holding();
    const POINT otherMiddle = other.Middle();
    ClickAt(otherMiddle);
    PumpUntil([holding] { return !holding(); }, 5000);
    PumpFor(100);
    const POINT afterFocus = CursorPos();
    const int counterAfterFocus = CursorCount();
    const bool endedByFocus = secondHold && !holding();
    printf("-- %s: the pointer over the other window, and A up, which goes there\n", input);
    // HACK: the key-up goes where the pointer is (see the NOTE on key events without a window
    // manager in hostkit/real_input.h), and releaseMouse has put it back over the host window.
    MovePointer(otherMiddle);
    PumpFor(100);
    a.Release();
    PumpUntil([&other] { return other.keyUps > 0; }, 5000);
    PumpFor(100);

    printf("verdict checks:\n");
    bool ok = Check(counterDuringHold == counterBefore - 1, "holdMouse hid the cursor (display counter one lower)");
    ok &= Check(captured, "the mouse was captured for the hold");
    ok &= Check(moves > 0 && seen.movesWrong == 0, "every mouse move during the hold reported the held point");
    ok &= Check(stepsHeld == moves, "one synthetic keystroke per mouse move retrieved");
    ok &= Check(broughtBack, "the hidden pointer, gone near the window's edge, was brought back to the middle");
    ok &= Check(endedByKey && stepsAfterKey == stepsHeld + 1,
                "letting go of A was noticed, with one more keystroke, and ended the hold");
    ok &= Check(SamePoint(afterKey, heldFirst) && counterAfterKey == counterBefore,
                "releaseMouse put the cursor back at the held point and showed it; the capture went with the hold");
    ok &= Check(seen.presses == 2 && secondHold, "one hold per press of A, its auto-repeats ignored");
    ok &= Check(endedByFocus && SamePoint(afterFocus, seen.heldScreen) && counterAfterFocus == counterBefore,
                "a click on another window ended the second hold: cursor back at its held point, shown");
    ok &= Check(other.keyUps > 0 && seen.keyUps == 1 && !holding(),
                "the key-up of A went to the other window, not to the host");
    if (shot)
        ok &= Check(saved, "a picture of the window during the first hold was saved");
    printf("%s: %d moves held at (%ld, %ld), %d steps; holds ended by letting go of A and by a click on another "
           "window; auto-repeat key-downs ignored: %d\n",
           ok ? "PASS" : "FAIL", moves, seen.heldClient.x, seen.heldClient.y, seen.steps, seen.repeats);
    fflush(stdout);
    return ok ? 0 : 1;
}

static HHOOK creationHook;
static HWND sampleWindow;
static const char *shotFile;
static int scriptResult = 1;

// Runs the script once the sample's loop is running, then closes the window, which ends the loop.
static void CALLBACK StartScript(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    scriptResult = RunScript(sampleWindow, shotFile);
    DestroyWindow(sampleWindow);
}

// Catches the creation of the sample's window, and starts the script from its loop.
static LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    char name[32];
    if (code == HCBT_CREATEWND && !sampleWindow && GetClassNameA((HWND)wParam, name, sizeof name) &&
        strcmp(name, "MorvanecDemo") == 0) {
        sampleWindow = (HWND)wParam;
        SetTimer(NULL, 0, 0, StartScript);
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            shotFile = argv[++i];
        } else {
            fprintf(stderr, "usage: morvanec_demo_script [--shot FILE.png]\n");
            return 2;
        }
    }
    creationHook = SetWindowsHookExA(WH_CBT, WatchCreation, NULL, GetCurrentThreadId());
    const int sample = SampleMain();
    UnhookWindowsHookEx(creationHook);
    if (!sampleWindow)
        printf("FAIL: the sample made no window\n");
    return sample != 0 ? sample : scriptResult;
}
