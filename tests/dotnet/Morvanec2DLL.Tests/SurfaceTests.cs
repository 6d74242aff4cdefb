// The binding's public surface, one line per type and member, against PublicApi.txt: a name that
// goes is a major version, one that comes a minor one (the top CMakeLists.txt's version). Both
// builds have the same.
using System;
using System.IO;
using System.Linq;
using System.Reflection;
using Xunit;

public class SurfaceTests
{
    private static string Name(Type type) =>
        type.IsByRef ? Name(type.GetElementType()!) + "&" : type.FullName!.Replace('+', '.');

    private static string Obsolete(MemberInfo member) =>
        member.CustomAttributes.Any(a => a.AttributeType.FullName == "System.ObsoleteAttribute") ? " [Obsolete]" : "";

    private static string Parameters(MethodBase method) =>
        string.Join(", ", method.GetParameters().Select(p =>
            (p.IsOut ? "out " : "") + Name(p.ParameterType) + " " + p.Name + (p.HasDefaultValue ? " = " + p.RawDefaultValue : "")));

    // One line for each public type and each public member of it, sorted.
    private static string[] Surface(Assembly build)
    {
        const BindingFlags all = BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        return build.GetExportedTypes().SelectMany(type => {
            string name = Name(type);
            string kind = type.IsAbstract && type.IsSealed ? "static class" : type.IsSealed ? "sealed class" : "class";
            var lines = new[] { $"{name}: {kind}{Obsolete(type)}" }.AsEnumerable();
            lines = lines.Concat(type.GetInterfaces().Select(i => $"{name}: implements {Name(i)}"));
            lines = lines.Concat(type.GetFields(all).Select(f =>
                $"{name}.{f.Name}: {(f.IsLiteral ? "const " : "")}{Name(f.FieldType)}{(f.IsLiteral ? " = " + f.GetRawConstantValue() : "")}{Obsolete(f)}"));
            lines = lines.Concat(type.GetProperties(all).Select(p => $"{name}.{p.Name}: {Name(p.PropertyType)} {{ get; }}{Obsolete(p)}"));
            lines = lines.Concat(type.GetMethods(all).Where(m => !m.IsSpecialName).Select(m =>
                $"{name}.{m.Name}({Parameters(m)}): {(m.IsStatic ? "static " : "")}{Name(m.ReturnType)}{Obsolete(m)}"));
            return lines;
        }).OrderBy(l => l, StringComparer.Ordinal).ToArray();
    }

    [Theory]
    [MemberData(nameof(Builds.Each), MemberType = typeof(Builds))]
    public void SurfaceIsPublicApiTxt(string build)
    {
        string expected = new StreamReader(typeof(SurfaceTests).Assembly.GetManifestResourceStream("PublicApi.txt")!).ReadToEnd();
        string actual = string.Join("\n", Surface(Builds.Named(build))) + "\n";
        Assert.Equal(expected.Replace("\r\n", "\n"), actual);
    }

    [Fact]
    public void BothBuildsHaveOneSurface()
    {
        Assert.Equal(Surface(Builds.Net8), Surface(Builds.NetStandard));
    }
}
