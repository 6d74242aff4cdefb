// The calls a .NET host makes of Morvanec2DLLx64.dll, under .NET's names: checked arguments, one
// thread, scopes for using, and the host window chosen.
using System;
using System.Runtime.InteropServices;

namespace Morvanec2DLL
{
    /// <summary>
    /// Holding the mouse from a .NET host: the exports under .NET's names, the keystrokes told apart
    /// from the keyboard's, and the host window chosen. Every call belongs on the thread that runs
    /// the host window's message loop (a WinForms or WPF UI thread): from the first
    /// <see cref="Enable"/> until <see cref="Disable"/>, a call from another thread throws
    /// <see cref="InvalidOperationException"/>.
    /// </summary>
    /// <remarks>
    /// The rules of a good host, each also said where it applies:
    /// 1. start the hold from a message your loop retrieved for the window (a key-down), so that
    ///    the library knows the window first;
    /// 2. capture the mouse for the hold and keep the hidden pointer over the window, putting it back
    ///    in the middle when a move leaves the window's middle half;
    /// 3. end the hold when the window is deactivated or loses the focus;
    /// 4. keep the hidden pointer off the screen's edge, where it would stop, and the steps with it.
    /// </remarks>
    public static class MouseHold
    {
        /// <summary>The lowest host key code (<see cref="Hold(int)"/>).</summary>
        public const int MinHostKey = 0;

        /// <summary>The highest host key code (<see cref="Hold(int)"/>).</summary>
        public const int MaxHostKey = 256;

        /// <summary>
        /// The lParam of the library's WM_KEYDOWN (repeat count 0, scan code 0, extended): a real
        /// key-down counts at least one repeat.
        /// </summary>
        public const nint KeyDownLParam = 0x01000000;

        /// <summary>
        /// The lParam of the library's WM_KEYUP (repeat count 1, scan code 0, extended, previous state
        /// and transition bits), sign-extended as Windows gives it to a 64-bit program.
        /// </summary>
        public const nint KeyUpLParam = unchecked((int)0xC1000001);

        /// <summary>
        /// Hooks this thread's message retrieval (<see cref="NativeExports.enable"/>); true when the
        /// hook is in place. Call it on the UI thread, once its window exists; then, where the thread
        /// has other windows that may retrieve a message first (WPF's Dispatcher has a hidden one),
        /// <see cref="MakeHostWindow"/>.
        /// </summary>
        /// <exception cref="InvalidOperationException">The hook is in place on another thread.</exception>
        public static bool Enable()
        {
            bool claimed = HookThread.Claim();
            bool hooked = false;
            try {
                hooked = NativeExports.enable(0, 0, 0, 0) == 1.0;
            } finally {
                if (!hooked && claimed)
                    HookThread.Leave();
            }
            return hooked;
        }

        /// <summary>Removes the hook (<see cref="NativeExports.disable"/>); a hold in progress is left as it is.</summary>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable"/>.</exception>
        public static void Disable()
        {
            HookThread.Check();
            NativeExports.disable(0, 0, 0, 0);
            HookThread.Leave();
        }

        /// <summary>
        /// Starts a hold at the cursor, with the hot key of host key code <paramref name="hostKey"/>
        /// (97 to 122 are the letters A to Z: 97 is A). Call it from a key-down your window received
        /// from its loop (rule 1); capture the mouse then (rule 2).
        /// </summary>
        /// <exception cref="ArgumentOutOfRangeException"><paramref name="hostKey"/> is not within 0 to 256.</exception>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable"/>.</exception>
        public static void Hold(int hostKey)
        {
            if (hostKey < MinHostKey || hostKey > MaxHostKey)
                throw new ArgumentOutOfRangeException(nameof(hostKey), hostKey, "a host key code is 0 to 256");
            HookThread.Check();
            NativeExports.holdMouse(0, hostKey, 0, 0);
        }

        /// <summary>As <see cref="Hold(int)"/>, with the host key code as the DLL takes it, unchecked.</summary>
        [Obsolete("Use Hold(int), which checks the host key code.")]
        public static void Hold(double hostKey)
        {
            HookThread.Check();
            NativeExports.holdMouse(0, hostKey, 0, 0);
        }

        /// <summary>
        /// Ends a hold: the cursor back at the held point and shown. Call it when
        /// <see cref="IsHotKeyPressed"/> turns false on a key-up, and when the window is deactivated
        /// or loses the focus (rule 3); release the mouse capture with it.
        /// </summary>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable"/>.</exception>
        public static void Release()
        {
            HookThread.Check();
            NativeExports.releaseMouse(0, 0, 0, 0);
        }

        /// <summary>
        /// True from <see cref="Hold(int)"/> on, until a key-up during the hold finds the hot key up.
        /// It is not cleared by <see cref="Release"/>: keep a flag of your own for whether a hold is on.
        /// </summary>
        /// <exception cref="InvalidOperationException">Read from another thread than <see cref="Enable"/>'s.</exception>
        public static bool IsHotKeyPressed
        {
            get {
                HookThread.Check();
                return NativeExports.isHotKeyPressed(0, 0, 0, 0) == 1.0f;
            }
        }

