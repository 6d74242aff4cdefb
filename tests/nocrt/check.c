/*
 * Formats test verdicts through user32's wsprintfA family and writes them with WriteFile, and
 * supplies the byte and string routines that the C runtime would otherwise bring. The public
 * checks compare two values, put expected and actual into a detail text and pass it to Report,
 * which counts the check and prints its line. Context and Quiet set file-wide state that later
 * lines depend on, so they are called before the checks they affect. The state has no locking.
 */
#include "check.h"

#include <stdarg.h>

static int checks, failures;
static char context[160];
/* NULL means verbose. The pointer itself is kept, so the caller's string must stay valid until the
   next Quiet call. */
static const char *quietBehaviour;

/* HACK: volatile byte access, so that no compiler turns these loops back into calls to
   themselves (see the NOTE in CMakeLists.txt). */
void *memset(void *dest, int c, size_t n)
{
    volatile unsigned char *d = dest;
    while (n--)
        *d++ = (unsigned char)c;
    return dest;
}

/* Copies upwards from the first byte: if dest lies inside the source range, bytes already
   overwritten are read again, so the ranges must not overlap that way. */
void *memcpy(void *dest, const void *src, size_t n)
{
    volatile unsigned char *d = dest;
    const volatile unsigned char *s = src;
    while (n--)
        *d++ = *s++;
    return dest;
}

int memcmp(const void *a, const void *b, size_t n)
{
    /* Unsigned bytes, so that 0x80 orders above 0x7F. */
    const volatile unsigned char *p = a, *q = b;
    for (; n; n--, p++, q++)
        if (*p != *q)
            return *p < *q ? -1 : 1;
    return 0;
}

int StrEqual(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    /* The loop stops at the first difference or at the end of a. Both characters are equal here
       only if both strings ended: "ab" against "abc" compares 0 with 'c'. */
    return *a == *b;
}

/* ASCII letters alone: DLL names in an import table. */
static char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

int StrEqualNoCase(const char *a, const char *b)
{
    while (*a && Lower(*a) == Lower(*b))
        a++, b++;
    return Lower(*a) == Lower(*b);
}

/* Writes a whole string to standard output. */
static void Write(const char *text)
{
    DWORD n = (DWORD)lstrlenA(text), written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, n, &written, NULL);
}

void Print(const char *format, ...)
{
    char line[1024];
    va_list args;
    if (quietBehaviour)
        return;
    va_start(args, format);
    wvsprintfA(line, format, args);
    va_end(args);
    Write(line);
}

void Quiet(const char *behaviour)
{
    quietBehaviour = behaviour;
}

void Context(const char *format, ...)
{
    va_list args;
    /* Cleared before the NULL test, so Context(NULL) leaves an empty string, which Report takes as
       no prefix. */
    context[0] = 0;
    if (!format)
        return;
    va_start(args, format);
    wvsprintfA(context, format, args);
    va_end(args);
}

/* One line for a check: its verdict, the context, what it checked, and on failure the detail. */
static BOOL Report(BOOL ok, const char *detail, const char *what, va_list args)
{
    char text[512];
    wvsprintfA(text, what, args);
    checks++;
    if (!ok)
        failures++;
    /* Print is silent in this mode, so a failure goes straight to Write, while a check that holds
       only adds to the count. */
    if (quietBehaviour) {
        if (!ok) {
            /* wvsprintfA writes 1024 characters at most: the detail is cut, the line still ends. */
            char line[1030];
            wsprintfA(line, "FAIL %s: %s%s%s: %s", quietBehaviour, context, context[0] ? ": " : "", text, detail);
            lstrcatA(line, "\n");
            Write(line);
        }
        return ok;
    }
    Print("%s %s%s%s%s%s\n", ok ? "ok  " : "FAIL", context, context[0] ? ": " : "", text,
          ok ? "" : ": ", ok ? "" : detail);
    return ok;
}

BOOL CheckTrue(BOOL ok, const char *what, ...)
{
    va_list args;
    va_start(args, what);
    ok = Report(ok, "it did not hold", what, args);
    va_end(args);
    return ok;
}

BOOL CheckDetail(BOOL ok, const char *detail, const char *what, ...)
{
    va_list args;
    va_start(args, what);
    ok = Report(ok, detail, what, args);
    va_end(args);
    return ok;
}

const char *Hex64(char *buf, ULONG64 value)
{
    /* Two 32-bit halves, since the format has no 64-bit field: 0x100000002 gives
       0x0000000100000002, 18 characters and the terminator. */
    wsprintfA(buf, "0x%08lx%08lx", (unsigned long)(value >> 32), (unsigned long)value);
    return buf;
}

