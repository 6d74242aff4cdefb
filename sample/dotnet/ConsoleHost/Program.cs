// A sample .NET host for Morvanec2DLLx64.dll: a console program with one window of its own and its
// message loop, which holds the mouse while the A key is down and counts the keystrokes that the
// library sends for each mouse move. Copy it: it takes the DLL from the Morvanec2DLL package and
// keeps the four rules of a good host (the package's README, "Rules of a good host"):
//
//   1. Hold only once the loop has retrieved a message for the window: here from WM_KEYDOWN;
//   2. the mouse captured for the hold, and the hidden pointer kept over the window;
//   3. the hold ended when the window is deactivated or loses the focus;
//   4. the hidden pointer kept off the screen edge, where it would stop, and the steps with it.
//
// It prints what it does. Esc, or closing the window, ends it.
//   dotnet publish -r win-x64 --self-contained      (or -r win-arm64)
using System;
using System.Runtime.InteropServices;
using Morvanec2DLL;

static partial class Program
{
    private const int HostKeyA = 97;  // host code of the A key ('a')
    private const string ClassName = "Morvanec2DLLConsoleHost";

    private static bool holding;        // between Hold and Release
    private static int steps;
    // NOTE: a window procedure handed to Windows must outlive the window: a delegate that nothing
    // holds is collected, and the next message into it ends the process.
    private static readonly WndProc procedure = WindowProc;

    private static int Main()
    {
        nint instance = GetModuleHandleW(null);
        var cls = new WNDCLASSEXW {
            cbSize = (uint)Marshal.SizeOf<WNDCLASSEXW>(),
            lpfnWndProc = Marshal.GetFunctionPointerForDelegate(procedure),
            hInstance = instance,
            hCursor = LoadCursorW(0, IDC_ARROW),
            hbrBackground = COLOR_WINDOW + 1,
            lpszClassName = ClassName,
        };
        if (RegisterClassExW(ref cls) == 0)
            return Fail("RegisterClassEx");
        nint hwnd = CreateWindowExW(0, ClassName, "Morvanec2DLL .NET console host: hold A, move the mouse",
                                    WS_OVERLAPPEDWINDOW, 100, 100, 656, 519, 0, 0, instance, 0);
        if (hwnd == 0)
            return Fail("CreateWindowEx");
        ShowWindow(hwnd, SW_SHOW);
        // On this thread, the one that runs the window's loop (the hook sees only its messages),
        // with this window named the host window.
        if (!MouseHold.Enable(hwnd)) {
            Console.Error.WriteLine($"enable failed: {NativeExports.DllName} is not beside the program, or Windows refused the hook");
            // Its procedure is a delegate of this program's: the window goes before the runtime.
            DestroyWindow(hwnd);
            return 1;
        }
        var origin = new POINT();
        ClientToScreen(hwnd, ref origin);
        GetClientRect(hwnd, out RECT client);
        Console.WriteLine($"ready: window 0x{hwnd:X}, client {client.right} x {client.bottom} at screen ({origin.x}, {origin.y}), hook in place; " +
                          "press and hold A over it, move the mouse, let go of A");

        while (GetMessageW(out MSG msg, 0, 0, 0) > 0) {
            TranslateMessage(ref msg);
            DispatchMessageW(ref msg);
        }
        MouseHold.Disable();
        return 0;
    }

    private static int Fail(string what)
    {
        Console.Error.WriteLine($"{what} failed (error {Marshal.GetLastPInvokeError()})");
        return 1;
    }

    // The calling thread's cursor display counter, left as it was.
    private static int CursorCount()
    {
        ShowCursor(true);
        return ShowCursor(false);
    }

    // Starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this window
    // (rule 1): the held point is then measured in this window's client coordinates.
    private static void StartHold(nint hwnd)
    {
        GetCursorPos(out POINT held);
        ScreenToClient(hwnd, ref held);
        MouseHold.Hold(HostKeyA);
        // Moves over this thread's other windows come to this one while it holds the capture (rule 2).
        SetCapture(hwnd);
        holding = true;
        Console.WriteLine($"hold: at client ({held.x}, {held.y}), isHotKeyPressed {NativeExports.isHotKeyPressed(0, 0, 0, 0):0.0}, " +
                          $"cursor counter {CursorCount()}");
    }

    // Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
    private static void EndHold(string why)
    {
        holding = false;
        MouseHold.Release();
        ReleaseCapture();
        GetCursorPos(out POINT p);
        Console.WriteLine($"end: {why}; cursor back at screen ({p.x}, {p.y}), cursor counter {CursorCount()}");
    }

    // Brings the hidden pointer back to the middle of the window once the move being handled takes
    // it into the outer quarter on any side (rules 2 and 4). SetCursorPos queues a move of its own,
    // which the library turns into one more keystroke.
    private static void KeepPointerInside(nint hwnd)
    {
        GetClientRect(hwnd, out RECT r);
        if (r.right <= 0 || r.bottom <= 0)
            return;
        // Where the move went is GetMessagePos's point, the retrieved move's own (its lParam
        // reports the held point): GetCursorPos may already be further, at a move not yet
        // retrieved, with which the return's move would merge: one keystroke for two movements.
        uint at = GetMessagePos();
        var p = new POINT { x = (short)(at & 0xFFFF), y = (short)(at >> 16) };
        ScreenToClient(hwnd, ref p);
        int marginX = r.right / 4, marginY = r.bottom / 4;
        if (p.x >= marginX && p.x < r.right - marginX && p.y >= marginY && p.y < r.bottom - marginY)
            return;
        var middle = new POINT { x = r.right / 2, y = r.bottom / 2 };
        ClientToScreen(hwnd, ref middle);
        SetCursorPos(middle.x, middle.y);
    }

