// A .NET Framework program that calls the binding: it must compile against the package's .NET
// Standard 2.0 assembly.
using System;
using Morvanec2DLL;

static class Program
{
    private static int Main()
    {
        using (MouseHold.Hook())
            Console.WriteLine($"hooked; hot key pressed: {MouseHold.IsHotKeyPressed}");
        return 0;
    }
}
