/* The behaviours, one per test: each runs between SetUp and TearDown and reports through the
   checks of check.h. */
#ifndef MORVANEC_BEHAVIOURS_H
#define MORVANEC_BEHAVIOURS_H

#include <stdarg.h>

#include "host.h"

void ExportTable(void);
void CallingShape(void);
void EnableDisable(void);
void ThreadEnded(void);
void Capture(void);
void HeldMoves(void);
void KeyTable(void);
void OutOfRange(void);
void KeyUps(void);
void Untouched(void);
void Reentries(void);
void CursorCounter(void);
void ReleaseWithoutHold(void);
void UnloadWhileEnabled(void);
void RealInput(void);
void StackWalk(void);
void ImageHeaders(void);

#endif