        /// <summary>Whether a WM_KEYDOWN's lParam is the library's (one per retrieved move).</summary>
        public static bool IsLibraryKeyDown(nint lParam) => lParam == KeyDownLParam;

        /// <summary>Whether a WM_KEYUP's lParam is the library's.</summary>
        public static bool IsLibraryKeyUp(nint lParam) => lParam == KeyUpLParam;

        /// <summary>
        /// Makes <paramref name="window"/> the host window, the one the library sends its keystrokes
        /// to: the library takes the window of the first message this thread retrieves after
        /// <see cref="Enable"/>, which in WPF is the Dispatcher's own hidden window. Posts a message
        /// of its own to <paramref name="window"/> and retrieves that message alone, at once: every
        /// other message stays queued as it was. Call it right after the first <see cref="Enable"/>,
        /// on the same thread; the library keeps its host window for the life of the process. False
        /// if the message could not be posted or retrieved.
        /// </summary>
        /// <exception cref="ArgumentException"><paramref name="window"/> is not a window of the calling thread.</exception>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable"/>.</exception>
        public static bool MakeHostWindow(nint window)
        {
            if (window == 0)
                throw new ArgumentException("no window (0)", nameof(window));
            HookThread.Check();
            uint thread = User32.GetWindowThreadProcessId(window, out _);
            if (thread == 0)
                throw new ArgumentException($"0x{window:X} is not a window", nameof(window));
            if (thread != Kernel32.GetCurrentThreadId())
                throw new ArgumentException($"window 0x{window:X} belongs to another thread", nameof(window));
            uint message = HostWindowMessage();
            return message != 0 && User32.PostMessageW(window, message, 0, 0) != 0 &&
                   User32.PeekMessageW(out _, window, message, message, User32.PM_REMOVE) != 0;
        }

        /// <summary>A scope for <c>using</c>: the hook, removed when disposed.</summary>
        public sealed class HookScope : IDisposable
        {
            private bool disposed;

            internal HookScope() { }

            /// <summary>Removes the hook (<see cref="Disable"/>), once.</summary>
            public void Dispose()
            {
                if (disposed)
                    return;
                Disable();
                disposed = true;
            }
        }

        /// <summary>A scope for <c>using</c>: a hold, ended when disposed.</summary>
        public sealed class HoldScope : IDisposable
        {
            private bool disposed;

            internal HoldScope() { }

            /// <summary>Ends the hold (<see cref="Release"/>), once.</summary>
            public void Dispose()
            {
                if (disposed)
                    return;
                Release();
                disposed = true;
            }
        }

        /// <summary>
        /// <see cref="Enable"/>, and <see cref="MakeHostWindow"/> with <paramref name="hostWindow"/>
        /// unless it is 0, as a scope that <see cref="Disable"/>s when disposed.
        /// </summary>
        /// <exception cref="InvalidOperationException">The hook could not be put in place, or the host window made.</exception>
        public static HookScope Hook(nint hostWindow = 0)
        {
            if (!Enable())
                throw new InvalidOperationException("the hook could not be put in place");
            var scope = new HookScope();
            if (hostWindow != 0 && !MakeHostWindow(hostWindow)) {
                scope.Dispose();
                throw new InvalidOperationException($"window 0x{hostWindow:X} could not be made the host window");
            }
            return scope;
        }

        /// <summary><see cref="Hold(int)"/>, as a scope that <see cref="Release"/>s when disposed.</summary>
        /// <exception cref="ArgumentOutOfRangeException"><paramref name="hostKey"/> is not within 0 to 256.</exception>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable"/>.</exception>
        public static HoldScope Start(int hostKey)
        {
            Hold(hostKey);
            return new HoldScope();
        }

        // The message MakeHostWindow posts, registered once for the process (0 if it cannot be).
        private static uint hostWindowMessage;

        private static unsafe uint HostWindowMessage()
        {
            if (hostWindowMessage == 0)
                fixed (char* name = "Morvanec2DLL.MakeHostWindow")
                    hostWindowMessage = User32.RegisterWindowMessageW(name);
            return hostWindowMessage;
        }

        private static class User32
        {
            public const uint PM_REMOVE = 1;

            [StructLayout(LayoutKind.Sequential)]
            public struct MSG
            {
                public nint hwnd;
                public uint message;
                public nuint wParam;
                public nint lParam;
                public uint time;
                public int x, y;
                public uint private_;
            }

            [DllImport("user32.dll", ExactSpelling = true)]
            public static extern int PostMessageW(nint hwnd, uint message, nuint wParam, nint lParam);

            [DllImport("user32.dll", ExactSpelling = true)]
            public static extern int PeekMessageW(out MSG msg, nint hwnd, uint min, uint max, uint remove);

            [DllImport("user32.dll", ExactSpelling = true)]
            public static extern unsafe uint RegisterWindowMessageW(char* name);

            [DllImport("user32.dll", ExactSpelling = true)]
            public static extern uint GetWindowThreadProcessId(nint hwnd, out uint process);
        }

        private static class Kernel32
        {
            [DllImport("kernel32.dll", ExactSpelling = true)]
            public static extern uint GetCurrentThreadId();
        }
    }
}
