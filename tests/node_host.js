// A scripting host: Node.js with koffi, loading Morvanec2DLLx64.dll by full path from the
// script's own folder and declaring the exports exactly as the README shows. Its main thread owns a real window whose procedure is a
// JavaScript function, so the library's hook runs inside this process's own message retrieval.
//
//   node node_host.js      (copied beside the DLL under test)
'use strict';
const koffi = require('koffi');
const path = require('path');

// Under Wine 10 a console program whose first window-system call is ShowCursor waits forever;
// touching the desktop first, as any program with a window has, avoids it.
const user32 = koffi.load('user32.dll');
user32.func('intptr_t __stdcall GetDesktopWindow()')();

const dll = koffi.load(path.join(__dirname, 'Morvanec2DLLx64.dll'));
// Every export: (intptr_t, double, intptr_t, intptr_t). The key code is the double, the second
// parameter; isHotKeyPressed alone returns a float.
const sig = '(intptr_t, double, intptr_t, intptr_t)';
const enable = dll.func('double enable' + sig);
const disable = dll.func('double disable' + sig);
const holdMouse = dll.func('double holdMouse' + sig);
const releaseMouse = dll.func('double releaseMouse' + sig);
const isHotKeyPressed = dll.func('float isHotKeyPressed' + sig);
// The trap: the same export read as a double gives the float's bits as a tiny double.
const isHotKeyPressedAsDouble = dll.func('double isHotKeyPressed' + sig);

const POINT = koffi.struct('POINT', { x: 'int32_t', y: 'int32_t' });
const MSG = koffi.struct('MSG', {
    hwnd: 'intptr_t', message: 'uint32_t', wParam: 'uintptr_t', lParam: 'intptr_t', time: 'uint32_t', pt: POINT,
});
const WndProc = koffi.proto('intptr_t __stdcall WndProc(intptr_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)');
const WNDCLASSA = koffi.struct('WNDCLASSA', {
    style: 'uint32_t', lpfnWndProc: koffi.pointer(WndProc), cbClsExtra: 'int', cbWndExtra: 'int',
    hInstance: 'intptr_t', hIcon: 'intptr_t', hCursor: 'intptr_t', hbrBackground: 'intptr_t',
    lpszMenuName: 'const char *', lpszClassName: 'const char *',
});
const RegisterClassA = user32.func('uint16_t __stdcall RegisterClassA(const WNDCLASSA *cls)');
const CreateWindowExA = user32.func('intptr_t __stdcall CreateWindowExA(uint32_t exStyle, const char *cls, ' +
    'const char *name, uint32_t style, int x, int y, int w, int h, intptr_t parent, intptr_t menu, intptr_t inst, intptr_t param)');
const DestroyWindow = user32.func('int __stdcall DestroyWindow(intptr_t hwnd)');
const DefWindowProcA = user32.func('intptr_t __stdcall DefWindowProcA(intptr_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)');
const PostMessageA = user32.func('int __stdcall PostMessageA(intptr_t hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)');
const PeekMessageA = user32.func('int __stdcall PeekMessageA(_Out_ MSG *msg, intptr_t hwnd, uint32_t min, uint32_t max, uint32_t remove)');
const DispatchMessageA = user32.func('intptr_t __stdcall DispatchMessageA(const MSG *msg)');
const SetKeyboardState = user32.func('int __stdcall SetKeyboardState(uint8_t *state)');
const GetKeyboardState = user32.func('int __stdcall GetKeyboardState(_Out_ uint8_t *state)');
const ClientToScreen = user32.func('int __stdcall ClientToScreen(intptr_t hwnd, _Inout_ POINT *pt)');
const SetCursorPos = user32.func('int __stdcall SetCursorPos(int x, int y)');
const GetCursorPos = user32.func('int __stdcall GetCursorPos(_Out_ POINT *pt)');
const ShowCursor = user32.func('int __stdcall ShowCursor(int show)');

const WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_MOUSEMOVE = 0x200, WM_APP = 0x8000;
const names = { [WM_KEYDOWN]: 'WM_KEYDOWN', [WM_KEYUP]: 'WM_KEYUP', [WM_MOUSEMOVE]: 'WM_MOUSEMOVE' };
const posted = 0x4d56;  // wParam of the moves this host posts, to tell them from real ones

