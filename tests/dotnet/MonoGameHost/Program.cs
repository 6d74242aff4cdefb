// A MonoGame game that holds the mouse while A is down. MonoGame (SDL2 beneath it) reports none of
// the library's keystrokes through its own API (Keyboard.GetState follows the keyboard alone), and
// its Window.Handle is SDL's window, not the HWND: the game finds its HWND among its thread's
// windows and subclasses it, and its window procedure sees what the library sends, as any host's.
// It prints what it does, and a last line that sums the run up, as the sample hosts do.
using System;
using System.Runtime.InteropServices;
using Microsoft.Xna.Framework;
using Microsoft.Xna.Framework.Graphics;
using Morvanec2DLL;

static class Program
{
    private static int Main()
    {
        using var game = new HoldGame();
        game.Run();
        return 0;
    }
}

sealed class HoldGame : Game
{
    private const int HostKeyA = 97;  // host code of the A key ('a')
    private const uint WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_MOUSEMOVE = 0x0200;
    private const nuint VK_A = 0x41, VK_ESCAPE = 0x1B;
    private const nint KEY_PREVIOUS_DOWN = 0x40000000;
    private const int GWLP_WNDPROC = -4;

    private readonly GraphicsDeviceManager graphics;
    private nint hwnd, frameworkProcedure;
    // NOTE: the subclass procedure must be held for as long as it is the window's: a delegate that
    // nothing holds is collected, and the next message into it ends the process. Unhook puts SDL's
    // procedure back before the game lets go of it.
    private readonly WndProc procedure;
    private bool holding, ready, unhooked;
    private int holds, steps, movesAtHeld, movesElsewhere, endedByKey, counterBefore;
    private POINT held;
    private float hotKeyAtHold = -1, hotKeyAtEnd = -1;

    public HoldGame()
    {
        graphics = new GraphicsDeviceManager(this) { PreferredBackBufferWidth = 640, PreferredBackBufferHeight = 480 };
        procedure = Subclass;
    }

