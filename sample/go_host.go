// A sample Go host for Morvanec2DLLx64.dll: one window of its own and its message loop, which holds
// the mouse while the A key is down and counts the keystrokes that the library sends for each
// mouse move. Copy it: it uses the standard library alone (syscall, no cgo), loads the DLL by its
// full path, beside the program, and keeps the four rules of a good host (README.md, "Rules of a
// good host"):
//
//  1. Hold only once the loop has retrieved a message for the window: here from WM_KEYDOWN;
//  2. the mouse captured for the hold, and the hidden pointer kept over the window;
//  3. the hold ended when the window is deactivated or loses the focus;
//  4. the hidden pointer kept off the screen edge, where it would stop, and the steps with it.
//
// It prints what it does. Esc, or closing the window, ends it.
// Built for Windows x64 from any system, with the DLL copied beside it:
//
//	GOOS=windows GOARCH=amd64 go build -o go_host.exe go_host.go
package main

import (
	"fmt"
	"math"
	"os"
	"path/filepath"
	"runtime"
	"syscall"
	"unsafe"
)

const hostKeyA = 97 // host code of the A key ('a')

// The library's keystrokes (the header's MORVANEC2DLL_KEYDOWN_LPARAM and MORVANEC2DLL_KEYUP_LPARAM).
const (
	libraryKeyDown = 0x01000000
	libraryKeyUp   = 0xFFFFFFFFC1000001
)

const (
	wmDestroy    = 0x0002
	wmActivate   = 0x0006
	wmKillFocus  = 0x0008
	wmKeyDown    = 0x0100
	wmKeyUp      = 0x0101
	wmMouseMove  = 0x0200
	vkEscape     = 0x1B
	waInactive   = 0
	keyPrevDown  = 0x40000000
	wsOverlapped = 0x00CF0000 // WS_OVERLAPPEDWINDOW
	swShow       = 5
	colorWindow  = 5
	idcArrow     = 32512
)

type point struct{ x, y int32 }

type rect struct{ left, top, right, bottom int32 }

type msg struct {
	hwnd     uintptr
	message  uint32
	wParam   uintptr
	lParam   uintptr
	time     uint32
	pt       point
	lPrivate uint32
}

type wndClassEx struct {
	size, style         uint32
	wndProc             uintptr
	clsExtra, wndExtra  int32
	instance, icon      uintptr
	cursor, background  uintptr
	menuName, className *uint16
	iconSm              uintptr
}

var (
	user32              = syscall.NewLazyDLL("user32.dll")
	kernel32            = syscall.NewLazyDLL("kernel32.dll")
	getModuleHandleW    = kernel32.NewProc("GetModuleHandleW")
	registerClassExW    = user32.NewProc("RegisterClassExW")
	createWindowExW     = user32.NewProc("CreateWindowExW")
	showWindow          = user32.NewProc("ShowWindow")
	destroyWindow       = user32.NewProc("DestroyWindow")
	loadCursorW         = user32.NewProc("LoadCursorW")
	getMessageW         = user32.NewProc("GetMessageW")
	translateMessage    = user32.NewProc("TranslateMessage")
	dispatchMessageW    = user32.NewProc("DispatchMessageW")
	defWindowProcW      = user32.NewProc("DefWindowProcW")
	postQuitMessage     = user32.NewProc("PostQuitMessage")
	showCursor          = user32.NewProc("ShowCursor")
	getCursorPos        = user32.NewProc("GetCursorPos")
	getMessagePos       = user32.NewProc("GetMessagePos")
	setCursorPos        = user32.NewProc("SetCursorPos")
	screenToClient      = user32.NewProc("ScreenToClient")
	clientToScreen      = user32.NewProc("ClientToScreen")
	getClientRect       = user32.NewProc("GetClientRect")
	setCapture          = user32.NewProc("SetCapture")
	releaseCapture      = user32.NewProc("ReleaseCapture")
	enable, disable     *syscall.Proc
	holdMouse, release  *syscall.Proc
	isHotKeyPressedProc *syscall.Proc
	holding             bool // between holdMouse and releaseMouse
	steps               int
)

// The main goroutine locked to the main thread before main runs, so that enable, the message loop
// and the window procedure all run on one thread: the hook that enable installs is the calling
// OS thread's, and Go moves goroutines between OS threads.
func init() {
	runtime.LockOSThread()
}

