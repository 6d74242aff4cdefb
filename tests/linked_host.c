/* A C host that links against an import library instead of calling GetProcAddress: the
   header must serve C, and both import libraries must resolve all six exports. */
#include <stdio.h>

#include "Morvanec2DLL.h"

int main(void)
{
    int failures = 0;
    failures += init(0, 0.0, 0, 0) != 0.0;
    failures += isHotKeyPressed(0, 0.0, 0, 0) != 0.0f;
    failures += disable(0, 0.0, 0, 0) != 0.0;
    failures += enable(0, 0.0, 0, 0) != 1.0;
    failures += holdMouse(0, 97.0, 0, 0) != 0.0;
    failures += isHotKeyPressed(0, 0.0, 0, 0) != 1.0f;
    failures += releaseMouse(0, 0.0, 0, 0) != 0.0;
    failures += disable(0, 0.0, 0, 0) != 0.0;
    printf("%d passed, %d failed\n", 8 - failures, failures);
    return failures != 0;
}
