// The calls a .NET host makes of Morvanec2DLLx64.dll, under .NET's names: checked arguments, one
// thread, scopes for using, and the host window named, or a plain answer that it could not be.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Morvanec2DLL
{
    /// <summary>
    /// Holding the mouse from a .NET host: the exports under .NET's names, the keystrokes told apart
    /// from the keyboard's, and the host window named. Every call belongs on the thread that runs
    /// the host window's message loop (a WinForms or WPF UI thread): from <see cref="Enable(nint)"/>
    /// until <see cref="Disable"/>, a call from another thread throws
    /// <see cref="InvalidOperationException"/>, but for <see cref="IsLibraryKeyDown"/> and
    /// <see cref="IsLibraryKeyUp"/>, which only compare an lParam. <see cref="Enable(nint)"/>
    /// answers false when Morvanec2DLLx64.dll does not load; a call before it throws
    /// <see cref="DllNotFoundException"/> then.
    /// </summary>
    /// <remarks>
    /// The rules of a good host, each also said where it applies:
    /// 1. start the hold from a message your loop retrieved for the window (a key-down), so that
    ///    the library knows the window first;
    /// 2. capture the mouse for the hold and keep the hidden pointer over the window, putting it back
    ///    in the middle when a move leaves the window's middle half, judged by where the retrieved
    ///    move went (GetMessagePos), not by GetCursorPos;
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
        /// Hooks this thread's message retrieval (<see cref="NativeExports.enable"/>) and makes
        /// <paramref name="hostWindow"/> the host window, the one the library sends its keystrokes to
        /// and measures the held point in; true when both are done. Call it on the UI thread, once
        /// the window exists, with the window that runs your hold (a WinForms Form's
        /// <c>Handle</c>, a WPF window's <c>WindowInteropHelper.Handle</c>), before your own code
        /// retrieves a message: it posts a message of its own to the window and retrieves that one
        /// alone, so whatever was queued before it (a <c>BeginInvoke</c>, an <c>await</c>'s
        /// continuation, a dispatcher item) stays queued as it was.
        /// </summary>
        /// <remarks>
        /// The library takes for host window the window of the first message its hooked thread
        /// retrieves, and keeps it for as long as it is loaded, which is the life of the process
        /// (P/Invoke never unloads it): <see cref="Disable"/> and a later <c>Enable</c> keep it. It
        /// lets go of it only when the hooked thread ends without <see cref="Disable"/>, if the
        /// window was that thread's. So one window per process can be the host window: the same
        /// window may be named again, another one throws.
        /// </remarks>
        /// <returns>
        /// True when the hook is in place and <paramref name="hostWindow"/> is the host window; false,
        /// with no hook left in place, when Morvanec2DLLx64.dll does not load (it is looked for beside
        /// the binding's assembly and in System32 alone: a copy elsewhere, in the current folder say,
        /// is refused; a 32-bit process loads none), or Windows refused the hook or the message.
        /// </returns>
        /// <exception cref="ArgumentException"><paramref name="hostWindow"/> is 0, not a window, or a window of another thread.</exception>
        /// <exception cref="InvalidOperationException">
        /// The hook is in place on another thread; or the library may already have another host
        /// window in this process (an earlier <c>Enable</c> named another window, or
        /// <see cref="Enable()"/> named none and a message may have been retrieved since). No hook
        /// is then put in place.
        /// </exception>
        public static bool Enable(nint hostWindow)
        {
            if (hostWindow == 0)
                throw new ArgumentException("no window (0)", nameof(hostWindow));
            bool claimed = HookThread.Claim(HookThreadEnded);
            bool done = false;
            try {
                CheckOwnWindow(hostWindow, nameof(hostWindow));
                if (host == Host.Known && knownWindow == hostWindow)
                    return done = CallEnable();
                if (host != Host.None)
                    throw Taken(hostWindow);
                if (!CallEnable())
                    return false;
                uint message = HostWindowMessage();
                if (message == 0 || User32.PostMessageW(hostWindow, message, 0, 0) == 0) {
                    // Nothing retrieved since the hook went in: the library has no window yet.
                    NativeExports.disable(0, 0, 0, 0);
                    host = Host.None;
                    return false;
                }
                if (User32.PeekMessageW(out _, hostWindow, message, message, User32.PM_REMOVE) == 0) {
                    NativeExports.disable(0, 0, 0, 0);
                    return false;
                }
                host = Host.Known;
                knownWindow = hostWindow;
                return done = true;
            } finally {
                if (!done && claimed)
                    HookThread.Leave();
            }
        }

        /// <summary>
        /// Hooks this thread's message retrieval (<see cref="NativeExports.enable"/>) with no host
        /// window named: the library takes the window of the first message the thread retrieves.
        /// That is the window you want only where the thread has no other window to retrieve a
        /// message for first, and nothing else is queued (a console program's own window):
        /// <see cref="Enable(nint)"/> names it, whatever the thread has queued.
        /// </summary>
        /// <returns>
        /// True when the hook is in place; false when Morvanec2DLLx64.dll does not load (as for
        /// <see cref="Enable(nint)"/>) or Windows refused the hook.
        /// </returns>
        /// <exception cref="InvalidOperationException">The hook is in place on another thread.</exception>
        public static bool Enable()
        {
            bool claimed = HookThread.Claim(HookThreadEnded);
            bool hooked = false;
            try {
                hooked = CallEnable();
            } finally {
                if (!hooked && claimed)
                    HookThread.Leave();
            }
            return hooked;
        }

        // The DLL's enable. Once its hook is in place, the next message this thread retrieves may
        // give the library its host window.
        private static bool CallEnable()
        {
            if (!DllLoads() || NativeExports.enable(0, 0, 0, 0) != 1.0)
                return false;
            HookThread.Hooked();
            int thread = Environment.CurrentManagedThreadId;
            if (host == Host.None) {
                host = Host.Unknown;
                hostThread = thread;
            } else if (host == Host.Unknown && hostThread != thread) {
                // Which thread's window the library took, if any, is not known any more.
                hostThread = 0;
            }
            return true;
        }

        /// <summary>Removes the hook (<see cref="NativeExports.disable"/>); a hold in progress is left as it is.</summary>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable(nint)"/>.</exception>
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
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable(nint)"/>.</exception>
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
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable(nint)"/>.</exception>
        public static void Release()
        {
            HookThread.Check();
            NativeExports.releaseMouse(0, 0, 0, 0);
        }

        /// <summary>
        /// True from <see cref="Hold(int)"/> on, until a key-up during the hold finds the hot key up.
        /// It is not cleared by <see cref="Release"/>: keep a flag of your own for whether a hold is on.
        /// </summary>
        /// <exception cref="InvalidOperationException">Read from another thread than <see cref="Enable(nint)"/>'s.</exception>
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
        /// Whether <paramref name="window"/> is the host window: true only when
        /// <see cref="Enable(nint)"/> made it so. In 1.1 it posted a message to the window after
        /// <see cref="Enable()"/> and answered true even where the library had taken another window
        /// before; the library's host window cannot be changed once taken.
        /// </summary>
        /// <returns>
        /// True when the library's host window is <paramref name="window"/>; false when it may be
        /// another window, or none is known.
        /// </returns>
        /// <exception cref="ArgumentException"><paramref name="window"/> is 0, not a window, or a window of another thread.</exception>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable()"/>.</exception>
        [Obsolete("Use Enable(window), which hooks the thread and makes the window the host window in one call, or says it could not.")]
        public static bool MakeHostWindow(nint window)
        {
            if (window == 0)
                throw new ArgumentException("no window (0)", nameof(window));
            HookThread.Check();
            CheckOwnWindow(window, nameof(window));
            return host == Host.Known && knownWindow == window;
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
        /// <see cref="Enable(nint)"/> with <paramref name="hostWindow"/>, or <see cref="Enable()"/>
        /// when it is 0, as a scope that <see cref="Disable"/>s when disposed.
        /// </summary>
        /// <exception cref="ArgumentException"><paramref name="hostWindow"/> is not a window, or a window of another thread.</exception>
        /// <exception cref="InvalidOperationException">The hook could not be put in place, or the host window made.</exception>
        /// <exception cref="DllNotFoundException">Morvanec2DLLx64.dll is neither beside the binding's assembly nor in System32.</exception>
        public static HookScope Hook(nint hostWindow = 0)
        {
            if (!(hostWindow == 0 ? Enable() : Enable(hostWindow)))
                throw new InvalidOperationException(hostWindow == 0 ? "the hook could not be put in place" :
                    $"the hook could not be put in place with window 0x{hostWindow:X} the host window");
            return new HookScope();
        }

        /// <summary><see cref="Hold(int)"/>, as a scope that <see cref="Release"/>s when disposed.</summary>
        /// <exception cref="ArgumentOutOfRangeException"><paramref name="hostKey"/> is not within 0 to 256.</exception>
        /// <exception cref="InvalidOperationException">Called from another thread than <see cref="Enable(nint)"/>.</exception>
        public static HoldScope Start(int hostKey)
        {
            Hold(hostKey);
            return new HoldScope();
        }

        // Whether Morvanec2DLLx64.dll loads from where the P/Invoke looks for it, beside this
        // assembly or in System32: Enable answers false where the first call would throw
        // DllNotFoundException. Once loaded, the DLL stays, as the P/Invoke keeps it.
        // NOTE: under Wine 8, a .NET 8 program that has caught an exception hangs at its next call
        // that enters a window procedure (seen: DestroyWindow and PeekMessage after a caught
        // DllNotFoundException). HACK: no exception for a host to catch before it closes its window.
        private static bool dllLoaded;

        private static bool DllLoads()
        {
            if (dllLoaded)
                return true;
#if NET
            dllLoaded = NativeLibrary.TryLoad(NativeExports.DllName, typeof(MouseHold).Assembly,
                                              DllImportSearchPath.AssemblyDirectory | DllImportSearchPath.System32, out _);
#else
            string folder = Path.GetDirectoryName(typeof(MouseHold).Assembly.Location) ?? "";
            dllLoaded = (folder.Length > 0 &&
                         Kernel32.LoadLibraryExW(Path.Combine(folder, NativeExports.DllName), 0, Kernel32.LOAD_WITH_ALTERED_SEARCH_PATH) != 0) ||
                        Kernel32.LoadLibraryExW(NativeExports.DllName, 0, Kernel32.LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
#endif
            return dllLoaded;
        }

        // What the binding knows of the library's host window: none yet, a window Enable(window)
        // made it, or a window it may have taken unseen (after Enable()). The library keeps it
        // for the life of the process, but lets go of it when the hooked thread ends without
        // disable, if it was that thread's window (HookThreadEnded).
        private enum Host { None, Known, Unknown }
        private static Host host;
        private static nint knownWindow;
        // The managed thread whose window it is, or may be; 0 when that is not known.
        private static int hostThread;

        // The thread that held the hook has ended without Disable: the library let go of its hook
        // and, if it was a window of that thread, of its host window.
        private static void HookThreadEnded(int thread)
        {
            if (host != Host.None && hostThread == thread) {
                host = Host.None;
                knownWindow = 0;
            }
        }

        private static InvalidOperationException Taken(nint asked) =>
            new InvalidOperationException(host == Host.Known
                ? $"window 0x{knownWindow:X} is the host window, not 0x{asked:X}: the library keeps the window it took first " +
                  "for as long as it is loaded, the life of the process"
                : $"window 0x{asked:X} cannot be made the host window: Enable() hooked this process before with no window " +
                  "named, and the library may have taken the window of a message retrieved since; it keeps that window " +
                  "for as long as it is loaded, the life of the process");

        private static void CheckOwnWindow(nint window, string parameter)
        {
            uint thread = User32.GetWindowThreadProcessId(window, out _);
            if (thread == 0)
                throw new ArgumentException($"0x{window:X} is not a window", parameter);
            if (thread != Kernel32.GetCurrentThreadId())
                throw new ArgumentException($"window 0x{window:X} belongs to another thread", parameter);
        }

        // The message Enable(window) posts, registered once for the process (0 if it cannot be).
        // NOTE: PeekMessage with a filter of 0 to 0 is no filter and would take any message of the
        // window. HACK: a message of its own, which it alone posts, to take exactly that one.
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
    }
}