    protected override void Initialize()
    {
        base.Initialize();
        Window.Title = "Morvanec2DLL MonoGame host: hold A, move the mouse";
        Window.Position = new Point(100, 100);
        // The game's window: SDL's among this thread's.
        EnumThreadWindows(GetCurrentThreadId(), (window, _) => {
            var name = new char[16];
            int length = GetClassNameW(window, name, name.Length);
            if (new string(name, 0, length) != "SDL_app")
                return true;
            hwnd = window;
            return false;
        }, 0);
        frameworkProcedure = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, Marshal.GetFunctionPointerForDelegate(procedure));
        counterBefore = CursorCount();
        // On the game's thread, the one that pumps SDL's events, and its window made the host window.
        if (hwnd == 0 || !MouseHold.Enable(hwnd)) {
            Console.Error.WriteLine($"enable failed (window 0x{hwnd:X})");
            Exit();
        }
    }

    protected override void Draw(GameTime gameTime)
    {
        GraphicsDevice.Clear(Color.CornflowerBlue);
        base.Draw(gameTime);
        if (!ready && hwnd != 0) {
            ready = true;
            var origin = new POINT();
            ClientToScreen(hwnd, ref origin);
            Console.WriteLine($"ready: window 0x{hwnd:X}, client {Window.ClientBounds.Width} x {Window.ClientBounds.Height} at screen ({origin.x}, {origin.y}), hook in place; " +
                              "press and hold A over it, move the mouse, let go of A");
        }
    }

    protected override void OnExiting(object sender, ExitingEventArgs args)
    {
        Unhook();
        Console.WriteLine($"dotnet_monogame: holds={holds} steps={steps} moves_at_held={movesAtHeld} " +
                          $"moves_elsewhere={movesElsewhere} ended_by_key={endedByKey} ended_by_focus=0 " +
                          $"hot_key={hotKeyAtHold:0.0},{hotKeyAtEnd:0.0} cursor_counter={counterBefore},{CursorCount()}");
        base.OnExiting(sender, args);
    }

    // Whatever the game ends by, before SDL destroys its window and the runtime goes.
    protected override void Dispose(bool disposing)
    {
        Unhook();
        base.Dispose(disposing);
    }

    // The library's hook off and SDL's own window procedure back. SDL's window outlives the game's
    // code: it is destroyed when the game is disposed, and messages reach it while the runtime shuts
    // down, when the subclass procedure's entry point no longer exists.
    private void Unhook()
    {
        if (unhooked)
            return;
        unhooked = true;
        MouseHold.Disable();
        if (frameworkProcedure != 0)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, frameworkProcedure);
    }

    // The game window's messages, before SDL's window procedure.
    private nint Subclass(nint window, uint message, nuint wParam, nint lParam)
    {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            if (holding)
                EndHold("Esc");
            Exit();
        } else if (message == WM_KEYDOWN && wParam == VK_A) {
            if (MouseHold.IsLibraryKeyDown(lParam)) {
                if (MouseHold.IsHotKeyPressed)
                    Console.WriteLine($"step {++steps}");
                return 0;
            }
            if ((lParam & KEY_PREVIOUS_DOWN) == 0 && !holding)
                StartHold();
        } else if (message == WM_KEYUP && wParam == VK_A) {
            if (MouseHold.IsLibraryKeyUp(lParam))
                return 0;
            if (holding && !MouseHold.IsHotKeyPressed) {
                hotKeyAtEnd = NativeExports.isHotKeyPressed(0, 0, 0, 0);
                endedByKey++;
                EndHold("A up, isHotKeyPressed false");
            }
        } else if (message == WM_MOUSEMOVE && holding) {
            int x = (short)(lParam & 0xFFFF), y = (short)((lParam >> 16) & 0xFFFF);
            if (x == held.x && y == held.y)
                movesAtHeld++;
            else
                movesElsewhere++;
        }
        return CallWindowProcW(frameworkProcedure, window, message, wParam, lParam);
    }

    private void StartHold()
    {
        GetCursorPos(out held);
        ScreenToClient(hwnd, ref held);
        MouseHold.Hold(HostKeyA);
        SetCapture(hwnd);
        holding = true;
        holds++;
        hotKeyAtHold = NativeExports.isHotKeyPressed(0, 0, 0, 0);
        Console.WriteLine($"hold: at client ({held.x}, {held.y}), isHotKeyPressed {hotKeyAtHold:0.0}, cursor counter {CursorCount()}");
    }

    private void EndHold(string why)
    {
        holding = false;
        MouseHold.Release();
        ReleaseCapture();
        GetCursorPos(out POINT p);
        Console.WriteLine($"end: {why}; cursor back at screen ({p.x}, {p.y}), cursor counter {CursorCount()}");
    }

    private static int CursorCount()
    {
        ShowCursor(true);
        return ShowCursor(false);
    }

    private delegate nint WndProc(nint hwnd, uint message, nuint wParam, nint lParam);
    private delegate bool EnumWindowsProc(nint hwnd, nint param);

    [StructLayout(LayoutKind.Sequential)]
    private struct POINT { public int x, y; }

    [DllImport("kernel32.dll")]
    private static extern uint GetCurrentThreadId();
    [DllImport("user32.dll")]
    private static extern bool EnumThreadWindows(uint thread, EnumWindowsProc proc, nint param);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)]
    private static extern int GetClassNameW(nint hwnd, char[] name, int size);
    [DllImport("user32.dll")]
    private static extern nint SetWindowLongPtrW(nint hwnd, int index, nint value);
    [DllImport("user32.dll")]
    private static extern nint CallWindowProcW(nint proc, nint hwnd, uint message, nuint wParam, nint lParam);
    [DllImport("user32.dll")]
    private static extern int ShowCursor(bool show);
    [DllImport("user32.dll")]
    private static extern bool GetCursorPos(out POINT p);
    [DllImport("user32.dll")]
    private static extern bool ScreenToClient(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern bool ClientToScreen(nint hwnd, ref POINT p);
    [DllImport("user32.dll")]
    private static extern nint SetCapture(nint hwnd);
    [DllImport("user32.dll")]
    private static extern bool ReleaseCapture();
}
