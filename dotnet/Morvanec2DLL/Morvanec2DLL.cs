// Morvanec2DLLx64.dll for .NET: its six exports with their exact types, and the calls a host makes
// of them. The DLL comes with this package under runtimes/<rid>/native/; publishing for win-x64 or
// win-arm64 puts the one of that architecture beside the program, where alone it is looked for.
using System;
using System.Runtime.InteropServices;

// Native DLLs of this assembly are looked for beside it and in System32 alone, never in the current
// folder or on PATH, where anyone may have put a DLL of the same name.
[assembly: DefaultDllImportSearchPaths(DllImportSearchPath.AssemblyDirectory | DllImportSearchPath.System32)]

namespace Morvanec2DLL
{
    /// <summary>
    /// The exports under their own names and with their own parameters, as the DLL declares them:
    /// <c>(intptr_t, double, intptr_t, intptr_t)</c>, of which only <see cref="holdMouse"/> reads one,
    /// the second. <see cref="isHotKeyPressed"/> returns a <c>float</c>, the other five a <c>double</c>:
    /// read as a double, its 1.0f is a denormal near 5.3e-315. Each call allocates nothing.
    /// <see cref="MouseHold"/> makes the same calls under .NET's names.
    /// </summary>
    public static partial class Exports
    {
        /// <summary>The DLL's file name, the same for x64 and ARM64.</summary>
        public const string DllName = "Morvanec2DLLx64.dll";

        /// <summary>Does nothing; returns 0.0.</summary>
        [LibraryImport(DllName)]
        public static partial double init(nint a, double b, nint c, nint d);

        /// <summary>
        /// Hooks the calling thread's message retrieval: call it on the thread that runs your
        /// window's message loop. Returns 1.0 when the hook is in place, else 0.0.
        /// </summary>
        [LibraryImport(DllName)]
        public static partial double enable(nint a, double b, nint c, nint d);

        /// <summary>Removes the hook, if any; returns 0.0. A hold in progress is left as it is.</summary>
        [LibraryImport(DllName)]
        public static partial double disable(nint a, double b, nint c, nint d);

        /// <summary>
        /// Starts a hold: the cursor becomes the held point, <paramref name="key"/> (a host key code,
        /// 0 to 256) selects the hot key, the cursor is hidden; returns 0.0.
        /// </summary>
        [LibraryImport(DllName)]
        public static partial double holdMouse(nint a, double key, nint c, nint d);

        /// <summary>Ends a hold: puts the cursor back at the held point and shows it; returns 0.0.</summary>
        [LibraryImport(DllName)]
        public static partial double releaseMouse(nint a, double b, nint c, nint d);

        /// <summary>
        /// 1.0f from <see cref="holdMouse"/> on, until a key-up during the hold finds the hot key up;
        /// else 0.0f. A <c>float</c>: declared as a double it reads garbage.
        /// </summary>
        [LibraryImport(DllName)]
        public static partial float isHotKeyPressed(nint a, double b, nint c, nint d);
    }

    /// <summary>
    /// Holding the mouse from a .NET host: the exports under .NET's names, the keystrokes told apart
    /// from the keyboard's, and the host window chosen. Every call belongs on the thread that runs
    /// the host window's message loop (a WinForms or WPF UI thread).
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
    public static partial class MouseHold
    {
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
        /// Hooks this thread's message retrieval (<see cref="Exports.enable"/>); true when the hook
        /// is in place. Call it on the UI thread, once its window exists; then, where the thread
        /// has other windows that may retrieve a message first (WPF's Dispatcher has a hidden one),
        /// <see cref="MakeHostWindow"/>.
        /// </summary>
        public static bool Enable() => Exports.enable(0, 0, 0, 0) == 1.0;

        /// <summary>Removes the hook (<see cref="Exports.disable"/>); a hold in progress is left as it is.</summary>
        public static void Disable() => Exports.disable(0, 0, 0, 0);

        /// <summary>
        /// Starts a hold at the cursor, with the hot key of host key code <paramref name="hostKey"/>
        /// (97 to 122 are the letters A to Z: 97 is A). Call it from a key-down your window received
        /// from its loop (rule 1); capture the mouse then (rule 2).
        /// </summary>
        public static void Hold(double hostKey) => Exports.holdMouse(0, hostKey, 0, 0);

        /// <summary>
        /// Ends a hold: the cursor back at the held point and shown. Call it when
        /// <see cref="IsHotKeyPressed"/> turns false on a key-up, and when the window is deactivated
        /// or loses the focus (rule 3); release the mouse capture with it.
        /// </summary>
        public static void Release() => Exports.releaseMouse(0, 0, 0, 0);

        /// <summary>
        /// True from <see cref="Hold"/> on, until a key-up during the hold finds the hot key up. It
        /// is not cleared by <see cref="Release"/>: keep a flag of your own for whether a hold is on.
        /// </summary>
        public static bool IsHotKeyPressed => Exports.isHotKeyPressed(0, 0, 0, 0) != 0.0f;

        /// <summary>Whether a WM_KEYDOWN's lParam is the library's (one per retrieved move).</summary>
        public static bool IsLibraryKeyDown(nint lParam) => lParam == KeyDownLParam;

        /// <summary>Whether a WM_KEYUP's lParam is the library's.</summary>
        public static bool IsLibraryKeyUp(nint lParam) => lParam == KeyUpLParam;

        /// <summary>
        /// Makes <paramref name="window"/> the host window, the one the library sends its keystrokes
        /// to: the library takes the window of the first message this thread retrieves after
        /// <see cref="Enable"/>, which in WPF is the Dispatcher's own hidden window. Posts a
        /// WM_NULL to <paramref name="window"/> and retrieves it at once. Call it right after the
        /// first <see cref="Enable"/>, on the same thread; the library keeps its host window for
        /// the life of the process. False if the message could not be posted or retrieved.
        /// </summary>
        public static bool MakeHostWindow(nint window)
        {
            if (!PostMessageW(window, WM_NULL, 0, 0))
                return false;
            return PeekMessageW(out _, window, WM_NULL, WM_NULL, PM_REMOVE);
        }

        private const uint WM_NULL = 0;
        private const uint PM_REMOVE = 1;

        [StructLayout(LayoutKind.Sequential)]
        private struct MSG
        {
            public nint hwnd;
            public uint message;
            public nuint wParam;
            public nint lParam;
            public uint time;
            public int x, y;
            public uint private_;
        }

        [LibraryImport("user32.dll")]
        [return: MarshalAs(UnmanagedType.Bool)]
        private static partial bool PostMessageW(nint hwnd, uint msg, nuint wParam, nint lParam);

        [LibraryImport("user32.dll")]
        [return: MarshalAs(UnmanagedType.Bool)]
        private static partial bool PeekMessageW(out MSG msg, nint hwnd, uint min, uint max, uint remove);
    }
}
