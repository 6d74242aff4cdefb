// A sample WinForms host for Morvanec2DLLx64.dll: one Form that holds the mouse while the A key is
// down and counts the steps of each mouse move. Copy it: it takes the DLL from the Morvanec2DLL
// package and keeps the four rules of a good host (the package's README, "Rules of a good host").
//
// NOTE: WinForms' message loop peeks at each message (PeekMessage with PM_NOREMOVE) before it
// removes it, and the library handles a move at each retrieval, peeks included: a move brings one
// to three keystroke pairs. A WinForms host counts its steps by MouseMove at the held point,
// which comes exactly once per move; the keystrokes it leaves alone.
//
// It prints what it does. Esc, or closing the Form, ends it.
using System;
using System.Drawing;
using System.Runtime.InteropServices;
using System.Threading;
using System.Windows.Forms;
using Morvanec2DLL;

static class Program
{
    [STAThread]
    private static int Main()
    {
        ApplicationConfiguration.Initialize();
        var form = new HoldForm();
        Application.Run(form);
        return form.ExitCode;
    }
}

sealed class HoldForm : Form
{
    private const int HostKeyA = 97;  // host code of the A key ('a')
    private const int WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101;
    private const long KEY_PREVIOUS_DOWN = 0x40000000;

    private bool hooked;                 // from Enable on
    private bool holding;                // between Hold and Release
    private int steps, pairs;
    private Point held;                  // the held point, in client coordinates
    public int ExitCode { get; private set; }

    public HoldForm()
    {
        Text = "Morvanec2DLL WinForms host: hold A, move the mouse";
        ClientSize = new Size(640, 480);
        StartPosition = FormStartPosition.Manual;
        Location = new Point(100, 100);
        KeyPreview = false;
    }

    protected override void OnShown(EventArgs e)
    {
        base.OnShown(e);
        // Work queued before the hook, as an await's continuation or a BeginInvoke is: WinForms
        // posts it to a hidden window of its own, whose message the loop retrieves first.
        SynchronizationContext.Current?.Post(_ => Ready(), null);
        // On the UI thread, the one that runs the Form's loop (the hook sees only its messages),
        // with the Form named the host window: not WinForms' hidden window, whose message comes first.
        hooked = MouseHold.Enable(Handle);
        if (!hooked) {
            Console.Error.WriteLine($"enable failed: {NativeExports.DllName} is not beside the program, or Windows refused the hook");
            ExitCode = 1;
            Close();
        }
    }

    private void Ready()
    {
        if (!hooked)
            return;
        Point origin = PointToScreen(Point.Empty);
        Console.WriteLine($"ready: window 0x{Handle:X}, client {ClientSize.Width} x {ClientSize.Height} at screen ({origin.X}, {origin.Y}), hook in place; " +
                          "press and hold A over it, move the mouse, let go of A");
    }

    // The key messages themselves: KeyDown tells neither a repeat nor the library's keystroke from
    // the keyboard's; their lParam does.
    protected override void WndProc(ref Message m)
    {
        if (m.Msg == WM_KEYDOWN && (Keys)(int)m.WParam == Keys.A) {
            if (MouseHold.IsLibraryKeyDown(m.LParam))
                pairs++;
            else if ((m.LParam & KEY_PREVIOUS_DOWN) == 0 && !holding)
                StartHold();
        } else if (m.Msg == WM_KEYUP && (Keys)(int)m.WParam == Keys.A) {
            // The library has seen this key-up before it got here: when the hot key is up, its
            // own keystroke came first.
            if (holding && !MouseHold.IsLibraryKeyUp(m.LParam) && !MouseHold.IsHotKeyPressed)
                EndHold("A up, isHotKeyPressed false");
        }
        base.WndProc(ref m);
    }

    protected override void OnKeyDown(KeyEventArgs e)
    {
        base.OnKeyDown(e);
        if (e.KeyCode == Keys.Escape) {
            if (holding)
                EndHold("Esc");
            Close();
        }
    }

    protected override void OnMouseMove(MouseEventArgs e)
    {
        base.OnMouseMove(e);
        if (!holding)
            return;
        // Every move reports the held point: where the pointer really is, only the cursor can say.
        if (e.Location == held && MouseHold.IsHotKeyPressed)
            Console.WriteLine($"step {++steps}");
        KeepPointerInside();
    }

    // Another window took the keyboard: the key-up of A will go there, and the hold would never
    // end by itself (rule 3).
    protected override void OnDeactivate(EventArgs e)
    {
        base.OnDeactivate(e);
        if (holding)
            EndHold("window deactivated");
    }

    protected override void OnFormClosed(FormClosedEventArgs e)
    {
        if (hooked)
            MouseHold.Disable();
        Console.WriteLine($"keystroke pairs from the library: {pairs} (WinForms peeks at each move too)");
        base.OnFormClosed(e);
    }

    // Starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this Form (rule
    // 1); the mouse captured, so that moves over the thread's other windows come here (rule 2).
    private void StartHold()
    {
        held = PointToClient(Cursor.Position);
        MouseHold.Hold(HostKeyA);
        Capture = true;
        holding = true;
        Console.WriteLine($"hold: at client ({held.X}, {held.Y}), isHotKeyPressed {NativeExports.isHotKeyPressed(0, 0, 0, 0):0.0}, " +
                          $"cursor counter {CursorCount()}");
    }

    // Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
    private void EndHold(string why)
    {
        holding = false;
        MouseHold.Release();
        Capture = false;
        Point p = Cursor.Position;
        Console.WriteLine($"end: {why}; cursor back at screen ({p.X}, {p.Y}), cursor counter {CursorCount()}");
    }

    // Brings the hidden pointer back to the middle once the move being handled takes it into the
    // outer quarter on any side (rules 2 and 4); the move that follows is one more step.
    private void KeepPointerInside()
    {
        Size size = ClientSize;
        // Where the move went is GetMessagePos's point, the retrieved move's own (its lParam
        // reports the held point): Cursor.Position may already be further, at a move not yet
        // retrieved, with which the return's move would merge: one keystroke for two movements.
        uint at = GetMessagePos();
        Point p = PointToClient(new Point((short)(at & 0xFFFF), (short)(at >> 16)));
        int marginX = size.Width / 4, marginY = size.Height / 4;
        if (p.X >= marginX && p.X < size.Width - marginX && p.Y >= marginY && p.Y < size.Height - marginY)
            return;
        Cursor.Position = PointToScreen(new Point(size.Width / 2, size.Height / 2));
    }

    // The calling thread's cursor display counter, left as it was.
    private static int CursorCount()
    {
        ShowCursor(true);
        return ShowCursor(false);
    }

    [DllImport("user32.dll")]
    private static extern int ShowCursor(bool show);
    [DllImport("user32.dll")]
    private static extern uint GetMessagePos();
}
