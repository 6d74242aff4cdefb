/* Checks and output for test programs that link no C runtime: text goes out with wvsprintfA and
   WriteFile, each check prints one line, a failed one says what was expected and what came. */
#ifndef MORVANEC_CHECK_H
#define MORVANEC_CHECK_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

/* Prints to standard output (wsprintfA's format: no floating point, no 64-bit fields); nothing
   when quiet. */
void Print(const char *format, ...);

/* Quiet, for the self-test that users run: a check that holds prints nothing, one that fails
   prints one line that starts with the behaviour's name, and Print prints nothing. Quiet(NULL)
   prints everything again, as the test program does. */
void Quiet(const char *behaviour);

/* Names what the next checks are about until Context(NULL): printed with each of their lines. */
void Context(const char *format, ...);

/* Each check prints "ok" or "FAIL" with what it checked, and returns whether it held. */
BOOL CheckTrue(BOOL ok, const char *what, ...);
BOOL CheckInt(long long got, long long want, const char *what, ...);
BOOL CheckHex(ULONG_PTR got, ULONG_PTR want, const char *what, ...);
/* Doubles and floats compare by their bits: 1.0 is 1.0 and nothing near it. */
BOOL CheckDouble(double got, double want, const char *what, ...);
BOOL CheckFloat(float got, float want, const char *what, ...);
BOOL CheckString(const char *got, const char *want, const char *what, ...);
/* A check whose failure says detail after what it checked. */
BOOL CheckDetail(BOOL ok, const char *detail, const char *what, ...);

/* The number of checks so far, and of those that failed. */
int Checks(void);
int Failures(void);

/* A 64-bit value as 16 hex digits, and a double as text, into a buffer of at least 24 chars. */
const char *Hex64(char *buf, ULONG64 value);
const char *DoubleText(char *buf, double value);

/* Byte helpers that the program calls itself, and that the compiler may call for a struct copy or
   a zeroed array: with no C runtime they must be here. */
void *memset(void *dest, int c, size_t n);
void *memcpy(void *dest, const void *src, size_t n);
int memcmp(const void *a, const void *b, size_t n);
int StrEqual(const char *a, const char *b);
int StrEqualNoCase(const char *a, const char *b);

#endif
