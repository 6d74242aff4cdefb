//! A sample Rust host for Morvanec2DLLx64.dll: one window of its own and its message loop, which
//! holds the mouse while the A key is down and counts the keystrokes that the library sends for
//! each mouse move. Copy it: it needs no crate, loads the DLL by its full path, beside the program,
//! and keeps the four rules of a good host (README.md, "Rules of a good host"):
//!
//!   1. Hold only once the loop has retrieved a message for the window: here from WM_KEYDOWN;
//!   2. the mouse captured for the hold, and the hidden pointer kept over the window;
//!   3. the hold ended when the window is deactivated or loses the focus;
//!   4. the hidden pointer kept off the screen edge, where it would stop, and the steps with it.
//!
//! It prints what it does. Esc, or closing the window, ends it. Built for Windows x64 with mingw-w64's linker, the DLL copied beside it:
//!   rustc -O --target x86_64-pc-windows-gnu -C linker=x86_64-w64-mingw32-gcc rust_host.rs
use std::cell::Cell;
use std::ffi::c_void;
use std::os::windows::ffi::OsStrExt;

type Hwnd = isize;
/// Every export: four parameters, the second a double; isHotKeyPressed returns a float, the others
/// a double. extern "C" is the Windows convention on x64 and ARM64 ("system" is the same there);
/// a Rust fn type without it has Rust's own ABI, which is not that one.
type Export = unsafe extern "C" fn(isize, f64, isize, isize) -> f64;
type FloatExport = unsafe extern "C" fn(isize, f64, isize, isize) -> f32;
type WndProc = unsafe extern "system" fn(Hwnd, u32, usize, isize) -> isize;

const HOST_KEY_A: f64 = 97.0; // host code of the A key ('a')

// The library's keystrokes (the header's MORVANEC2DLL_KEYDOWN_LPARAM and MORVANEC2DLL_KEYUP_LPARAM).
const LIBRARY_KEYDOWN: isize = 0x0100_0000;
const LIBRARY_KEYUP: isize = 0xFFFF_FFFF_C100_0001_u64 as isize;
const KEY_PREVIOUS_DOWN: isize = 0x4000_0000;

const WM_DESTROY: u32 = 0x0002;
const WM_ACTIVATE: u32 = 0x0006;
const WM_KILLFOCUS: u32 = 0x0008;
const WM_KEYDOWN: u32 = 0x0100;
const WM_KEYUP: u32 = 0x0101;
const WM_MOUSEMOVE: u32 = 0x0200;
const VK_ESCAPE: usize = 0x1B;
const WA_INACTIVE: usize = 0;
const WS_OVERLAPPEDWINDOW: u32 = 0x00CF_0000;
const SW_SHOW: i32 = 5;
const COLOR_WINDOW: isize = 5;
const IDC_ARROW: usize = 32512;
const LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: u32 = 0x0000_1000;

#[repr(C)]
#[derive(Clone, Copy, Default)]
struct Point {
    x: i32,
    y: i32,
}

#[repr(C)]
#[derive(Default)]
struct Rect {
    left: i32,
    top: i32,
    right: i32,
    bottom: i32,
}

#[repr(C)]
struct Msg {
    hwnd: Hwnd,
    message: u32,
    w_param: usize,
    l_param: isize,
    time: u32,
    pt: Point,
    private: u32,
}

#[repr(C)]
struct WndClassExW {
    size: u32,
    style: u32,
    wnd_proc: WndProc,
    cls_extra: i32,
    wnd_extra: i32,
    instance: isize,
    icon: isize,
    cursor: isize,
    background: isize,
    menu_name: *const u16,
    class_name: *const u16,
    icon_sm: isize,
}

#[link(name = "kernel32")]
extern "system" {
    fn GetModuleHandleW(name: *const u16) -> isize;
    fn LoadLibraryExW(name: *const u16, file: isize, flags: u32) -> isize;
    fn GetProcAddress(module: isize, name: *const u8) -> *const c_void;
    fn GetLastError() -> u32;
}

#[link(name = "user32")]
extern "system" {
    fn RegisterClassExW(cls: *const WndClassExW) -> u16;
    fn CreateWindowExW(
        ex_style: u32,
        cls: *const u16,
        title: *const u16,
        style: u32,
        x: i32,
        y: i32,
        w: i32,
        h: i32,
        parent: Hwnd,
        menu: isize,
        instance: isize,
        param: *mut c_void,
    ) -> Hwnd;
    fn ShowWindow(hwnd: Hwnd, show: i32) -> i32;
    fn DestroyWindow(hwnd: Hwnd) -> i32;
    fn LoadCursorW(instance: isize, name: usize) -> isize;
    fn GetMessageW(msg: *mut Msg, hwnd: Hwnd, min: u32, max: u32) -> i32;
    fn TranslateMessage(msg: *const Msg) -> i32;
    fn DispatchMessageW(msg: *const Msg) -> isize;
    fn DefWindowProcW(hwnd: Hwnd, message: u32, w_param: usize, l_param: isize) -> isize;
    fn PostQuitMessage(code: i32);
    fn ShowCursor(show: i32) -> i32;
    fn GetCursorPos(p: *mut Point) -> i32;
    fn GetMessagePos() -> u32;
    fn SetCursorPos(x: i32, y: i32) -> i32;
    fn ScreenToClient(hwnd: Hwnd, p: *mut Point) -> i32;
    fn ClientToScreen(hwnd: Hwnd, p: *mut Point) -> i32;
    fn GetClientRect(hwnd: Hwnd, r: *mut Rect) -> i32;
    fn SetCapture(hwnd: Hwnd) -> Hwnd;
    fn ReleaseCapture() -> i32;
}

