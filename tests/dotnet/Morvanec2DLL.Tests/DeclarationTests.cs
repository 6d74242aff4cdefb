// The binding's declarations against the header's: each export's name, entry point, calling
// convention, return and parameter types; the constants; and the two builds alike.
using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using Xunit;

// The thread check's state is the process's: one test at a time.
[assembly: CollectionBehavior(DisableTestParallelization = true)]

public class DeclarationTests
{
    // The C type of a parameter or return value, as the binding must declare it.
    private static Type Managed(string c) => c switch {
        "double" => typeof(double),
        "float" => typeof(float),
        "intptr_t" => typeof(IntPtr),
        _ => throw new ArgumentException($"no managed type for {c}"),
    };

    private static MethodInfo[] Declarations(Assembly build) =>
        build.GetType("Morvanec2DLL.NativeExports", throwOnError: true)!
            .GetMethods(BindingFlags.Public | BindingFlags.Static).OrderBy(m => m.Name).ToArray();

    // One line per declaration: everything the runtime uses to make the call.
    private static string Describe(MethodInfo method)
    {
        var import = method.GetCustomAttribute<DllImportAttribute>();
        string parameters = string.Join(", ", method.GetParameters().Select(p => p.ParameterType.FullName));
        return $"{method.ReturnType.FullName} {method.Name}({parameters}) from {import?.Value} entry {import?.EntryPoint} " +
               $"{import?.CallingConvention} exact={import?.ExactSpelling}";
    }

    [Fact]
    public void HeaderDeclaresTheSixExports()
    {
        Assert.Equal(new[] { "disable", "enable", "holdMouse", "init", "isHotKeyPressed", "releaseMouse" },
                     Header.Exports.Keys.OrderBy(n => n, StringComparer.Ordinal));
    }

    [Theory]
    [MemberData(nameof(Builds.Each), MemberType = typeof(Builds))]
    public void EachExportIsDeclaredAsTheHeaderDeclaresIt(string build)
    {
        var methods = Declarations(Builds.Named(build));
        Assert.Equal(Header.Exports.Keys.OrderBy(n => n, StringComparer.Ordinal), methods.Select(m => m.Name));
        string dll = Regex.Match(Header.Text, @"LoadLibraryExW\(L""([^""]+)""").Groups[1].Value;
        foreach (var method in methods) {
            var (returns, parameters) = Header.Exports[method.Name];
            Assert.True(method.Attributes.HasFlag(MethodAttributes.PinvokeImpl), $"{method.Name} is no P/Invoke");
            var import = method.GetCustomAttribute<DllImportAttribute>()!;
            Assert.Equal(dll, import.Value);
            Assert.Equal(method.Name, import.EntryPoint);
            Assert.True(import.ExactSpelling, $"{method.Name}: ExactSpelling");
            // The header's __cdecl: on x64 and ARM64 the only convention, but said as the header says it.
            Assert.Equal(CallingConvention.Cdecl, import.CallingConvention);
            Assert.Equal(Managed(returns), method.ReturnType);
            Assert.Equal(parameters.Select(Managed), method.GetParameters().Select(p => p.ParameterType));
        }
    }

    // Any P/Invoke of the DLL in the build, public or not, is declared as the header declares its
    // entry point: a private one returning double for isHotKeyPressed would read garbage.
    [Theory]
    [MemberData(nameof(Builds.Each), MemberType = typeof(Builds))]
    public void EveryDeclarationOfTheDllIsTheHeaders(string build)
    {
        const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.DeclaredOnly;
        var imports = Builds.Named(build).GetTypes().SelectMany(t => t.GetMethods(all))
            .Select(m => (Method: m, Import: m.GetCustomAttribute<DllImportAttribute>()))
            .Where(m => m.Import?.Value == Morvanec2DLL.NativeExports.DllName).ToArray();
        Assert.NotEmpty(imports);
        foreach (var (method, import) in imports) {
            Assert.True(Header.Exports.ContainsKey(import!.EntryPoint!), $"{method.DeclaringType}.{method.Name}: no export {import.EntryPoint}");
            var (returns, parameters) = Header.Exports[import.EntryPoint!];
            Assert.True(Managed(returns) == method.ReturnType,
                        $"{method.DeclaringType}.{method.Name} returns {method.ReturnType}; {import.EntryPoint} returns {returns}");
            Assert.Equal(parameters.Select(Managed), method.GetParameters().Select(p => p.ParameterType));
        }
    }

    [Fact]
    public void BothBuildsDeclareTheSameExports()
    {
        Assert.Contains(".NETStandard,Version=v2.0", Builds.Framework(Builds.NetStandard));
        Assert.Contains(".NETCoreApp,Version=v8.0", Builds.Framework(Builds.Net8));
        Assert.Equal(Declarations(Builds.Net8).Select(Describe), Declarations(Builds.NetStandard).Select(Describe));
    }

    [Fact]
    public void DllNameIsTheHeaders()
    {
        string dll = Regex.Match(Header.Text, @"LoadLibraryExW\(L""([^""]+)""").Groups[1].Value;
        Assert.True(dll == Morvanec2DLL.NativeExports.DllName, $"the header loads {dll}");
    }

    // Each constant of MouseHold and the header's value it must equal.
    public static TheoryData<string, string, long> Constants()
    {
        var range = Regex.Match(Header.Text, @"host key\s+code \((\d+) to (\d+)");
        var data = new TheoryData<string, string, long>();
        foreach (var (build, _) in Builds.Each().Select(b => ((string)b[0], 0))) {
            data.Add(build, "KeyDownLParam", Header.Macro("MORVANEC2DLL_KEYDOWN_LPARAM"));
            data.Add(build, "KeyUpLParam", Header.Macro("MORVANEC2DLL_KEYUP_LPARAM"));
            data.Add(build, "MinHostKey", long.Parse(range.Groups[1].Value));
            data.Add(build, "MaxHostKey", long.Parse(range.Groups[2].Value));
        }
        return data;
    }

    [Theory]
    [MemberData(nameof(Constants))]
    public void ConstantIsTheHeaders(string build, string name, long expected)
    {
        var field = Builds.Named(build).GetType("Morvanec2DLL.MouseHold", throwOnError: true)!.GetField(name)!;
        Assert.True(field.IsLiteral, $"{name} is a constant");
        Assert.Equal(expected, Convert.ToInt64(field.GetRawConstantValue()));
    }

    [Fact]
    public void HeaderKeyUpLParamIsSignExtended()
    {
        // What the header's macros come to, spelled out: a slip in reading them would pass the above.
        Assert.Equal(0x01000000L, Header.Macro("MORVANEC2DLL_KEYDOWN_LPARAM"));
        Assert.Equal(unchecked((long)0xFFFFFFFFC1000001UL), Header.Macro("MORVANEC2DLL_KEYUP_LPARAM"));
    }
}
