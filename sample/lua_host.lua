-- A sample LuaJIT host for Morvanec2DLLx64.dll: one window of its own and its message loop, which
-- holds the mouse while the A key is down and counts the keystrokes that the library sends for
-- each mouse move. Copy it: it needs LuaJIT's FFI alone, loads the DLL by its full path, beside
-- the program that runs the script (luajit.exe, or the program that embeds LuaJIT), and keeps the
-- four rules of a good host (README.md, "Rules of a good host"):
--
--   1. Hold only once the loop has retrieved a message for the window: here from WM_KEYDOWN;
--   2. the mouse captured for the hold, and the hidden pointer kept over the window;
--   3. the hold ended when the window is deactivated or loses the focus;
--   4. the hidden pointer kept off the screen edge, where it would stop, and the steps with it.
--
-- It prints what it does. Esc, or closing the window, ends it. With luajit.exe (x64) and its lua51.dll in a folder, and the DLL copied there:
--   luajit.exe lua_host.lua
local ffi = require("ffi")
local bit = require("bit")

ffi.cdef[[
typedef void *HWND;
typedef intptr_t (*WNDPROC)(HWND, unsigned int, uintptr_t, intptr_t);
typedef struct { int32_t x, y; } POINT;
typedef struct { int32_t left, top, right, bottom; } RECT;
typedef struct { HWND hwnd; unsigned int message; uintptr_t wParam; intptr_t lParam;
                 uint32_t time; POINT pt; uint32_t lPrivate; } MSG;
typedef struct { uint32_t cbSize, style; WNDPROC lpfnWndProc; int cbClsExtra, cbWndExtra;
                 void *hInstance, *hIcon, *hCursor, *hbrBackground;
                 const char *lpszMenuName, *lpszClassName; void *hIconSm; } WNDCLASSEXA;

double enable(intptr_t, double, intptr_t, intptr_t);
double disable(intptr_t, double, intptr_t, intptr_t);
double holdMouse(intptr_t, double, intptr_t, intptr_t);
double releaseMouse(intptr_t, double, intptr_t, intptr_t);
float isHotKeyPressed(intptr_t, double, intptr_t, intptr_t);

unsigned long GetModuleFileNameA(void *module, char *path, unsigned long size);
void *GetModuleHandleA(const char *name);
unsigned long GetLastError(void);
void ExitProcess(unsigned int code);
uint16_t RegisterClassExA(const WNDCLASSEXA *cls);
HWND CreateWindowExA(uint32_t exStyle, const char *cls, const char *title, uint32_t style, int x, int y,
                     int w, int h, HWND parent, void *menu, void *instance, void *param);
int ShowWindow(HWND hwnd, int show);
int DestroyWindow(HWND hwnd);
void *LoadCursorA(void *instance, intptr_t name);
int GetMessageA(MSG *msg, HWND hwnd, unsigned int min, unsigned int max);
int TranslateMessage(const MSG *msg);
intptr_t DispatchMessageA(const MSG *msg);
intptr_t DefWindowProcA(HWND hwnd, unsigned int message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int code);
int ShowCursor(int show);
int GetCursorPos(POINT *p);
uint32_t GetMessagePos(void);
int SetCursorPos(int x, int y);
int ScreenToClient(HWND hwnd, POINT *p);
int ClientToScreen(HWND hwnd, POINT *p);
int GetClientRect(HWND hwnd, RECT *r);
HWND SetCapture(HWND hwnd);
int ReleaseCapture(void);
]]
local C = ffi.C

local HOST_KEY_A = 97 -- host code of the A key ('a')
-- The library's keystrokes (the header's MORVANEC2DLL_KEYDOWN_LPARAM and MORVANEC2DLL_KEYUP_LPARAM).
local LIBRARY_KEYDOWN = ffi.cast("intptr_t", 0x01000000)
local LIBRARY_KEYUP = ffi.cast("intptr_t", 0xFFFFFFFFC1000001ULL)
local KEY_PREVIOUS_DOWN = 0x40000000
local WM_DESTROY, WM_ACTIVATE, WM_KILLFOCUS = 0x0002, 0x0006, 0x0008
local WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE = 0x0100, 0x0101, 0x0200
local VK_ESCAPE, VK_A, WA_INACTIVE = 0x1B, 0x41, 0
local WS_OVERLAPPEDWINDOW, SW_SHOW, COLOR_WINDOW, IDC_ARROW = 0x00CF0000, 5, 5, 32512

