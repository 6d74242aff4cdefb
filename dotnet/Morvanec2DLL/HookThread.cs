// The thread check of MouseHold: the library's hook and its state belong to the thread that called
// enable, and a call from another thread would act on that thread's hold without its messages.
using System;
using System.Runtime.InteropServices;
using System.Threading;

namespace Morvanec2DLL
{
    internal static class HookThread
    {
        // The managed thread that called Enable, 0 while none holds the hook.
        private static int owner;

        // The owner as Windows knows it, once Enable has put the hook in place on it: a handle that
        // is signalled when the thread has ended, and the managed thread, to tell a thread that has
        // finished its code from one that is running. 0 and null before, and in the tests, which
        // claim the hook without the DLL.
        private static nint ownerHandle;
        private static Thread? ownerThread;

        // Makes the calling thread the hook's own; true when it was not already. Throws when another
        // thread is, unless that thread has ended: then the library has let go of its hook, as it
        // does when the hooked thread ends without disable, and `ended` is told of it.
        public static bool Claim(Action<int>? ended = null)
        {
            int thread = Environment.CurrentManagedThreadId;
            while (true) {
                int previous = Interlocked.CompareExchange(ref owner, thread, 0);
                if (previous == 0)
                    return true;
                if (previous == thread)
                    return false;
                if (!Ended(previous))
                    throw WrongThread(previous);
                ended?.Invoke(previous);
                Leave(previous);
            }
        }

        // Throws unless the calling thread is the hook's own, or no live thread is.
        public static void Check()
        {
            int current = Volatile.Read(ref owner);
            if (current != 0 && current != Environment.CurrentManagedThreadId && !Ended(current))
                throw WrongThread(current);
        }

        // The calling thread, the owner, has the DLL's hook in place: from now on its end is seen.
        public static void Hooked()
        {
            if (ownerHandle != 0)
                return;
            ownerThread = Thread.CurrentThread;
            ownerHandle = Kernel32.OpenThread(Kernel32.SYNCHRONIZE, 0, Kernel32.GetCurrentThreadId());
        }

        // No thread holds the hook any more.
        public static void Leave() => Leave(Volatile.Read(ref owner));

        private static void Leave(int previous)
        {
            nint handle = ownerHandle;
            ownerHandle = 0;
            ownerThread = null;
            if (handle != 0)
                Kernel32.CloseHandle(handle);
            Interlocked.CompareExchange(ref owner, 0, previous);
        }

        // Whether the owner, which is not the calling thread, has ended. NOTE: a managed thread is
        // no longer alive once its code has returned, a moment before Windows ends it and the library
        // lets go of its hook (a Join returns in that moment). HACK: a thread whose code is done is
        // waited for, for a while, so that the caller of Enable after a Join gets the hook.
        private static bool Ended(int previous)
        {
            nint handle = ownerHandle;
            Thread? thread = ownerThread;
            if (handle == 0 || thread == null || thread.ManagedThreadId != previous)
                return false;
            return Kernel32.WaitForSingleObject(handle, thread.IsAlive ? 0u : 10000u) == Kernel32.WAIT_OBJECT_0;
        }

        private static InvalidOperationException WrongThread(int thread) =>
            new InvalidOperationException(
                $"MouseHold called on managed thread {Environment.CurrentManagedThreadId}, but thread {thread} " +
                "called Enable: every call belongs on the thread that runs the host window's message loop");
    }

    // The calls of KERNEL32 the binding makes.
    internal static class Kernel32
    {
        public const uint SYNCHRONIZE = 0x00100000, WAIT_OBJECT_0 = 0;
        public const uint LOAD_WITH_ALTERED_SEARCH_PATH = 0x8, LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800;

        [DllImport("kernel32.dll", ExactSpelling = true, CharSet = CharSet.Unicode)]
        public static extern nint LoadLibraryExW(string name, nint file, uint flags);

        [DllImport("kernel32.dll", ExactSpelling = true)]
        public static extern uint GetCurrentThreadId();

        [DllImport("kernel32.dll", ExactSpelling = true)]
        public static extern nint OpenThread(uint access, int inherit, uint thread);

        [DllImport("kernel32.dll", ExactSpelling = true)]
        public static extern uint WaitForSingleObject(nint handle, uint milliseconds);

        [DllImport("kernel32.dll", ExactSpelling = true)]
        public static extern int CloseHandle(nint handle);
    }
}
