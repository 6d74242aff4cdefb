// Morvanec2DLLx64.dll: holds the mouse for a host window.
//
// enable hooks the calling thread's message retrieval (WH_GETMESSAGE). While a hold is on, every
// WM_MOUSEMOVE that thread retrieves is rewritten to the held point and announced to the host
// window as a press and release of the hot key; a key-up that finds the hot key up is noted for
// isHotKeyPressed and announced the same way. Everything runs on the host's thread: no locks.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Morvanec2DLL.h"

#if defined(_MSC_VER)
// Built without the C runtime, which is where this marker of floating-point use normally comes
// from; the compiler references it from any code that uses floating point.
extern "C" int _fltused = 0;
#endif

// Library state: zero at load, shared by the exports and the hook procedure.
static HHOOK getMsgHook;     // the installed WH_GETMESSAGE hook, null when none
static DWORD hookThread;     // the thread getMsgHook is installed on
static HWND hwnd;            // host window: the first hooked message's window; kept until its thread ends
static LPARAM mousePt;       // held point, packed like a WM_MOUSEMOVE lParam, client coordinates of hwnd
static bool selfMsg;         // our own keystroke pair is being delivered: pass everything through
static bool isHoldMouse;     // a hold is on
static bool hotKeyPressed;   // hot key last seen down (taken as down when the hold starts)
static WORD hotKey;          // hot key as translated; its low byte is the virtual key tested
static BYTE eventKey;        // virtual key of the synthetic keystrokes
static BYTE keyStates[256];  // the thread's keyboard state, read on a key-up during a hold

// Host key code (0 to 256) to Windows virtual key. Identity except '+' and ',' (43, 44),
// 'a'..'z' (97..122) to the letter keys, 249 to Home and 252..255 to the arrow keys.
// Entry 256 needs 16 bits; its low byte, the virtual key used, is 0.
static constexpr WORD traduc[256 + 1] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42, 187, 188,  45,  46,  47,
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
     64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
     96,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
    160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
    192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,
    240, 241, 242, 243, 244, 245, 246, 247, 248,  36, 250, 251,  37,  38,  39,  40,
    256,
};
static_assert(sizeof(traduc) / sizeof(traduc[0]) == 257, "one entry per host code 0..256");
static_assert(traduc[43] == VK_OEM_PLUS && traduc[44] == VK_OEM_COMMA, "punctuation rows");
static_assert(traduc[97] == 'A' && traduc[122] == 'Z', "letter rows: host codes 'a'..'z'");
static_assert(traduc[249] == VK_HOME && traduc[252] == VK_LEFT && traduc[255] == VK_DOWN, "navigation rows");

// Keystroke lParams, as the public header names them for hosts: the key-down has repeat count 0
// and the extended bit; the key-up has repeat count 1, the extended, previous-state and
// transition bits, sign-extended to 64 bits. A real key-down counts at least one repeat, so hosts
// tell the synthetic key-down from a real one by its count of 0: the values are part of what
// hosts rely on and never change.
static const LPARAM keyDownLParam = MORVANEC2DLL_KEYDOWN_LPARAM;
static const LPARAM keyUpLParam = MORVANEC2DLL_KEYUP_LPARAM;

// Reads the calling thread's keyboard state into keyStates.
static void GetKeysState()
{
    GetKeyboardState(keyStates);
}

// Whether keyStates shows key down.
static bool isKeyPressed(unsigned char key)
{
    return (keyStates[key] >> 7) != 0;
}

// Whether the hot key is down now, by the thread's keyboard state.
static bool CheckHotKey()
{
    GetKeysState();
    return isKeyPressed(static_cast<unsigned char>(hotKey & 0xFF));
}

// Delivers a key-down straight to the host window's procedure.
static void SendKeyDown(unsigned char key)
{
    SendMessageA(hwnd, WM_KEYDOWN, key, keyDownLParam);
}

// Delivers a key-up straight to the host window's procedure.
static void SendKeyUp(unsigned char key)
{
    SendMessageA(hwnd, WM_KEYUP, key, keyUpLParam);
}

// One synthetic press and release of eventKey. The host may start or end a hold while handling
// the key-down, so each half reads eventKey as it goes out; messages that the host retrieves
// meanwhile must pass through untouched.
static void SendKeystroke()
{
    selfMsg = true;
    SendKeyDown(eventKey);
    SendKeyUp(eventKey);
    selfMsg = false;
}