-- Writes a line at once: the C runtime buffers a console that is a file or a pipe.
local function say(format, ...)
  io.stdout:write(string.format(format, ...), "\n")
  io.stdout:flush()
end

-- Loads the DLL by its full path, beside the program, never by a bare name (which the current
-- folder could answer).
local function load_library()
  local path = ffi.new("char[260]")
  local n = C.GetModuleFileNameA(nil, path, 260)
  return ffi.load(ffi.string(path, n):match("^(.*\\)") .. "Morvanec2DLLx64.dll")
end
local dll = load_library()

local holding = false -- between holdMouse and releaseMouse
local steps = 0
local held = ffi.new("POINT") -- the held point, in client coordinates

-- The calling thread's cursor display counter, left as it was.
local function cursor_count()
  C.ShowCursor(1)
  return C.ShowCursor(0)
end

local function cursor_pos()
  local p = ffi.new("POINT")
  C.GetCursorPos(p)
  return p
end

-- Starts a hold where the pointer is, from a WM_KEYDOWN the loop retrieved for this window
-- (rule 1): the held point is then measured in this window's client coordinates.
local function start_hold(hwnd)
  C.GetCursorPos(held)
  C.ScreenToClient(hwnd, held)
  dll.holdMouse(0, HOST_KEY_A, 0, 0)
  -- Moves over this thread's other windows come to this one while it holds the capture (rule 2).
  C.SetCapture(hwnd)
  holding = true
  say("hold: at client (%d, %d), isHotKeyPressed %.1f, cursor counter %d", held.x, held.y,
      dll.isHotKeyPressed(0, 0, 0, 0),
      cursor_count())
end

-- Ends the hold: the cursor goes back to the held point and shows again; the capture goes too.
local function end_hold(why)
  holding = false
  dll.releaseMouse(0, 0, 0, 0)
  C.ReleaseCapture()
  local p = cursor_pos()
  say("end: %s; cursor back at screen (%d, %d), cursor counter %d", why, p.x, p.y, cursor_count())
end

-- Brings the hidden pointer back to the middle of the window once the move being handled takes
-- it into the outer quarter on any side (rules 2 and 4). SetCursorPos queues a move of its own,
-- which the library turns into one more keystroke. Where the move went is GetMessagePos's point
-- (its lParam reports the held point); the cursor may already be further, at a move not yet
-- retrieved, with which the return's move would merge: one keystroke for two movements.
local function keep_pointer_inside(hwnd)
  local r = ffi.new("RECT")
  C.GetClientRect(hwnd, r)
  if r.right <= 0 or r.bottom <= 0 then return end
  local at = C.GetMessagePos()
  local p = ffi.new("POINT", tonumber(ffi.cast("int16_t", at)), tonumber(ffi.cast("int16_t", bit.rshift(at, 16))))
  C.ScreenToClient(hwnd, p)
  local mx, my = math.floor(r.right / 4), math.floor(r.bottom / 4)
  if p.x >= mx and p.x < r.right - mx and p.y >= my and p.y < r.bottom - my then return end
  local middle = ffi.new("POINT", math.floor(r.right / 2), math.floor(r.bottom / 2))
  C.ClientToScreen(hwnd, middle)
  C.SetCursorPos(middle.x, middle.y)
end

