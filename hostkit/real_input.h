// Real input, as a keyboard and a mouse give it: through the X server under Wine, through
// SendInput on Windows.
//
// NOTE: Wine 10's X driver keeps its key state in line with the X server's, which never hears of
// a key pressed with SendInput: on the next pointer event the thread retrieves a key-up that
// nobody sent. Input that goes through the X server (XTest) is seen alike by Wine 8 and 10, as a
// real keyboard's and mouse's. The HACK that follows from it is in real_input.cpp.
//
// NOTE: with no window manager (Xvfb alone), the X server sends key events to the window under
// the pointer, not to the active one: a key let go of after a click elsewhere goes where the
// pointer is then.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Whether real input goes through the X server: xdotool is there (under Wine).
bool InputThroughX();

// Runs xdotool with the given arguments and waits for it to end; false if it could not be
// started or did not end within 10 seconds.
bool RunXdotool(const char *format, ...);

// Makes a real pointer move to a point of the screen, on any monitor; false if it could not be
// made. Wine takes it in on the loop's time: MovePointerTo waits for it.
bool MovePointer(POINT screen);

// The same move by SendInput, which MovePointer uses on Windows, whatever the platform.
bool SendPointerMove(POINT screen);

// Moves the pointer there and presses and lets go of the left button.
// NOTE: Wine takes the pointer's position from each X event it handles, however late: a click's
// button-up, handled by its window's thread after another thread's SetCursorPos, puts the cursor
// back where the click was. On Windows SetCursorPos moves the pointer that later button events
// come from. The HACKs that follow from it read the cursor where a host moved it.
bool ClickAt(POINT screen);

// Moves the pointer there and pumps until the cursor is there; false if it did not get there
// within 5 seconds.
bool MovePointerTo(POINT screen);

// A key pressed by real input, a letter ('a') or one named by its virtual key and its X keysym
// name (VK_ESCAPE, "Escape"), let go of when it goes out of scope even half-way: a key left down
// would auto-repeat into whatever runs next on the display.
class HeldKey {
public:
    explicit HeldKey(char letter);
    HeldKey(WORD vk, const char *keysym) : vk(vk), keysym(keysym) {}
    ~HeldKey();
    HeldKey(const HeldKey &) = delete;
    HeldKey &operator=(const HeldKey &) = delete;
    bool Press();
    bool Release();

private:
    bool Send(bool up);
    const WORD vk;
    const char *const keysym;
    char letterName[2] = {};
    bool down = false;
};
