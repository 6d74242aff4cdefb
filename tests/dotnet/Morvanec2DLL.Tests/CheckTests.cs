// MouseHold's checks, which come before any call into the DLL (not here: these tests run without
// Windows), and its lParam tests.
using System;
using System.Threading;
using Morvanec2DLL;
using Xunit;

public class CheckTests
{
    [Theory]
    [InlineData(-1)]
    [InlineData(257)]
    [InlineData(int.MinValue)]
    [InlineData(int.MaxValue)]
    public void HostKeyOutOfRangeIsRefused(int key)
    {
        Assert.Equal("hostKey", Assert.Throws<ArgumentOutOfRangeException>(() => MouseHold.Hold(key)).ParamName);
        Assert.Equal("hostKey", Assert.Throws<ArgumentOutOfRangeException>(() => MouseHold.Start(key)).ParamName);
    }

    [Theory]
    [InlineData(0)]
    [InlineData(97)]
    [InlineData(256)]
    public void HostKeyInRangeGoesToTheDll(int key)
    {
        // The DLL is not here: DllNotFoundException says the call got past the check.
        Assert.Throws<DllNotFoundException>(() => MouseHold.Hold(key));
    }

    [Fact]
    public void NoWindowIsRefused()
    {
        Assert.Equal("hostWindow", Assert.Throws<ArgumentException>(() => MouseHold.Enable(0)).ParamName);
#pragma warning disable CS0618 // MakeHostWindow is obsolete, and still checked
        Assert.Equal("window", Assert.Throws<ArgumentException>(() => MouseHold.MakeHostWindow(0)).ParamName);
#pragma warning restore CS0618
    }

    // Real lParams of the A key (scan code 0x1E) and the library's, with what each test must say.
    [Theory]
    [InlineData(0x01000000L, true, false)]                      // the library's key-down
    [InlineData(unchecked((long)0xFFFFFFFFC1000001UL), false, true)] // the library's key-up, as a 64-bit lParam
    [InlineData(0xC1000001L, false, false)]                     // the same bits, not sign-extended
    [InlineData(0x001E0001L, false, false)]                     // a real key-down
    [InlineData(0x401E0001L, false, false)]                     // a real repeat
    [InlineData(unchecked((long)0xFFFFFFFFC01E0001UL), false, false)] // a real key-up
    [InlineData(unchecked((long)0xFFFFFFFFC1000000UL), false, false)] // the library's key-up with no repeat count
    public void LibraryKeystrokesAreToldApart(long lParam, bool keyDown, bool keyUp)
    {
        Assert.Equal(keyDown, MouseHold.IsLibraryKeyDown((nint)lParam));
        Assert.Equal(keyUp, MouseHold.IsLibraryKeyUp((nint)lParam));
    }

    // Runs action on a thread of its own and gives back what it threw.
    private static Exception? OnAnotherThread(Action action)
    {
        Exception? thrown = null;
        var thread = new Thread(() => thrown = Record.Exception(action));
        thread.Start();
        thread.Join();
        return thrown;
    }

    // Each call that must come from the thread that called Enable.
    public static TheoryData<string> Calls() => new() {
        "Enable", "EnableWithWindow", "Disable", "Hold", "Start", "Release", "IsHotKeyPressed", "MakeHostWindow",
    };

    private static void Call(string name)
    {
        switch (name) {
        case "Enable": MouseHold.Enable(); break;
        case "EnableWithWindow": MouseHold.Enable(1); break;
        case "Disable": MouseHold.Disable(); break;
        case "Hold": MouseHold.Hold(97); break;
        case "Start": MouseHold.Start(97); break;
        case "Release": MouseHold.Release(); break;
        case "IsHotKeyPressed": _ = MouseHold.IsHotKeyPressed; break;
#pragma warning disable CS0618 // MakeHostWindow is obsolete, and still checked
        case "MakeHostWindow": MouseHold.MakeHostWindow(1); break;
#pragma warning restore CS0618
        default: throw new ArgumentException(name);
        }
    }

    // What a call past the thread check meets here, where neither the DLL nor USER32 is: Enable()
    // answers false for the DLL that does not load, the others throw DllNotFoundException at their
    // first call into either.
    private static void PastTheCheck(string call, Exception? thrown)
    {
        if (call == "Enable")
            Assert.Null(thrown);
        else
            Assert.IsType<DllNotFoundException>(thrown);
    }

    [Theory]
    [MemberData(nameof(Calls))]
    public void CallFromAnotherThreadThanEnablesIsRefused(string call)
    {
        Assert.True(HookThread.Claim());
        try {
            Assert.IsType<InvalidOperationException>(OnAnotherThread(() => Call(call)));
            // From the thread that holds the hook it gets past the check.
            PastTheCheck(call, Record.Exception(() => Call(call)));
        } finally {
            HookThread.Leave();
        }
    }

    [Theory]
    [MemberData(nameof(Calls))]
    public void WithNoHookAnyThreadGetsPastTheCheck(string call)
    {
        PastTheCheck(call, OnAnotherThread(() => Call(call)));
    }

    [Theory]
    [InlineData("Enable")]
    [InlineData("EnableWithWindow")]
    public void EnableThatFailsLeavesTheHookToNoThread(string call)
    {
        PastTheCheck(call, Record.Exception(() => Call(call)));
        Assert.Null(OnAnotherThread(() => { Assert.True(HookThread.Claim()); HookThread.Leave(); }));
    }

    // The DLL missing (here it is nowhere): Enable answers false, as its documentation says, and
    // its documentation names no DllNotFoundException for it; both overloads name the exception
    // for a host window already taken.
    [Fact]
    public void EnableWithoutTheDllAnswersFalseAsDocumented()
    {
        Assert.False(MouseHold.Enable());
        var docs = System.Xml.Linq.XDocument.Load(System.IO.Path.Combine(AppContext.BaseDirectory, "Morvanec2DLL.xml"));
        foreach (string member in new[] { "M:Morvanec2DLL.MouseHold.Enable", "M:Morvanec2DLL.MouseHold.Enable(System.IntPtr)" }) {
            var doc = System.Linq.Enumerable.Single(docs.Descendants("member"), m => (string?)m.Attribute("name") == member);
            var named = System.Linq.Enumerable.ToArray(System.Linq.Enumerable.Select(doc.Elements("exception"), e => (string?)e.Attribute("cref")));
            Assert.DoesNotContain("T:" + typeof(DllNotFoundException).FullName, named);
            Assert.Contains("T:" + typeof(InvalidOperationException).FullName, named);
            Assert.Contains(NativeExports.DllName + " does not load", (string?)doc.Element("returns") ?? "");
        }
    }

    [Fact]
    public void HookHeldByOneThreadIsClaimedByNoOther()
    {
        Assert.True(HookThread.Claim());
        try {
            Assert.False(HookThread.Claim());
            Assert.IsType<InvalidOperationException>(OnAnotherThread(() => HookThread.Claim()));
        } finally {
            HookThread.Leave();
        }
        Assert.Null(OnAnotherThread(() => { Assert.True(HookThread.Claim()); HookThread.Leave(); }));
    }
}