    private static nint WindowProc(nint hwnd, uint message, nuint wParam, nint lParam)
    {
        switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                if (holding)
                    EndHold("Esc");
                DestroyWindow(hwnd);
                return 0;
            }
            if (wParam != 'A')
                break;
            if (MouseHold.IsLibraryKeyDown(lParam)) {
                // One per retrieved move while A is held; with isHotKeyPressed false the library
                // announces that A is up, and the key-up that ends the hold follows.
                if (MouseHold.IsHotKeyPressed)
                    Console.WriteLine($"step {++steps}");
            } else if ((lParam & KEY_PREVIOUS_DOWN) == 0 && !holding) {
                StartHold(hwnd);
            }
            return 0;
        case WM_KEYUP:
            // The library has seen this key-up before it got here: when the hot key is up, its own
            // keystroke came first.
            if (holding && !MouseHold.IsLibraryKeyUp(lParam) && !MouseHold.IsHotKeyPressed)
                EndHold("A up, isHotKeyPressed false");
            return 0;
        case WM_MOUSEMOVE:
            // lParam is the held point: where the pointer went, KeepPointerInside asks GetMessagePos.
            if (holding)
                KeepPointerInside(hwnd);
            return 0;
        case WM_ACTIVATE:
        case WM_KILLFOCUS:
            // Another window took the keyboard: the key-up of A will go there, and the hold would
            // never end by itself (rule 3).
            if (holding && (message == WM_KILLFOCUS || (wParam & 0xFFFF) == WA_INACTIVE))
                EndHold(message == WM_KILLFOCUS ? "focus lost" : "window deactivated");
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    private const uint WM_DESTROY = 0x0002, WM_ACTIVATE = 0x0006, WM_KILLFOCUS = 0x0008;
    private const uint WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_MOUSEMOVE = 0x0200;
    private const nuint VK_ESCAPE = 0x1B;
    private const nuint WA_INACTIVE = 0;
    private const nint KEY_PREVIOUS_DOWN = 0x40000000;
    private const uint WS_OVERLAPPEDWINDOW = 0x00CF0000;
    private const int SW_SHOW = 5, COLOR_WINDOW = 5;
    private const nint IDC_ARROW = 32512;

    private delegate nint WndProc(nint hwnd, uint message, nuint wParam, nint lParam);

    [StructLayout(LayoutKind.Sequential)]
    private struct POINT { public int x, y; }
    [StructLayout(LayoutKind.Sequential)]
    private struct RECT { public int left, top, right, bottom; }
    [StructLayout(LayoutKind.Sequential)]
    private struct MSG
    {
        public nint hwnd;
        public uint message;
        public nuint wParam;
        public nint lParam;
        public uint time;
        public POINT pt;
        public uint lPrivate;
    }
    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    private struct WNDCLASSEXW
    {
        public uint cbSize, style;
        public nint lpfnWndProc;
        public int cbClsExtra, cbWndExtra;
        public nint hInstance, hIcon, hCursor, hbrBackground;
        public string? lpszMenuName, lpszClassName;
        public nint hIconSm;
    }

    [DllImport("kernel32.dll", CharSet = CharSet.Unicode)]
    private static extern nint GetModuleHandleW(string? name);
    [DllImport("user32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
    private static extern ushort RegisterClassExW(ref WNDCLASSEXW cls);
    [DllImport("user32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
    private static extern nint CreateWindowExW(uint exStyle, string cls, string title, uint style, int x, int y,
                                               int width, int height, nint parent, nint menu, nint instance, nint param);
    [DllImport("user32.dll")]
    private static extern bool ShowWindow(nint hwnd, int show);
    [DllImport("user32.dll")]
    private static extern bool DestroyWindow(nint hwnd);
    [DllImport("user32.dll")]
    private static extern nint LoadCursorW(nint instance, nint name);
    [DllImport("user32.dll")]
    private static extern int GetMessageW(out MSG msg, nint hwnd, uint min, uint max);
    [DllImport("user32.dll")]
    private static extern bool TranslateMessage(ref MSG msg);
    [DllImport("user32.dll")]
    private static extern nint DispatchMessageW(ref MSG msg);
    [DllImport("user32.dll")]
    private static extern nint DefWindowProcW(nint hwnd, uint message, nuint wParam, nint lParam);
    [DllImport("user32.dll")]
    private static extern void PostQuitMessage(int code);
    [DllImport("user32.dll")]
    private static extern int ShowCursor(bool show);
    [DllImport("user32.dll")]
    private static extern bool GetCursorPos(out POINT p);
    [DllImport("user32.dll")]
    private static extern uint GetMessagePos();
    [DllImport("user32.dll")]
    private static extern bool SetCursorPos(int x, int y);
    [DllImport("user32.dll")]
    private static extern bool ScreenToClient(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern bool ClientToScreen(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern bool GetClientRect(nint hwnd, out RECT r);
    [DllImport("user32.dll")]
    private static extern nint SetCapture(nint hwnd);
    [DllImport("user32.dll")]
    private static extern bool ReleaseCapture();
}
