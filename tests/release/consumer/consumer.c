/* Built against the installed package through find_package: the imported target must bring the
   header, the import library and the DLL. */
#include <stdio.h>

#include "Morvanec2DLL.h"

int main(void)
{
    int ok = init(0, 0.0, 0, 0) == 0.0 && enable(0, 0.0, 0, 0) == 1.0 && disable(0, 0.0, 0, 0) == 0.0;
    printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
    return !ok;
}