#[derive(Clone, Copy)]
struct Exports {
    enable: Export,
    disable: Export,
    hold_mouse: Export,
    release_mouse: Export,
    is_hot_key_pressed: FloatExport,
}

/// What the window procedure keeps between messages, on the one thread that runs the loop. Cells:
/// the procedure is entered again from inside the calls it makes (ReleaseCapture, DestroyWindow).
struct Host {
    dll: Cell<Option<Exports>>,
    holding: Cell<bool>, // between holdMouse and releaseMouse
    steps: Cell<i32>,
}

thread_local! {
    static HOST: Host = Host {
        dll: Cell::new(None),
        holding: Cell::new(false),
        steps: Cell::new(0),
    };
}

fn wide(s: &str) -> Vec<u16> {
    std::ffi::OsStr::new(s).encode_wide().chain(Some(0)).collect()
}

fn dll() -> Exports {
    HOST.with(|h| h.dll.get().expect("the DLL is loaded before the window exists"))
}

fn bump(c: &Cell<i32>) -> i32 {
    c.set(c.get() + 1);
    c.get()
}

/// Loads the DLL by its full path, beside the program, never by a bare name (which the current
/// folder could answer), and finds its exports.
fn load_library() -> Result<Exports, String> {
    let exe = std::env::current_exe().map_err(|e| e.to_string())?;
    let path = exe.with_file_name("Morvanec2DLLx64.dll");
    let name: Vec<u16> = path.as_os_str().encode_wide().chain(Some(0)).collect();
    unsafe {
        let module = LoadLibraryExW(name.as_ptr(), 0, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if module == 0 {
            return Err(format!("cannot load {} (error {})", path.display(), GetLastError()));
        }
        let find = |name: &str| {
            let p = GetProcAddress(module, format!("{}\0", name).as_ptr());
            if p.is_null() {
                Err(format!("no export {}", name))
            } else {
                Ok(p)
            }
        };
        Ok(Exports {
            enable: std::mem::transmute(find("enable")?),
            disable: std::mem::transmute(find("disable")?),
            hold_mouse: std::mem::transmute(find("holdMouse")?),
            release_mouse: std::mem::transmute(find("releaseMouse")?),
            is_hot_key_pressed: std::mem::transmute(find("isHotKeyPressed")?),
        })
    }
}

fn is_hot_key_pressed() -> f32 {
    unsafe { (dll().is_hot_key_pressed)(0, 0.0, 0, 0) }
}

/// The calling thread's cursor display counter, left as it was.
fn cursor_count() -> i32 {
    unsafe {
        ShowCursor(1);
        ShowCursor(0)
    }
}

fn cursor_pos() -> Point {
    let mut p = Point::default();
    unsafe { GetCursorPos(&mut p) };
    p
}

/// Starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this window
/// (rule 1): the held point is then measured in this window's client coordinates.
fn start_hold(hwnd: Hwnd) {
    let mut held = cursor_pos();
    unsafe {
        ScreenToClient(hwnd, &mut held);
        (dll().hold_mouse)(0, HOST_KEY_A, 0, 0);
        // Moves over this thread's other windows come to this one while it holds the capture (rule 2).
        SetCapture(hwnd);
    }
    HOST.with(|h| h.holding.set(true));
    println!(
        "hold: at client ({}, {}), isHotKeyPressed {:.1}, cursor counter {}",
        held.x,
        held.y,
        is_hot_key_pressed(),
        cursor_count()
    );
}

/// Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
fn end_hold(why: &str) {
    HOST.with(|h| h.holding.set(false));
    unsafe {
        (dll().release_mouse)(0, 0.0, 0, 0);
        ReleaseCapture();
    }
    let p = cursor_pos();
    println!(
        "end: {}; cursor back at screen ({}, {}), cursor counter {}",
        why,
        p.x,
        p.y,
        cursor_count()
    );
}

/// Brings the hidden pointer back to the middle of the window once the move being handled takes it
/// into the outer quarter on any side (rules 2 and 4). SetCursorPos queues a move of its own, which
/// the library turns into one more keystroke. Where the move went is GetMessagePos's point (its
/// lParam reports the held point); the cursor may already be further, at a move not yet retrieved,
/// with which the return's move would merge: one keystroke for two movements.
fn keep_pointer_inside(hwnd: Hwnd) {
    let mut r = Rect::default();
    unsafe { GetClientRect(hwnd, &mut r) };
    if r.right <= 0 || r.bottom <= 0 {
        return;
    }
    let at = unsafe { GetMessagePos() };
    let mut p = Point {
        x: at as u16 as i16 as i32,
        y: (at >> 16) as u16 as i16 as i32,
    };
    unsafe { ScreenToClient(hwnd, &mut p) };
    let (mx, my) = (r.right / 4, r.bottom / 4);
    if p.x >= mx && p.x < r.right - mx && p.y >= my && p.y < r.bottom - my {
        return;
    }
    let mut middle = Point {
        x: r.right / 2,
        y: r.bottom / 2,
    };
    unsafe {
        ClientToScreen(hwnd, &mut middle);
        SetCursorPos(middle.x, middle.y);
    }
}

/// The window's procedure. NOTE: a panic may not unwind out of it into Windows' frames; none of
/// what it calls panics.
unsafe extern "system" fn window_proc(hwnd: Hwnd, message: u32, w_param: usize, l_param: isize) -> isize {
    let holding = HOST.with(|h| h.holding.get());
    match message {
        WM_KEYDOWN if w_param == VK_ESCAPE => {
            if holding {
                end_hold("Esc");
            }
            DestroyWindow(hwnd);
            return 0;
        }
        WM_KEYDOWN if w_param == 'A' as usize => {
            if l_param == LIBRARY_KEYDOWN {
                // One per retrieved move while A is held; with isHotKeyPressed false the library
                // announces that A is up, and the key-up that ends the hold follows.
                if is_hot_key_pressed() != 0.0 {
                    println!("step {}", HOST.with(|h| bump(&h.steps)));
                }
            } else if l_param & KEY_PREVIOUS_DOWN == 0 && !holding {
                start_hold(hwnd);
            }
            return 0;
        }
        WM_KEYUP => {
            // The library has seen this key-up before it got here: when the hot key is up, its own
            // keystroke came first.
            if holding && l_param != LIBRARY_KEYUP && is_hot_key_pressed() == 0.0 {
                end_hold("A up, isHotKeyPressed false");
            }
            return 0;
        }
        WM_MOUSEMOVE => {
            // l_param is the held point: where the pointer really went, only GetMessagePos can say.
            if holding {
                keep_pointer_inside(hwnd);
            }
            return 0;
        }
        WM_ACTIVATE | WM_KILLFOCUS => {
            // Another window took the keyboard: the key-up of A will go there, and the hold would
            // never end by itself (rule 3).
            if holding && (message == WM_KILLFOCUS || w_param & 0xFFFF == WA_INACTIVE) {
                end_hold(if message == WM_KILLFOCUS {
                    "focus lost"
                } else {
                    "window deactivated"
                });
            }
        }
        WM_DESTROY => {
            PostQuitMessage(0);
            return 0;
        }
        _ => {}
    }
    DefWindowProcW(hwnd, message, w_param, l_param)
}

fn fail(what: &str) -> i32 {
    eprintln!("{} failed (error {})", what, unsafe { GetLastError() });
    1
}

fn run() -> i32 {
    match load_library() {
        Ok(exports) => HOST.with(|h| h.dll.set(Some(exports))),
        Err(e) => {
            eprintln!("{}", e);
            return 1;
        }
    }
    let class_name = wide("Morvanec2DLLRustHost");
    let title = wide("Morvanec2DLL Rust host: hold A, move the mouse");
    unsafe {
        let instance = GetModuleHandleW(std::ptr::null());
        let cls = WndClassExW {
            size: std::mem::size_of::<WndClassExW>() as u32,
            style: 0,
            wnd_proc: window_proc,
            cls_extra: 0,
            wnd_extra: 0,
            instance,
            icon: 0,
            cursor: LoadCursorW(0, IDC_ARROW),
            background: COLOR_WINDOW + 1,
            menu_name: std::ptr::null(),
            class_name: class_name.as_ptr(),
            icon_sm: 0,
        };
        if RegisterClassExW(&cls) == 0 {
            return fail("RegisterClassEx");
        }
        let hwnd = CreateWindowExW(
            0,
            class_name.as_ptr(),
            title.as_ptr(),
            WS_OVERLAPPEDWINDOW,
            100,
            100,
            656,
            519,
            0,
            0,
            instance,
            std::ptr::null_mut(),
        );
        if hwnd == 0 {
            return fail("CreateWindowEx");
        }
        ShowWindow(hwnd, SW_SHOW);
        // On this thread, the one that runs the window's loop: the hook sees only its messages.
        if (dll().enable)(0, 0.0, 0, 0) != 1.0 {
            return fail("enable");
        }
        let mut origin = Point::default();
        ClientToScreen(hwnd, &mut origin);
        let mut client = Rect::default();
        GetClientRect(hwnd, &mut client);
        println!(
            "ready: window 0x{:X}, client {} x {} at screen ({}, {}), hook in place; \
                  press and hold A over it, move the mouse, let go of A",
            hwnd, client.right, client.bottom, origin.x, origin.y
        );

        let mut msg: Msg = std::mem::zeroed();
        while GetMessageW(&mut msg, 0, 0, 0) > 0 {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        (dll().disable)(0, 0.0, 0, 0);
    }
    0
}

fn main() {
    std::process::exit(run());
}