/* A 64-bit signed value in decimal (wsprintfA has no 64-bit field here). */
static const char *Dec64(char *buf, long long value)
{
    char digits[24];
    int n = 0, i = 0;
    /* Negated as unsigned, because the lowest long long has no positive counterpart and negating
       it as signed would overflow. */
    unsigned long long v = value < 0 ? 0 - (unsigned long long)value : (unsigned long long)value;
    do
        digits[n++] = (char)('0' + v % 10);
    while (v /= 10);
    /* The digits were stored lowest first and are now read backwards: -120 was stored as 0, 2, 1.
       The do loop ran at least once, so zero gives "0". */
    if (value < 0)
        buf[i++] = '-';
    while (n)
        buf[i++] = digits[--n];
    buf[i] = 0;
    return buf;
}

BOOL CheckInt(long long got, long long want, const char *what, ...)
{
    /* Separate buffers, because both texts must exist at once when detail is formatted. */
    char g[24], w[24], detail[96];
    va_list args;
    BOOL ok;
    wsprintfA(detail, "expected %s, got %s", Dec64(w, want), Dec64(g, got));
    va_start(args, what);
    ok = Report(got == want, detail, what, args);
    va_end(args);
    return ok;
}

BOOL CheckHex(ULONG_PTR got, ULONG_PTR want, const char *what, ...)
{
    char g[24], w[24], detail[96];
    va_list args;
    BOOL ok;
    wsprintfA(detail, "expected %s, got %s", Hex64(w, want), Hex64(g, got));
    va_start(args, what);
    ok = Report(got == want, detail, what, args);
    va_end(args);
    return ok;
}

/* The bits of a double and of a float. */
static ULONG64 DoubleBits(double d)
{
    ULONG64 bits;
    /* Copying the bytes reads the representation without a pointer cast that would break the
       aliasing rules. */
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

static DWORD FloatBits(float f)
{
    DWORD bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

const char *DoubleText(char *buf, double value)
{
    char whole[24], bits[24];
    /* Only NaN differs from itself. It must be caught first: both range tests below are false for
       it, and it would reach the integer conversion. */
    if (value != value)
        return lstrcpyA(buf, "NaN");
    /* Keeps the conversion to long long within range; the infinities end here too. */
    if (value > 1e18 || value < -1e18)
        return lstrcpyA(buf, value > 0 ? "+huge" : "-huge");
    long long w = (long long)value;
    /* Truncated, not rounded. For -2.5, w is -2 and this is -500, made positive so that the sign
       appears once: -2.500. */
    int thousandths = (int)((value - (double)w) * 1000.0);
    if (thousandths < 0)
        thousandths = -thousandths;
    /* Dec64 loses the sign when the whole part is 0, so -0.25 gets its minus here. Negative zero
       is not below 0 and shows its sign only in the bits. */
    wsprintfA(buf, "%s%s.%03d (%s)", value < 0 && w == 0 ? "-" : "", Dec64(whole, w), thousandths,
              Hex64(bits, DoubleBits(value)));
    return buf;
}

BOOL CheckDouble(double got, double want, const char *what, ...)
{
    char g[64], w[64], detail[160];
    va_list args;
    BOOL ok;
    wsprintfA(detail, "expected the double %s, got %s", DoubleText(w, want), DoubleText(g, got));
    va_start(args, what);
    /* By bits, 0.0 and -0.0 differ, and a NaN matches a NaN with the same bits, which == would
       refuse. */
    ok = Report(DoubleBits(got) == DoubleBits(want), detail, what, args);
    va_end(args);
    return ok;
}

BOOL CheckFloat(float got, float want, const char *what, ...)
{
    char g[64], w[64], detail[160];
    va_list args;
    BOOL ok;
    /* DoubleText shows the bits of the value widened to double, so the float's own are added: 1.0f
       is 0x3ff0000000000000 there and 0x3f800000 here. */
    wsprintfA(detail, "expected the float %s (bits 0x%08lx), got %s (bits 0x%08lx)", DoubleText(w, want),
              (unsigned long)FloatBits(want), DoubleText(g, got), (unsigned long)FloatBits(got));
    va_start(args, what);
    ok = Report(FloatBits(got) == FloatBits(want), detail, what, args);
    va_end(args);
    return ok;
}

BOOL CheckString(const char *got, const char *want, const char *what, ...)
{
    char detail[320];
    va_list args;
    BOOL ok;
    /* The cut at 120 characters keeps both strings within detail. The comparison below uses the
       full strings, so two that differ later fail with identical text. */
    wsprintfA(detail, "expected \"%.120s\", got \"%.120s\"", want, got ? got : "(null)");
    va_start(args, what);
    ok = Report(got && StrEqual(got, want), detail, what, args);
    va_end(args);
    return ok;
}

/* Counts from program start, quiet checks included; Quiet and Context do not reset it. */
int Failures(void)
{
    return failures;
}

int Checks(void)
{
    return checks;
}