local function window_proc(hwnd, message, wParam, lParam)
  if message == WM_KEYDOWN and wParam == VK_ESCAPE then
    if holding then end_hold("Esc") end
    C.DestroyWindow(hwnd)
    return 0
  elseif message == WM_KEYDOWN and wParam == VK_A then
    if lParam == LIBRARY_KEYDOWN then
      -- One per retrieved move while A is held; with isHotKeyPressed false the library
      -- announces that A is up, and the key-up that ends the hold follows.
      if dll.isHotKeyPressed(0, 0, 0, 0) ~= 0 then
        steps = steps + 1
        say("step %d", steps)
      end
    elseif bit.band(lParam, KEY_PREVIOUS_DOWN) == 0 and not holding then
      start_hold(hwnd)
    end
    return 0
  elseif message == WM_KEYUP then
    -- The library has seen this key-up before it got here: when the hot key is up, its own
    -- keystroke came first.
    if holding and lParam ~= LIBRARY_KEYUP and dll.isHotKeyPressed(0, 0, 0, 0) == 0 then
      end_hold("A up, isHotKeyPressed false")
    end
    return 0
  elseif message == WM_MOUSEMOVE then
    -- lParam is the held point: where the pointer really went, only GetMessagePos can say.
    if holding then keep_pointer_inside(hwnd) end
    return 0
  elseif message == WM_ACTIVATE or message == WM_KILLFOCUS then
    -- Another window took the keyboard: the key-up of A will go there, and the hold would
    -- never end by itself (rule 3).
    if holding and (message == WM_KILLFOCUS or bit.band(wParam, 0xFFFF) == WA_INACTIVE) then
      end_hold(message == WM_KILLFOCUS and "focus lost" or "window deactivated")
    end
  elseif message == WM_DESTROY then
    C.PostQuitMessage(0)
    return 0
  end
  return C.DefWindowProcA(hwnd, message, wParam, lParam)
end

-- The window procedure as a C function pointer. NOTE: a callback lives until it is freed, and the
-- process has a few hundred of them: made once, and kept here for as long as the window can get
-- a message; a Lua error must not unwind through Windows' frames, so one ends the program.
local procedure = ffi.cast("WNDPROC", function(hwnd, message, wParam, lParam)
  local ok, result = xpcall(window_proc, debug.traceback, hwnd, message, wParam, lParam)
  if ok then return result end
  io.stderr:write(result, "\n")
  C.ExitProcess(1)
end)

local function fail(what)
  io.stderr:write(string.format("%s failed (error %d)\n", what, tonumber(C.GetLastError())))
  os.exit(1)
end

-- Runs the window's loop until WM_QUIT. It is never compiled, as LuaJIT's FFI manual advises for
-- message loops: the library's hook calls the window procedure from inside GetMessageA, during
-- holds alone, and a callback entered from a C function that compiled code called is a fatal
-- "bad callback".
local function run_loop()
  local msg = ffi.new("MSG")
  while C.GetMessageA(msg, nil, 0, 0) > 0 do
    C.TranslateMessage(msg)
    C.DispatchMessageA(msg)
  end
end
jit.off(run_loop)

local instance = C.GetModuleHandleA(nil)
local class_name = "Morvanec2DLLLuaHost"
local cls = ffi.new("WNDCLASSEXA", {cbSize = ffi.sizeof("WNDCLASSEXA"), lpfnWndProc = procedure,
  hInstance = instance, hCursor = C.LoadCursorA(nil, IDC_ARROW),
  hbrBackground = ffi.cast("void *", COLOR_WINDOW + 1), lpszClassName = class_name})
if C.RegisterClassExA(cls) == 0 then fail("RegisterClassEx") end
local hwnd = C.CreateWindowExA(0, class_name, "Morvanec2DLL LuaJIT host: hold A, move the mouse",
                               WS_OVERLAPPEDWINDOW, 100, 100, 656, 519, nil, nil, instance, nil)
if hwnd == nil then fail("CreateWindowEx") end
C.ShowWindow(hwnd, SW_SHOW)
-- On this thread, the one that runs the window's loop: the hook sees only its messages.
if dll.enable(0, 0, 0, 0) ~= 1 then fail("enable") end
local origin = ffi.new("POINT")
C.ClientToScreen(hwnd, origin)
local client = ffi.new("RECT")
C.GetClientRect(hwnd, client)
say("ready: window 0x%X, client %d x %d at screen (%d, %d), hook in place; " ..
    "press and hold A over it, move the mouse, let go of A", tonumber(ffi.cast("intptr_t", hwnd)), client.right,
    client.bottom, origin.x, origin.y)

run_loop()
dll.disable(0, 0, 0, 0)