// call calls an export of the library with its four parameters, the second a double, and returns
// the bits of its floating-point result.
// NOTE: Go's Windows call passes every argument as a uintptr, in RCX, RDX, R8 and R9, and copies
// the first four into XMM0-XMM3 as well; r1 is RAX and r2 is XMM0. These exports take their double
// in XMM1 and return in XMM0, RAX left as garbage. HACK: the double goes as its bits, the result is
// read from r2, never r1.
func call(p *syscall.Proc, arg float64) uint64 {
	_, r2, _ := p.Call(0, uintptr(math.Float64bits(arg)), 0, 0)
	return uint64(r2)
}

// isHotKeyPressed returns the export's float, the low 32 bits of XMM0.
func isHotKeyPressed() float32 {
	return math.Float32frombits(uint32(call(isHotKeyPressedProc, 0)))
}

// loadLibrary loads the DLL by its full path, beside the program, never by a bare name (which the
// current folder could answer), and finds its exports.
func loadLibrary() error {
	exe, err := os.Executable()
	if err != nil {
		return err
	}
	dll, err := syscall.LoadDLL(filepath.Join(filepath.Dir(exe), "Morvanec2DLLx64.dll"))
	if err != nil {
		return err
	}
	for _, p := range []struct {
		proc **syscall.Proc
		name string
	}{{&enable, "enable"}, {&disable, "disable"}, {&holdMouse, "holdMouse"}, {&release, "releaseMouse"},
		{&isHotKeyPressedProc, "isHotKeyPressed"}} {
		if *p.proc, err = dll.FindProc(p.name); err != nil {
			return err
		}
	}
	return nil
}

// cursorCount returns the thread's cursor display counter, left as it was.
func cursorCount() int32 {
	showCursor.Call(1)
	r, _, _ := showCursor.Call(0)
	return int32(r)
}

func cursorPos() point {
	var p point
	getCursorPos.Call(uintptr(unsafe.Pointer(&p)))
	return p
}

// startHold starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this
// window (rule 1): the held point is then measured in this window's client coordinates.
func startHold(hwnd uintptr) {
	held := cursorPos()
	screenToClient.Call(hwnd, uintptr(unsafe.Pointer(&held)))
	call(holdMouse, hostKeyA)
	// Moves over this thread's other windows come to this one while it holds the capture (rule 2).
	setCapture.Call(hwnd)
	holding = true
	fmt.Printf("hold: at client (%d, %d), isHotKeyPressed %.1f, cursor counter %d\n", held.x, held.y, isHotKeyPressed(),
		cursorCount())
}

// endHold ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
func endHold(why string) {
	holding = false
	call(release, 0)
	releaseCapture.Call()
	p := cursorPos()
	fmt.Printf("end: %s; cursor back at screen (%d, %d), cursor counter %d\n", why, p.x, p.y, cursorCount())
}

// keepPointerInside brings the hidden pointer back to the middle of the window once the move being
// handled takes it into the outer quarter on any side (rules 2 and 4). SetCursorPos queues a move
// of its own, which the library turns into one more keystroke. Where the move went is
// GetMessagePos's point (its lParam reports the held point); the cursor may already be further,
// at a move not yet retrieved, with which the return's move would merge: one keystroke for two.
func keepPointerInside(hwnd uintptr) {
	var r rect
	getClientRect.Call(hwnd, uintptr(unsafe.Pointer(&r)))
	if r.right <= 0 || r.bottom <= 0 {
		return
	}
	at, _, _ := getMessagePos.Call()
	p := point{int32(int16(at)), int32(int16(at >> 16))}
	screenToClient.Call(hwnd, uintptr(unsafe.Pointer(&p)))
	mx, my := r.right/4, r.bottom/4
	if p.x >= mx && p.x < r.right-mx && p.y >= my && p.y < r.bottom-my {
		return
	}
	middle := point{r.right / 2, r.bottom / 2}
	clientToScreen.Call(hwnd, uintptr(unsafe.Pointer(&middle)))
	setCursorPos.Call(uintptr(middle.x), uintptr(middle.y))
}

