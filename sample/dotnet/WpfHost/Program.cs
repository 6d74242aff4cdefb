// A sample WPF host for Morvanec2DLLx64.dll: one Window that holds the mouse while the A key is
// down and counts the keystrokes that the library sends for each mouse move. Copy it: it takes the
// DLL from the Morvanec2DLL package and keeps the four rules of a good host (the package's README,
// "Rules of a good host").
//
// NOTE: the library sends its keystrokes to the window of the first message the thread retrieves
// after enable, and WPF's Dispatcher retrieves messages of its own hidden window first: the WPF
// window would see no keystroke. MouseHold.Enable(hwnd) names the window, so it is the host window
// whatever the Dispatcher has queued. WPF's own key and mouse events tell neither the library's
// keystrokes from the keyboard's nor anything of the moves during a hold: the window's messages
// do, through a hook on its HwndSource.
//
// It draws no text: WPF ends the program at the first text it lays out where it finds no Windows
// fonts (a new Wine prefix). It prints what it does. Esc, or closing the window, ends it.
using System;
using System.Runtime.InteropServices;
using System.Windows;
using System.Windows.Controls;
using System.Windows.Interop;
using System.Windows.Media;
using Morvanec2DLL;

static class Program
{
    [STAThread]
    private static int Main()
    {
        var app = new Application();
        var window = new HoldWindow();
        return app.Run(window);
    }
}

sealed class HoldWindow : Window
{
    private const int HostKeyA = 97;  // host code of the A key ('a')
    private const int WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_MOUSEMOVE = 0x0200;
    private const int VK_A = 0x41, VK_ESCAPE = 0x1B;
    private const long KEY_PREVIOUS_DOWN = 0x40000000;

    private nint hwnd;
    private bool hooked;                 // from Enable on
    private bool holding;                // between Hold and Release
    private int steps;
    private POINT moved;                 // where the move being handled went, in screen pixels

    public HoldWindow()
    {
        Title = "Morvanec2DLL WPF host: hold A, move the mouse";
        WindowStartupLocation = WindowStartupLocation.Manual;
        Left = 100;
        Top = 100;
        // About 640 x 480 client pixels at 96 dpi.
        Width = 656;
        Height = 519;
        Content = new Canvas { Background = Brushes.White };
    }

    // The window's handle made, before it is shown: the hook on its messages, the library's hook
    // on this thread, the one that runs the Dispatcher's loop, and this window made the host
    // window before the Dispatcher retrieves a message of its own.
    protected override void OnSourceInitialized(EventArgs e)
    {
        base.OnSourceInitialized(e);
        hwnd = new WindowInteropHelper(this).Handle;
        HwndSource.FromHwnd(hwnd).AddHook(Hook);
        ComponentDispatcher.ThreadPreprocessMessage += OnRetrieved;
        hooked = MouseHold.Enable(hwnd);
        if (!hooked) {
            Console.Error.WriteLine($"enable failed: {NativeExports.DllName} is not beside the program, or Windows refused the hook");
            Close();
        }
    }

    // Shown and drawn once.
    protected override void OnContentRendered(EventArgs e)
    {
        base.OnContentRendered(e);
        var origin = new POINT();
        ClientToScreen(hwnd, ref origin);
        GetClientRect(hwnd, out RECT client);
        Console.WriteLine($"ready: window 0x{hwnd:X}, client {client.right} x {client.bottom} at screen ({origin.x}, {origin.y}), hook in place; " +
                          "press and hold A over it, move the mouse, let go of A");
    }

