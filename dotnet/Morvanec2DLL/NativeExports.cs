// Morvanec2DLLx64.dll for .NET: its six exports with their exact types. The DLL comes with this
// package under runtimes/<rid>/native/; publishing for win-x64 or win-arm64 puts the one of that
// architecture beside the program, where alone it is looked for (a .NET Framework program gets it
// from buildTransitive/Morvanec2DLL.targets).
using System;
using System.Runtime.InteropServices;

// Native DLLs of this assembly are looked for beside it and in System32 alone, never in the current
// folder or on PATH, where anyone may have put a DLL of the same name.
[assembly: DefaultDllImportSearchPaths(DllImportSearchPath.AssemblyDirectory | DllImportSearchPath.System32)]

namespace Morvanec2DLL
{
    /// <summary>
    /// The DLL's exports under their own names and with their own parameters, as the DLL declares
    /// them: <c>(intptr_t, double, intptr_t, intptr_t)</c>, of which only <see cref="holdMouse"/>
    /// reads one, the second. <see cref="isHotKeyPressed"/> returns a <c>float</c>, the other five a
    /// <c>double</c>: read as a double, its 1.0f is a denormal near 5.3e-315. Every parameter is
    /// blittable: a call allocates nothing. <see cref="MouseHold"/> makes the same calls under
    /// .NET's names, with checks.
    /// </summary>
    public static class NativeExports
    {
        /// <summary>The DLL's file name, the same for x64 and ARM64.</summary>
        public const string DllName = "Morvanec2DLLx64.dll";

        /// <summary>Does nothing; returns 0.0.</summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern double init(nint unused1, double unused2, nint unused3, nint unused4);

        /// <summary>
        /// Hooks the calling thread's message retrieval: call it on the thread that runs your
        /// window's message loop. Returns 1.0 when the hook is in place, else 0.0.
        /// </summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern double enable(nint unused1, double unused2, nint unused3, nint unused4);

        /// <summary>Removes the hook, if any; returns 0.0. A hold in progress is left as it is.</summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern double disable(nint unused1, double unused2, nint unused3, nint unused4);

        /// <summary>
        /// Starts a hold: the cursor becomes the held point, <paramref name="hostKey"/> (a host key
        /// code, 0 to 256; anything else counts as 0) selects the hot key, the cursor is hidden;
        /// returns 0.0.
        /// </summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern double holdMouse(nint unused1, double hostKey, nint unused3, nint unused4);

        /// <summary>Ends a hold: puts the cursor back at the held point and shows it; returns 0.0.</summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern double releaseMouse(nint unused1, double unused2, nint unused3, nint unused4);

        /// <summary>
        /// 1.0f from <see cref="holdMouse"/> on, until a key-up during the hold finds the hot key up;
        /// else 0.0f. A <c>float</c>: declared as a double it reads garbage.
        /// </summary>
        [DllImport(DllName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern float isHotKeyPressed(nint unused1, double unused2, nint unused3, nint unused4);
    }

    /// <summary>The exports, as version 1.1 named them: <see cref="NativeExports"/> under its former name.</summary>
    [Obsolete("Use NativeExports (the same calls), or MouseHold.")]
    public static class Exports
    {
        /// <inheritdoc cref="NativeExports.DllName"/>
        public const string DllName = NativeExports.DllName;

        /// <inheritdoc cref="NativeExports.init"/>
        public static double init(nint a, double b, nint c, nint d) => NativeExports.init(a, b, c, d);

        /// <inheritdoc cref="NativeExports.enable"/>
        public static double enable(nint a, double b, nint c, nint d) => NativeExports.enable(a, b, c, d);

        /// <inheritdoc cref="NativeExports.disable"/>
        public static double disable(nint a, double b, nint c, nint d) => NativeExports.disable(a, b, c, d);

        /// <inheritdoc cref="NativeExports.holdMouse"/>
        public static double holdMouse(nint a, double key, nint c, nint d) => NativeExports.holdMouse(a, key, c, d);

        /// <inheritdoc cref="NativeExports.releaseMouse"/>
        public static double releaseMouse(nint a, double b, nint c, nint d) => NativeExports.releaseMouse(a, b, c, d);

        /// <inheritdoc cref="NativeExports.isHotKeyPressed"/>
        public static float isHotKeyPressed(nint a, double b, nint c, nint d) => NativeExports.isHotKeyPressed(a, b, c, d);
    }
}
