/* The behaviours, one per test: each runs between SetUp and TearDown and reports through the
   checks of check.h. */
#ifndef MORVANEC_BEHAVIOURS_H
#define MORVANEC_BEHAVIOURS_H

#include <stdarg.h>

#include "host.h"

/* A row of main.c's table. */
typedef struct Behaviour {
    const char *name;
    void (*run)(void);
    const char *what;
} Behaviour;
extern const Behaviour behaviours[];
extern const int behaviourCount;

/* Whether a behaviour needs this machine itself (real input, its tools), which the self-test
   leaves out; TestMachineOnly lists those names, *count of them. */
BOOL NeedsTestMachine(const char *name);
const char *const *TestMachineOnly(int *count);
/* The last word of the program's command line, "" for none. */
const char *LastArgument(void);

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
void UnicodeChars(void);
void Reentries(void);
void CursorCounter(void);
void ReleaseWithoutHold(void);
void UnloadWhileEnabled(void);
void RealInput(void);
void StackWalk(void);
void ImageHeaders(void);

#endif