    // The point of each move as the Dispatcher retrieved it, from its MSG: after it retrieves a
    // message, WPF's Dispatcher looks at the queue again before it dispatches it, and
    // GetMessagePos in Hook then reports a move queued after the one being handled (seen under Wine).
    private void OnRetrieved(ref MSG msg, ref bool handled)
    {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd)
            moved = new POINT { x = msg.pt_x, y = msg.pt_y };
    }

    // The window's messages, before WPF makes events of them.
    private nint Hook(nint window, int message, nint wParam, nint lParam, ref bool handled)
    {
        switch (message) {
        case WM_KEYDOWN when wParam == VK_ESCAPE:
            if (holding)
                EndHold("Esc");
            Close();
            break;
        case WM_KEYDOWN when wParam == VK_A:
            if (MouseHold.IsLibraryKeyDown(lParam)) {
                // One per retrieved move while A is held; with isHotKeyPressed false the library
                // announces that A is up, and the key-up that ends the hold follows.
                if (MouseHold.IsHotKeyPressed)
                    Console.WriteLine($"step {++steps}");
            } else if ((lParam & KEY_PREVIOUS_DOWN) == 0 && !holding) {
                StartHold();
            }
            break;
        case WM_KEYUP when wParam == VK_A:
            // The library has seen this key-up before it got here: when the hot key is up, its own
            // keystroke came first.
            if (holding && !MouseHold.IsLibraryKeyUp(lParam) && !MouseHold.IsHotKeyPressed)
                EndHold("A up, isHotKeyPressed false");
            break;
        case WM_MOUSEMOVE when holding:
            // lParam is the held point: where the pointer went, OnRetrieved took from the move.
            KeepPointerInside();
            break;
        }
        return 0;
    }

    // Another window took the keyboard: the key-up of A will go there, and the hold would never
    // end by itself (rule 3).
    protected override void OnDeactivated(EventArgs e)
    {
        base.OnDeactivated(e);
        if (holding)
            EndHold("window deactivated");
    }

    protected override void OnClosed(EventArgs e)
    {
        if (hooked)
            MouseHold.Disable();
        base.OnClosed(e);
    }

    // Starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this window
    // (rule 1); the mouse captured, so that moves over the thread's other windows come here (rule 2).
    private void StartHold()
    {
        GetCursorPos(out POINT held);
        ScreenToClient(hwnd, ref held);
        MouseHold.Hold(HostKeyA);
        CaptureMouse();
        holding = true;
        Console.WriteLine($"hold: at client ({held.x}, {held.y}), isHotKeyPressed {NativeExports.isHotKeyPressed(0, 0, 0, 0):0.0}, " +
                          $"cursor counter {CursorCount()}");
    }

    // Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
    private void EndHold(string why)
    {
        holding = false;
        MouseHold.Release();
        ReleaseMouseCapture();
        GetCursorPos(out POINT p);
        Console.WriteLine($"end: {why}; cursor back at screen ({p.x}, {p.y}), cursor counter {CursorCount()}");
    }

    // Brings the hidden pointer back to the middle once the move being handled takes it into the
    // outer quarter on any side (rules 2 and 4); the move that follows is one more step. In
    // pixels, as the library's.
    private void KeepPointerInside()
    {
        GetClientRect(hwnd, out RECT r);
        // Where the move went is the retrieved move's own point (its lParam reports the held
        // point; see OnRetrieved): GetCursorPos may already be further, at a move not yet
        // retrieved, with which the return's move would merge: one keystroke for two movements.
        POINT p = moved;
        ScreenToClient(hwnd, ref p);
        int marginX = r.right / 4, marginY = r.bottom / 4;
        if (p.x >= marginX && p.x < r.right - marginX && p.y >= marginY && p.y < r.bottom - marginY)
            return;
        var middle = new POINT { x = r.right / 2, y = r.bottom / 2 };
        ClientToScreen(hwnd, ref middle);
        SetCursorPos(middle.x, middle.y);
    }

    // The calling thread's cursor display counter, left as it was.
    private static int CursorCount()
    {
        ShowCursor(true);
        return ShowCursor(false);
    }

    [StructLayout(LayoutKind.Sequential)]
    private struct POINT { public int x, y; }
    [StructLayout(LayoutKind.Sequential)]
    private struct RECT { public int left, top, right, bottom; }

    [DllImport("user32.dll")]
    private static extern int ShowCursor(bool show);
    [DllImport("user32.dll")]
    private static extern bool GetCursorPos(out POINT p);
    [DllImport("user32.dll")]
    private static extern bool SetCursorPos(int x, int y);
    [DllImport("user32.dll")]
    private static extern bool ScreenToClient(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern bool ClientToScreen(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern bool GetClientRect(nint hwnd, out RECT r);
}