// Sees each message the hooked thread retrieves, before the host does.
static LRESULT CALLBACK GetMsgProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code != HC_ACTION || selfMsg)
        return CallNextHookEx(getMsgHook, code, wParam, lParam);

    MSG *msg = reinterpret_cast<MSG *>(lParam);
    if (!hwnd)
        hwnd = msg->hwnd;

    if (msg->message == WM_MOUSEMOVE && isHoldMouse) {
        msg->lParam = mousePt;
        SendKeystroke();
    }
    if (msg->message == WM_KEYUP && isHoldMouse) {
        hotKeyPressed = CheckHotKey();
        if (!hotKeyPressed)
            SendKeystroke();
    }
    return CallNextHookEx(getMsgHook, code, wParam, lParam);
}

// Host key code to traduc index: truncated toward zero; outside the table (NaN too) it is 0,
// checked before converting since an out-of-range double has no int value.
static int KeyIndex(double key)
{
    return (key > -1.0 && key < 257.0) ? static_cast<int>(key) : 0;
}

// The host calls every function of the library with one calling shape: a pointer-sized integer,
// a double and two more pointer-sized integers, a double back (a float for isHotKeyPressed). So
// each export takes all four though only holdMouse reads one. init is there because the host
// expects it; there is nothing to set up, as all the state above is zero once the library is loaded.
extern "C" {

double init(intptr_t, double, intptr_t, intptr_t)
{
    return 0.0;
}

double enable(intptr_t, double, intptr_t, intptr_t)
{
    if (!getMsgHook) {
        hookThread = GetCurrentThreadId();
        getMsgHook = SetWindowsHookExA(WH_GETMESSAGE, GetMsgProc, NULL, hookThread);
    }
    return getMsgHook ? 1.0 : 0.0;
}

double disable(intptr_t, double, intptr_t, intptr_t)
{
    UnhookWindowsHookEx(getMsgHook);
    getMsgHook = NULL;
    return 0.0;
}

double holdMouse(intptr_t, double key, intptr_t, intptr_t)
{
    // Zeroed so that a failed GetCursorPos leaves a defined point, not stack garbage. Member by
    // member: unoptimised, clang-cl makes `= {0, 0}` a memset call, and no C runtime is linked.
    POINT pt;
    pt.x = 0;
    pt.y = 0;
    GetCursorPos(&pt);
    // Before the hook has captured a window, hwnd is null and the call fails leaving pt as it is:
    // the held point stays in screen coordinates, and releaseMouse's ClientToScreen fails alike.
    ScreenToClient(hwnd, &pt);
    DWORD packed = (static_cast<DWORD>(pt.x) & 0xFFFF) | ((static_cast<DWORD>(pt.y) & 0xFFFF) << 16);
    mousePt = static_cast<LONG>(packed);

    hotKey = traduc[KeyIndex(key)];
    eventKey = static_cast<BYTE>(hotKey & 0xFF);
    hotKeyPressed = true;
    isHoldMouse = true;
    ShowCursor(FALSE);
    return 0.0;
}

double releaseMouse(intptr_t, double, intptr_t, intptr_t)
{
    isHoldMouse = false;
    POINT pt = {static_cast<SHORT>(LOWORD(mousePt)), static_cast<SHORT>(HIWORD(mousePt))};
    // With no host window yet this fails and pt stays the screen point holdMouse kept.
    ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
    ShowCursor(TRUE);
    return 0.0;
}

float isHotKeyPressed(intptr_t, double, intptr_t, intptr_t)
{
    return hotKeyPressed ? 1.0f : 0.0f;
}

} // extern "C"

// The hooked thread is ending. Windows removes its hooks and destroys its windows, so the handle
// kept would make every later enable, on any thread, answer 1.0 with no hook in place, and the
// keystrokes would go to a window that is gone: both are let go of, so the next enable hooks its
// own thread and the hook captures a window of it. A host window of another thread stays.
static void HookThreadEnding()
{
    UnhookWindowsHookEx(getMsgHook);
    getMsgHook = NULL;
    const DWORD owner = GetWindowThreadProcessId(hwnd, NULL);
    if (owner == hookThread || owner == 0)
        hwnd = NULL;
}

// Runs at load and unload, and as each thread ends. A host that frees the library while enabled
// would leave Windows calling a hook procedure that is no longer mapped, so the hook goes with the
// library. At process exit (reserved non-null) nothing more will be retrieved and nothing is done.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved && getMsgHook) {
        UnhookWindowsHookEx(getMsgHook);
        getMsgHook = NULL;
    }
    if (reason == DLL_THREAD_DETACH && getMsgHook && GetCurrentThreadId() == hookThread)
        HookThreadEnding();
    return TRUE;
}
