/*
 * Reads and changes the display counter through ShowCursor's return value.
 */
#include "hostkit/cursor.h"

int CursorCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

void SetCursorCount(int count)
{
    // At most one of these two loops runs.
    for (int c = CursorCount(); c < count; c++)
        ShowCursor(TRUE);
    for (int c = CursorCount(); c > count; c--)
        ShowCursor(FALSE);
}

POINT CursorPos()
{
    POINT p = {};
    GetCursorPos(&p);
    return p;
}
