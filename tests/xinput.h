// Real input for the tests: key presses and pointer moves made through the X server (XTest, by
// xdotool), which reach Wine's windows as a real keyboard's and mouse's do. SendInput would not
// do: newer Wine keeps its key state in line with the X server's, which never hears of a SendInput
// key, and so retrieves a key-up that nobody sent on the next pointer event.
#pragma once

#include "host.h"

// Pumps for a while: real input arrives from the display asynchronously.
void PumpFor(DWORD ms);

// Pumps until done() holds, for at most ms; whether it came to hold.
bool PumpUntil(const std::function<bool()> &done, DWORD ms);

// Starts the Linux xdotool with the given arguments; false if it cannot be started. Wine gives no
// handle to wait on, so callers wait for what it does.
bool XDo(const char *format, ...);

// Moves the pointer through the X server and pumps until it is there.
bool MoveTo(POINT p);

// A key pressed through the X server (by its X name, "a"), let go of when the test ends even
// half-way: a key left down would auto-repeat into whatever runs next on the display.
class XKey {
public:
    explicit XKey(const char *name) : name(name) {}
    ~XKey();
    XKey(const XKey &) = delete;
    XKey &operator=(const XKey &) = delete;
    bool Press();
    bool Release();

private:
    const char *name;
    bool down = false;
};
