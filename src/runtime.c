/* What the C runtime gives a DLL built with stack protection and Control Flow Guard, which this
   library needs and, linking no C runtime, supplies itself (the MSVC-ABI and ARM64 builds): the
   entry point that sets up the stack cookie before DllMain runs, the cookie and its check, and the
   two guard slots that the load configuration record (loadcfg.c) points at, with the routines they
   hold until the loader puts its own there. Nothing here may import more than the library's own
   calls: the imports are held to KERNEL32's GetCurrentThreadId and the USER32 calls. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdint.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

/* NOTE: Windows' loader puts a random value in the cookie that the load configuration's
   SecurityCookie names, when it finds this value there, which every Windows toolchain's runtime
   starts it with (and binary checkers look for); any other value it leaves alone. */
#define DEFAULT_COOKIE ((uintptr_t)0x00002B992DDFA232ull)

/* The stack cookie: what every function with a buffer on its stack keeps a copy of, checked on its
   way out. Written by the loader, so in a writable section like any variable. */
uintptr_t __security_cookie = DEFAULT_COOKIE;

/* NOTE: clang for the MinGW target (the ARM64 build) protects stacks the GNU way: it reads the
   cookie as __stack_chk_guard and calls __stack_chk_fail when a copy differs, where the MSVC
   target reads __security_cookie and calls __security_check_cookie (see the HACK below). */
/* HACK: one cookie under both names, so that the loader's value guards the ARM64 build too (see
   the NOTE above). */
#if defined(__MINGW32__)
extern uintptr_t __stack_chk_guard __attribute__((alias("__security_cookie")));
#endif

/* A smashed stack ends the process at once, as Windows' own runtimes end it: no handler of the
   host's runs, nothing is unwound, and Windows Error Reporting records why. */
static __declspec(noreturn) void CookieCheckFailed(void)
{
#if defined(_MSC_VER)
    __fastfail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
#elif defined(__aarch64__)
    /* NOTE: clang for the MinGW target has no __fastfail, and mingw-w64's winnt.h none either (see
       the HACK below). */
    /* HACK: what __fastfail is on ARM64 (see the NOTE above): this break, with the code in x0. */
    register uintptr_t code __asm__("x0") = FAST_FAIL_STACK_COOKIE_CHECK_FAILURE;
    __asm__ volatile("brk #0xf003" : : "r"(code));
#else
#error "no __fastfail for this target"
#endif
    for (;;)
        ;
}

#if defined(__MINGW32__)
/* The MinGW target's check: the compiler has compared already. */
__declspec(noreturn) void __stack_chk_fail(void)
{
    CookieCheckFailed();
}
#else
/* The MSVC target's, given the copy as the function kept it. */
void __cdecl __security_check_cookie(uintptr_t cookie)
{
    if (cookie != __security_cookie)
        CookieCheckFailed();
}
#endif

/* A cookie of our own only where the loader did not put one (an older Windows, or a DLL mapped
   without the loader): the stack's and the image's places (ASLR), the thread and the processor's
   counter, all this library can read without importing more. Kept out of stack protection itself,
   as the cookie changes while it runs, and a function of its own, which binary checkers look for
   to see the cookie set up. */
extern const IMAGE_DOS_HEADER __ImageBase;

#if defined(_MSC_VER)
#define NO_STACK_PROTECTOR __declspec(safebuffers)
#else
#define NO_STACK_PROTECTOR __attribute__((no_stack_protector))
#endif
NO_STACK_PROTECTOR __declspec(noinline) void __cdecl __security_init_cookie(void)
{
    uintptr_t cookie;
    if (__security_cookie != DEFAULT_COOKIE)
        return;
#if defined(__aarch64__)
    cookie = (uintptr_t)__builtin_arm_rsr64("cntvct_el0");
#else
    cookie = (uintptr_t)__builtin_ia32_rdtsc();
#endif
    cookie ^= (uintptr_t)__builtin_frame_address(0) ^ (uintptr_t)&__ImageBase ^ ((uintptr_t)GetCurrentThreadId() << 24);
    /* As Windows makes it: the top 16 bits clear, so that a string copy cannot reproduce it whole. */
    cookie &= 0x0000FFFFFFFFFFFFull;
    if (cookie == DEFAULT_COOKIE)
        cookie ^= 1;
    __security_cookie = cookie;
}

/* The entry point: the cookie is set before any protected function runs, then DllMain. It has no
   buffer of its own, so nothing of it is checked against a cookie that changed under it. */
BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        __security_init_cookie();
    return DllMain(instance, reason, reserved);
}

/* Control Flow Guard: each indirect call that the compiler guards goes through one of these slots.
   Where Windows enforces the guard, the loader puts its own check in them; elsewhere the routines
   here run: a check that lets every target pass (an empty function, which changes no register),
   and on x64 a dispatch that jumps to the target, which the compiler hands over in rax. */
static void __cdecl GuardCheckNothing(uintptr_t target)
{
    (void)target;
}

#if defined(__x86_64__)
/* NOTE: neither MSVC nor clang in its mode takes a naked function on x64 (see the HACK below). */
/* HACK: the routine in assembly of its own, which clang reads and Visual Studio's compiler does
   not (see the NOTE above). */
__asm__(".text\n"
        ".p2align 4\n"
        "GuardDispatchToTarget:\n"
        "\tjmp *%rax\n");
void GuardDispatchToTarget(void);
#endif

/* As Windows' runtimes put them: in a section of their own, .00cfg, read-only, which the loader
   writes while it maps the image. */
#if defined(_MSC_VER)
#pragma section(".00cfg", read)
#define GUARD_SLOT __declspec(allocate(".00cfg"))
#else
#define GUARD_SLOT __attribute__((section(".00cfg")))
#endif
GUARD_SLOT void (*const __guard_check_icall_fptr)(uintptr_t) = GuardCheckNothing;
#if defined(__x86_64__)
GUARD_SLOT void (*const __guard_dispatch_icall_fptr)(void) = GuardDispatchToTarget;
#endif