// windowProc is the window's procedure, called by Windows through syscall.NewCallback.
// NOTE: a callback's parameters are all uintptr, and the message is a 32-bit UINT whose register's
// upper half the caller need not clear. HACK: the message is compared as a uint32.
func windowProc(hwnd, message, wParam, lParam uintptr) uintptr {
	switch uint32(message) {
	case wmKeyDown:
		if wParam == vkEscape {
			if holding {
				endHold("Esc")
			}
			destroyWindow.Call(hwnd)
			return 0
		}
		if wParam != 'A' {
			break
		}
		if lParam == libraryKeyDown {
			// One per retrieved move while A is held; with isHotKeyPressed false the library
			// announces that A is up, and the key-up that ends the hold follows.
			if isHotKeyPressed() != 0 {
				steps++
				fmt.Printf("step %d\n", steps)
			}
		} else if lParam&keyPrevDown == 0 && !holding {
			startHold(hwnd)
		}
		return 0
	case wmKeyUp:
		// The library has seen this key-up before it got here: when the hot key is up, its own
		// keystroke came first.
		if holding && lParam != libraryKeyUp && isHotKeyPressed() == 0 {
			endHold("A up, isHotKeyPressed false")
		}
		return 0
	case wmMouseMove:
		// lParam is the held point: where the pointer really went, only GetMessagePos can say.
		if holding {
			keepPointerInside(hwnd)
		}
		return 0
	case wmActivate, wmKillFocus:
		// Another window took the keyboard: the key-up of A will go there, and the hold would
		// never end by itself (rule 3).
		if holding && (uint32(message) == wmKillFocus || wParam&0xFFFF == waInactive) {
			if uint32(message) == wmKillFocus {
				endHold("focus lost")
			} else {
				endHold("window deactivated")
			}
		}
	case wmDestroy:
		postQuitMessage.Call(0)
		return 0
	}
	r, _, _ := defWindowProcW.Call(hwnd, message, wParam, lParam)
	return r
}

func fail(what string, err error) int {
	fmt.Fprintf(os.Stderr, "%s failed: %v\n", what, err)
	return 1
}

func run() int {
	if err := loadLibrary(); err != nil {
		return fail("loading Morvanec2DLLx64.dll", err)
	}
	instance, _, _ := getModuleHandleW.Call(0)
	cursor, _, _ := loadCursorW.Call(0, idcArrow)
	className, _ := syscall.UTF16PtrFromString("Morvanec2DLLGoHost")
	title, _ := syscall.UTF16PtrFromString("Morvanec2DLL Go host: hold A, move the mouse")
	// NOTE: a callback made by NewCallback is never freed, and a process gets about 2000 of them:
	// make it once, for the class.
	cls := wndClassEx{wndProc: syscall.NewCallback(windowProc), instance: instance, cursor: cursor,
		background: colorWindow + 1, className: className}
	cls.size = uint32(unsafe.Sizeof(cls))
	if r, _, err := registerClassExW.Call(uintptr(unsafe.Pointer(&cls))); r == 0 {
		return fail("RegisterClassEx", err)
	}
	hwnd, _, err := createWindowExW.Call(0, uintptr(unsafe.Pointer(className)), uintptr(unsafe.Pointer(title)),
		wsOverlapped, 100, 100, 656, 519, 0, 0, instance, 0)
	if hwnd == 0 {
		return fail("CreateWindowEx", err)
	}
	showWindow.Call(hwnd, swShow)
	// On this thread, the one that runs the window's loop: the hook sees only its messages.
	if math.Float64frombits(call(enable, 0)) != 1 {
		return fail("enable", nil)
	}
	var origin point
	clientToScreen.Call(hwnd, uintptr(unsafe.Pointer(&origin)))
	var client rect
	getClientRect.Call(hwnd, uintptr(unsafe.Pointer(&client)))
	fmt.Printf("ready: window 0x%X, client %d x %d at screen (%d, %d), hook in place; "+
		"press and hold A over it, move the mouse, let go of A\n", hwnd, client.right, client.bottom, origin.x, origin.y)

	var m msg
	for {
		if r, _, _ := getMessageW.Call(uintptr(unsafe.Pointer(&m)), 0, 0, 0); int32(r) <= 0 {
			break
		}
		translateMessage.Call(uintptr(unsafe.Pointer(&m)))
		dispatchMessageW.Call(uintptr(unsafe.Pointer(&m)))
	}
	call(disable, 0)
	return 0
}

func main() {
	os.Exit(run())
}
