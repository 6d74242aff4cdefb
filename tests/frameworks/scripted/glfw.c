// The scripted run's view of GLFW (framework.h).
#include <stdbool.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "framework.h"

const char kFrameworkWindowClass[] = "GLFW30";
const char kFrameworkHost[] = "glfw_host";
// The key callback, as GLFW_KEY_UNKNOWN; glfwSetCursorPos takes the position it sets as GLFW's own.
const bool kFrameworkReportsKeystrokes = true;
const bool kFrameworkReportsReturns = false;

// NOTE: GLFW keeps its window's pointer in the window property "GLFW" (win32_window.c).
void FrameworkMouseMode(HWND hwnd, bool on)
{
    GLFWwindow *window = (GLFWwindow *)GetPropW(hwnd, L"GLFW");
    glfwSetInputMode(window, GLFW_CURSOR, on ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
}

static GLFWkeyfun sampleKey;
static GLFWcursorposfun sampleCursor;

// The library's keystroke as GLFW reports it: GLFW_KEY_UNKNOWN with the extended bit (3.4), with
// A's scan code too (3.5).
static void WatchKey(GLFWwindow *window, int key, int scancode, int action, int mods)
{
    if (ScriptHoldOn() && key == GLFW_KEY_UNKNOWN && action == GLFW_PRESS &&
        (scancode == 0x100 || scancode == (0x100 | glfwGetKeyScancode(GLFW_KEY_A))))
        frameworkKeystrokes++;
    if (sampleKey)
        sampleKey(window, key, scancode, action, mods);
}

static void WatchCursor(GLFWwindow *window, double x, double y)
{
    if (ScriptHoldOn())
        frameworkMotions++;
    if (sampleCursor)
        sampleCursor(window, x, y);
}

// Ahead of the host's own callbacks, which it set before its loop.
void FrameworkWatch(HWND hwnd)
{
    GLFWwindow *window = (GLFWwindow *)GetPropW(hwnd, L"GLFW");
    sampleKey = glfwSetKeyCallback(window, WatchKey);
    sampleCursor = glfwSetCursorPosCallback(window, WatchCursor);
}

POINT FrameworkMousePoint(HWND hwnd)
{
    double x, y;
    glfwGetCursorPos((GLFWwindow *)GetPropW(hwnd, L"GLFW"), &x, &y);
    POINT p = {(LONG)x, (LONG)y};
    return p;
}

// The disabled-cursor loop: GLFW puts the cursor in the window's middle on every poll that finds
// it elsewhere, the library reports that move at the held point, off the middle, and sends a
// keystroke for it; so on, a keystroke a frame, whatever the mouse does.
bool FrameworkTrapKeystrokes(int keystrokes, int moves, int retrieved)
{
    (void)retrieved;
    return keystrokes > 4 * (moves + 1);
}
