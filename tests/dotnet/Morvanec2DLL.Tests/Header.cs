// What include/Morvanec2DLL.h (embedded in the tests) declares: the exports' prototypes and the
// values of its macros, read from its text.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;

static class Header
{
    public static readonly string Text =
        new StreamReader(typeof(Header).Assembly.GetManifestResourceStream("Morvanec2DLL.h")!).ReadToEnd();

    // Each export's name and its return and parameter types, as the C prototypes give them.
    public static readonly IReadOnlyDictionary<string, (string Return, string[] Parameters)> Exports =
        Regex.Matches(Text, @"^(double|float) MORVANEC2DLL_CALL (\w+)\(([^)]*)\);", RegexOptions.Multiline)
            .ToDictionary(m => m.Groups[2].Value,
                          m => (m.Groups[1].Value, m.Groups[3].Value.Split(',').Select(p => p.Trim().Split(' ')[0]).ToArray()));

    // The value of a macro that is a number, or an OR of such macros, cast as the header casts it
    // (int32_t: sign-extended, as Windows gives a 64-bit program an lParam with bit 31 set).
    public static long Macro(string name)
    {
        var definition = Regex.Match(Text, @"^#define " + name + @"\s+((?:.*\\\n)*.*)$", RegexOptions.Multiline);
        if (!definition.Success)
            throw new ArgumentException($"the header defines no {name}");
        string body = Regex.Replace(definition.Groups[1].Value, @"/\*.*?\*/|\\\n", " ");
        var number = Regex.Match(body, @"^\s*0x([0-9A-Fa-f]+)u?\s*$");
        if (number.Success)
            return Convert.ToInt64(number.Groups[1].Value, 16);
        long value = Regex.Matches(body, @"MORVANEC2DLL_\w+").Select(m => Macro(m.Value)).Aggregate(0L, (a, b) => a | b);
        return body.Contains("(int32_t)") ? (int)value : value;
    }
}