let passes = 0, failures = 0;
function check(ok, what, detail) {
    console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok || detail === undefined ? '' : ' (' + detail + ')'}`);
    if (ok)
        passes++;
    else
        failures++;
}

// What the window procedure received, as [name, wParam, lParam] rows.
let log = [];
const proc = koffi.register((hwnd, msg, wParam, lParam) => {
    if (msg === WM_KEYDOWN || msg === WM_KEYUP || (msg === WM_MOUSEMOVE && wParam === posted))
        log.push([names[msg], wParam, lParam]);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}, koffi.pointer(WndProc));

function pump() {
    const msg = {};
    while (PeekMessageA(msg, 0, 0, 0, 1 /* PM_REMOVE */))
        DispatchMessageA(msg);
}
function cursorCount() {
    ShowCursor(1);
    return ShowCursor(0);
}
function setKey(vk, down) {
    const state = Buffer.alloc(256);
    GetKeyboardState(state);
    state[vk] = down ? 0x80 : 0;
    SetKeyboardState(state);
}
const packed = (x, y) => ((x & 0xffff) | ((y & 0xffff) << 16));  // a WM_MOUSEMOVE lParam
const same = (got, want) => JSON.stringify(got) === JSON.stringify(want);
const pair = [['WM_KEYDOWN', 0x41, 0x01000000], ['WM_KEYUP', 0x41, -0x3effffff]];  // 0xFFFFFFFFC1000001

RegisterClassA({ lpfnWndProc: proc, lpszClassName: 'MorvanecNodeHost' });
const hwnd = CreateWindowExA(0, 'MorvanecNodeHost', 'node host', 0, 100, 100, 400, 300, 0, 0, 0, 0);
check(hwnd !== 0, 'a window of this thread');
const counterAtStart = cursorCount();

check(enable(0, 0, 0, 0) === 1, 'enable returns 1');
PostMessageA(hwnd, WM_APP, 0, 0);  // the first message the hook sees names the host window
pump();

const held = { x: 40, y: 30 };
ClientToScreen(hwnd, held);
SetCursorPos(held.x, held.y);
pump();
setKey(0x41, true);
check(holdMouse(0, 97, 0, 0) === 0, 'holdMouse(97) returns 0');
check(isHotKeyPressed(0, 0, 0, 0) === 1, 'isHotKeyPressed, declared float, reads 1 during the hold');
const asDouble = isHotKeyPressedAsDouble(0, 0, 0, 0);
check(asDouble !== 1 && asDouble < 1e-300, 'declared double, it reads a tiny number instead', asDouble);
check(cursorCount() === counterAtStart - 1, 'the cursor is hidden');

log = [];
PostMessageA(hwnd, WM_MOUSEMOVE, posted, packed(300, 40));
pump();
const move = [...pair, ['WM_MOUSEMOVE', posted, packed(40, 30)]];
check(same(log, move), 'a move reports the held point after one keystroke of A', JSON.stringify(log));

log = [];
setKey(0x41, false);
PostMessageA(hwnd, WM_KEYUP, 0x41, -0x3fffffff /* 0xFFFFFFFFC0000001 */);
pump();
check(isHotKeyPressed(0, 0, 0, 0) === 0, 'a key-up with A up clears isHotKeyPressed');
check(same(log, [...pair, ['WM_KEYUP', 0x41, -0x3fffffff]]), 'and announces it with one keystroke', JSON.stringify(log));

check(releaseMouse(0, 0, 0, 0) === 0, 'releaseMouse returns 0');
const back = {};
GetCursorPos(back);
check(back.x === held.x && back.y === held.y, 'the cursor is back at the held point', JSON.stringify(back));
check(cursorCount() === counterAtStart, 'and shown');
check(disable(0, 0, 0, 0) === 0, 'disable returns 0');

DestroyWindow(hwnd);
koffi.unregister(proc);
console.log(`${passes} passed, ${failures} failed`);
process.exitCode = failures ? 1 : 0;
