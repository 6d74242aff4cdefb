// The thread check of MouseHold: the library's hook and its state belong to the thread that called
// enable, and a call from another thread would act on that thread's hold without its messages.
using System;
using System.Threading;

namespace Morvanec2DLL
{
    internal static class HookThread
    {
        // The managed thread that called Enable, 0 while none holds the hook.
        private static int owner;

        // Makes the calling thread the hook's own; true when it was not already. Throws when
        // another thread is.
        public static bool Claim()
        {
            int thread = Environment.CurrentManagedThreadId;
            int previous = Interlocked.CompareExchange(ref owner, thread, 0);
            if (previous != 0 && previous != thread)
                throw WrongThread(previous);
            return previous == 0;
        }

        // Throws unless the calling thread is the hook's own, or no thread is.
        public static void Check()
        {
            int current = Volatile.Read(ref owner);
            if (current != 0 && current != Environment.CurrentManagedThreadId)
                throw WrongThread(current);
        }

        // No thread holds the hook any more.
        public static void Leave() => Volatile.Write(ref owner, 0);

        private static InvalidOperationException WrongThread(int thread) =>
            new InvalidOperationException(
                $"MouseHold called on managed thread {Environment.CurrentManagedThreadId}, but thread {thread} " +
                "called Enable: every call belongs on the thread that runs the host window's message loop");
    }
}
