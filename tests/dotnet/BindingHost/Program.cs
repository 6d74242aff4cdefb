// The binding's calls checked against the real DLL, with the exact values a host relies on: a
// console program with two windows, its host window and another one as WPF's Dispatcher has,
// driven by messages it posts to itself (no input: the samples' table runs hosts with real input).
// It prints one line per check and a last line that sums them up; it fails if any check does.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;
using Morvanec2DLL;

static class Program
{
    private const uint WM_NULL = 0x0000, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_MOUSEMOVE = 0x0200, WM_APP = 0x8000;
    private const uint PM_REMOVE = 1;
    private const byte VK_A = 0x41, VK_B = 0x42;
    private const int HostKeyA = 97;  // host code of the A key ('a')
    // A real key-up of A: repeat count 1, scan code 0x1E, previous-state and transition bits.
    private const nint RealKeyUpA = unchecked((int)0xC01E0001);

    // What the windows' procedure saw, in order.
    private record struct Seen(nint Window, uint Message, nuint WParam, nint LParam);
    private static readonly List<Seen> seen = new();
    // NOTE: a window procedure handed to Windows must outlive the window: a delegate that nothing
    // holds is collected, and the next message into it ends the process.
    private static readonly WndProc procedure = (hwnd, message, wParam, lParam) => {
        if (message == WM_NULL || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_MOUSEMOVE ||
            message >= WM_APP && message <= WM_APP + 2)
            seen.Add(new Seen(hwnd, message, wParam, lParam));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    private static int checks, failed;

    private static void Check(string name, bool ok, string detail)
    {
        checks++;
        if (!ok)
            failed++;
        Console.WriteLine($"{(ok ? "ok  " : "FAIL")} {name}: {detail}");
    }

    private static string Show(IEnumerable<Seen> messages, nint host) =>
        "[" + string.Join(", ", System.Linq.Enumerable.Select(messages, m =>
            $"{(m.Window == host ? "host" : "other")} 0x{m.Message:X} {m.WParam} 0x{(long)m.LParam:X}")) + "]";

    // Retrieves and dispatches every queued message, recording those it retrieves (the windows'
    // procedure records what it gets, sent messages included).
    private static List<Seen> Pump()
    {
        var retrieved = new List<Seen>();
        while (PeekMessageW(out MSG msg, 0, 0, 0, PM_REMOVE) != 0) {
            retrieved.Add(new Seen(msg.hwnd, msg.message, msg.wParam, msg.lParam));
            DispatchMessageW(ref msg);
        }
        return retrieved;
    }

    // Sets key in the thread's keyboard state, down or up.
    private static void SetKey(byte key, bool down)
    {
        var state = new byte[256];
        GetKeyboardState(state);
        state[key] = (byte)(down ? 0x80 : 0);
        SetKeyboardState(state);
    }

    private static int CursorCount()
    {
        ShowCursor(1);
        return ShowCursor(0);
    }

    private static uint FloatBits(float f) => BitConverter.SingleToUInt32Bits(f);

    // Whatever the call threw.
    private static Exception? Thrown(Action action)
    {
        try {
            action();
            return null;
        } catch (Exception e) {
            return e;
        }
    }

    // Whatever a call on another thread threw.
    private static Exception? OnAnotherThread(Action action)
    {
        Exception? thrown = null;
        var thread = new Thread(() => thrown = Thrown(action));
        thread.Start();
        thread.Join();
        return thrown;
    }

    private static int Main()
    {
        nint instance = GetModuleHandleW(0);
        var cls = new WNDCLASSEXW {
            cbSize = (uint)Marshal.SizeOf<WNDCLASSEXW>(),
            lpfnWndProc = Marshal.GetFunctionPointerForDelegate(procedure),
            hInstance = instance,
            lpszClassName = "Morvanec2DLLBindingHost",
        };
        if (RegisterClassExW(ref cls) == 0)
            return 2;
        // The other window first, as the Dispatcher's is made before any WPF window.
        nint other = CreateWindowExW(0, cls.lpszClassName, "other", 0, 0, 0, 100, 100, 0, 0, instance, 0);
        nint host = CreateWindowExW(0, cls.lpszClassName, "host", 0, 0, 0, 300, 300, 0, 0, instance, 0);
        if (other == 0 || host == 0)
            return 2;
        Pump();
        seen.Clear();

        // A first UI thread of its own, with two windows: Enable() names none, and the library takes
        // the window of the first message the thread retrieves. Then neither MakeHostWindow nor
        // Enable(window) answers success for the other window. The thread ends without Disable: the
        // library lets go of its hook and of that window, and this thread's Enable(host) gets both.
        var first = new Thread(() => {
            nint taken = CreateWindowExW(0, cls.lpszClassName, "taken", 0, 0, 0, 200, 200, 0, 0, instance, 0);
            nint asked = CreateWindowExW(0, cls.lpszClassName, "asked", 0, 0, 0, 200, 200, 0, 0, instance, 0);
            Pump();
            Check("enable_without_window", MouseHold.Enable(), "Enable() on a thread with two windows");
            PostMessageW(taken, WM_APP, 0, 0);
            Pump();
#pragma warning disable CS0618 // MakeHostWindow's answer is what is checked
            bool made = MouseHold.MakeHostWindow(asked);
#pragma warning restore CS0618
            Check("make_host_window_after_another_taken", !made, $"MakeHostWindow answered {made} for a window the library did not take");
            Exception? thrown = Thrown(() => MouseHold.Enable(asked));
            Check("enable_window_after_another_taken", thrown is InvalidOperationException,
                  $"Enable(window) threw {thrown?.GetType().Name ?? "nothing"}, expected InvalidOperationException");
            // What a success would have hidden: the keystroke of a move goes to the window taken.
            MouseHold.Hold(HostKeyA);
            seen.Clear();
            PostMessageW(asked, WM_MOUSEMOVE, 0, 0x00050005);
            Pump();
            MouseHold.Release();
            Check("keystroke_to_the_window_taken", seen.Count == 3 && seen[0].Window == taken && seen[0].Message == WM_KEYDOWN,
                  $"the windows got {Show(seen, taken)}, expected the keystroke pair to the window taken (\"host\" here)");
        });
        first.Start();
        first.Join();
        seen.Clear();

        // MakeHostWindow takes its own message alone: what was queued before it, for either window,
        // is retrieved after it, in order, and nothing of its own is left.
        PostMessageW(other, WM_APP + 2, 2, 0);
        PostMessageW(host, WM_APP + 1, 1, 0);
        uint own = RegisterWindowMessageW("Morvanec2DLL.MakeHostWindow");
        MouseHold.HookScope hook;
        try {
            hook = MouseHold.Hook(host);
        } catch (InvalidOperationException e) {
            Check("hook_with_host_window", false, e.Message);
            return Summary();
        }
        using (hook) {
            var queued = Pump().FindAll(m => m.Message == WM_NULL || m.Message == own || m.Message >= WM_APP && m.Message <= WM_APP + 2);
            Check("make_host_window_keeps_the_queue",
                  queued.Count == 2 && queued[0] == new Seen(other, WM_APP + 2, 2, 0) && queued[1] == new Seen(host, WM_APP + 1, 1, 0),
                  $"retrieved after it {Show(queued, host)}, expected [other 0x8002 2 0x0, host 0x8001 1 0x0]");

            // The hold: the hot key pressed, exactly 1.0f; each retrieved move is the held point,
            // announced to the host window alone by a keystroke pair with the library's lParams.
            GetCursorPos(out POINT held);
            ScreenToClient(host, ref held);
            int counter = CursorCount();
            MouseHold.Hold(HostKeyA);
            float pressed = NativeExports.isHotKeyPressed(0, 0, 0, 0);
            Check("hot_key_pressed_at_hold", FloatBits(pressed) == FloatBits(1.0f) && MouseHold.IsHotKeyPressed,
                  $"isHotKeyPressed bits 0x{FloatBits(pressed):X8}, expected 0x3F800000 (1.0f)");
            Check("cursor_hidden_by_hold", CursorCount() == counter - 1, $"display counter {CursorCount()}, expected {counter - 1}");
            seen.Clear();
            PostMessageW(host, WM_MOUSEMOVE, 0, 0x00050005);
            Pump();
            nint heldLParam = (held.x & 0xFFFF) | ((held.y & 0xFFFF) << 16);
            var expected = new[] {
                new Seen(host, WM_KEYDOWN, VK_A, MouseHold.KeyDownLParam),
                new Seen(host, WM_KEYUP, VK_A, MouseHold.KeyUpLParam),
                new Seen(host, WM_MOUSEMOVE, 0, heldLParam),
            };
            Check("move_announced_to_host_window", seen.Count == 3 && seen[0] == expected[0] && seen[1] == expected[1] && seen[2] == expected[2],
                  $"the windows got {Show(seen, host)}, expected {Show(expected, host)}");
            Check("library_lparams", seen.Count == 3 && MouseHold.IsLibraryKeyDown(seen[0].LParam) && MouseHold.IsLibraryKeyUp(seen[1].LParam) &&
                  (long)seen[0].LParam == 0x01000000L && (long)seen[1].LParam == unchecked((long)0xFFFFFFFFC1000001UL),
                  $"key-down 0x{(seen.Count > 0 ? (long)seen[0].LParam : 0):X}, key-up 0x{(seen.Count > 1 ? (long)seen[1].LParam : 0):X}, " +
                  "expected 0x1000000 and 0xFFFFFFFFC1000001; IsLibraryKeyDown and IsLibraryKeyUp of them " +
                  $"{seen.Count > 0 && MouseHold.IsLibraryKeyDown(seen[0].LParam)} and {seen.Count > 1 && MouseHold.IsLibraryKeyUp(seen[1].LParam)}");

            // Calls from another thread are refused while this one holds the hook.
#pragma warning disable CS0618 // MakeHostWindow is obsolete, and still checked
            Check("thread_check", OnAnotherThread(() => MouseHold.Release()) is InvalidOperationException &&
                  OnAnotherThread(() => MouseHold.MakeHostWindow(host)) is InvalidOperationException &&
                  OnAnotherThread(() => _ = MouseHold.IsHotKeyPressed) is InvalidOperationException,
                  "Release, MakeHostWindow and IsHotKeyPressed on another thread throw InvalidOperationException");
#pragma warning restore CS0618

            // A key-up of another key with the hot key down: no keystroke, still exactly 1.0f.
            SetKey(VK_A, true);
            seen.Clear();
            PostMessageW(host, WM_KEYUP, VK_B, unchecked((int)0xC0300001));
            Pump();
            pressed = NativeExports.isHotKeyPressed(0, 0, 0, 0);
            Check("key_up_with_hot_key_down", seen.Count == 1 && FloatBits(pressed) == FloatBits(1.0f),
                  $"the windows got {Show(seen, host)}, isHotKeyPressed bits 0x{FloatBits(pressed):X8}, expected the key-up alone and 0x3F800000");

            // The hot key's real key-up with the key up: the library's keystroke pair first, then
            // the real key-up, which is not the library's; exactly 0.0f.
            SetKey(VK_A, false);
            seen.Clear();
            PostMessageW(host, WM_KEYUP, VK_A, RealKeyUpA);
            Pump();
            pressed = NativeExports.isHotKeyPressed(0, 0, 0, 0);
            var ending = new[] {
                new Seen(host, WM_KEYDOWN, VK_A, MouseHold.KeyDownLParam),
                new Seen(host, WM_KEYUP, VK_A, MouseHold.KeyUpLParam),
                new Seen(host, WM_KEYUP, VK_A, RealKeyUpA),
            };
            Check("hot_key_up_ends", seen.Count == 3 && seen[0] == ending[0] && seen[1] == ending[1] && seen[2] == ending[2] &&
                  !MouseHold.IsLibraryKeyUp(seen[2].LParam) && FloatBits(pressed) == 0 && !MouseHold.IsHotKeyPressed,
                  $"the windows got {Show(seen, host)}, expected {Show(ending, host)}; isHotKeyPressed bits 0x{FloatBits(pressed):X8}, expected 0");
            MouseHold.Release();
            Check("cursor_shown_by_release", CursorCount() == counter, $"display counter {CursorCount()}, expected {counter}");

            // A hold as a scope: the cursor shown again when it ends.
            using (MouseHold.Start(HostKeyA))
                Check("hold_scope_hides", CursorCount() == counter - 1, $"display counter {CursorCount()}, expected {counter - 1}");
            Check("hold_scope_shows_again", CursorCount() == counter, $"display counter {CursorCount()}, expected {counter}");
        }

        // Another window, once the library has its host window: refused, and no hook left in place
        // (the next check sees none).
        Exception? refused = Thrown(() => MouseHold.Enable(other));
        Check("enable_another_window_refused", refused is InvalidOperationException,
              $"Enable(other) threw {refused?.GetType().Name ?? "nothing"}, expected InvalidOperationException");

        // The hook gone with its scope: a move during a hold is no keystroke, and another thread
        // may hook its own.
        using (MouseHold.Start(HostKeyA)) {
            seen.Clear();
            PostMessageW(host, WM_MOUSEMOVE, 0, 0x00050005);
            Pump();
            Check("hook_scope_unhooks", seen.Count == 1 && seen[0].Message == WM_MOUSEMOVE && seen[0].LParam == 0x00050005,
                  $"the windows got {Show(seen, host)}, expected the move alone, as posted");
        }
        Check("hook_free_for_another_thread", OnAnotherThread(() => { if (MouseHold.Enable()) MouseHold.Disable(); }) is null,
              "Enable and Disable on another thread once the hook is gone");
        // The host window named again: the library has kept it.
        bool again = MouseHold.Enable(host);
        MouseHold.Disable();
        Check("enable_same_window_again", again, $"Enable(host) after Disable answered {again}");

        DestroyWindow(host);
        DestroyWindow(other);
        return Summary();
    }

    // The last line, and the exit status: 0 when every check passed.
    private static int Summary()
    {
        Console.WriteLine($"dotnet_binding: {checks} checks, {failed} failed");
        return failed == 0 ? 0 : 1;
    }

    private delegate nint WndProc(nint hwnd, uint message, nuint wParam, nint lParam);

    [StructLayout(LayoutKind.Sequential)]
    private struct POINT { public int x, y; }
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

    [DllImport("kernel32.dll")]
    private static extern nint GetModuleHandleW(nint name);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)]
    private static extern ushort RegisterClassExW(ref WNDCLASSEXW cls);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)]
    private static extern nint CreateWindowExW(uint exStyle, string? cls, string title, uint style, int x, int y,
                                               int width, int height, nint parent, nint menu, nint instance, nint param);
    [DllImport("user32.dll")]
    private static extern int DestroyWindow(nint hwnd);
    [DllImport("user32.dll")]
    private static extern nint DefWindowProcW(nint hwnd, uint message, nuint wParam, nint lParam);
    [DllImport("user32.dll")]
    private static extern int PostMessageW(nint hwnd, uint message, nuint wParam, nint lParam);
    [DllImport("user32.dll")]
    private static extern int PeekMessageW(out MSG msg, nint hwnd, uint min, uint max, uint remove);
    [DllImport("user32.dll")]
    private static extern nint DispatchMessageW(ref MSG msg);
    [DllImport("user32.dll", CharSet = CharSet.Unicode)]
    private static extern uint RegisterWindowMessageW(string name);
    [DllImport("user32.dll")]
    private static extern int GetKeyboardState(byte[] state);
    [DllImport("user32.dll")]
    private static extern int SetKeyboardState(byte[] state);
    [DllImport("user32.dll")]
    private static extern int ShowCursor(int show);
    [DllImport("user32.dll")]
    private static extern int GetCursorPos(out POINT p);
    [DllImport("user32.dll")]
    private static extern int ScreenToClient(nint hwnd, ref POINT p);
}
