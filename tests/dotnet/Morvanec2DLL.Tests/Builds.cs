// The binding's two builds, as the tests see them: the .NET 8 one they are compiled against, and
// the .NET Standard 2.0 one copied beside them (netstandard2.0/), each in a load context of its
// own, since both are the assembly Morvanec2DLL.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Loader;
using Morvanec2DLL;

static class Builds
{
    public static readonly Assembly Net8 = typeof(MouseHold).Assembly;

    public static readonly Assembly NetStandard =
        new AssemblyLoadContext("netstandard2.0").LoadFromAssemblyPath(
            Path.Combine(AppContext.BaseDirectory, "netstandard2.0", "Morvanec2DLL.dll"));

    // Each build, by its name, for a [Theory].
    public static IEnumerable<object[]> Each()
    {
        yield return new object[] { "net8.0" };
        yield return new object[] { "netstandard2.0" };
    }

    public static Assembly Named(string build) => build == "net8.0" ? Net8 : NetStandard;

    // The build's target framework, as it records it.
    public static string Framework(Assembly assembly) =>
        assembly.GetCustomAttribute<System.Runtime.Versioning.TargetFrameworkAttribute>()!.FrameworkName;
}
