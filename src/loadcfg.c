/* The load configuration record of the MSVC-ABI and ARM64 builds, which Control Flow Guard and the
   stack cookie need: the C runtime normally supplies _load_config_used, and this library links none.

   The linker fills the guard tables and defines the __guard_* symbols; this record points at them,
   and at the stack cookie and the guard slots of runtime.c. Windows reads the record up to its
   Size, so it ends at the last field the linker checks. */
#include <stddef.h>
#include <stdint.h>

/* NOTE: mingw-w64's winnt.h, which stands in for the Windows SDK here, declares
   IMAGE_LOAD_CONFIG_DIRECTORY64 without any of the guard fields, so this layout is our own: the
   Windows SDK's field for field, from Size to GuardLongJumpTargetCount. */
typedef struct LoadConfig {
    uint32_t Size;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    uint32_t GlobalFlagsClear;
    uint32_t GlobalFlagsSet;
    uint32_t CriticalSectionDefaultTimeout;
    uint64_t DeCommitFreeBlockThreshold;
    uint64_t DeCommitTotalFreeThreshold;
    uint64_t LockPrefixTable;
    uint64_t MaximumAllocationSize;
    uint64_t VirtualMemoryThreshold;
    uint64_t ProcessAffinityMask;
    uint32_t ProcessHeapFlags;
    uint16_t CSDVersion;
    uint16_t DependentLoadFlags;
    uint64_t EditList;
    uint64_t SecurityCookie;
    uint64_t SEHandlerTable;
    uint64_t SEHandlerCount;
    uint64_t GuardCFCheckFunctionPointer;
    uint64_t GuardCFDispatchFunctionPointer;
    uint64_t GuardCFFunctionTable;
    uint64_t GuardCFFunctionCount;
    /* HACK: GuardFlags (32 bits) and the first half of CodeIntegrity (its Flags and Catalog, 16
       bits each, zero here) as one 64-bit field, see the NOTE at the initializer. */
    uint64_t GuardFlagsAndCodeIntegrityFlags;
    uint32_t CodeIntegrityCatalogOffset;
    uint32_t CodeIntegrityReserved;
    uint64_t GuardAddressTakenIatEntryTable;
    uint64_t GuardAddressTakenIatEntryCount;
    uint64_t GuardLongJumpTargetTable;
    uint64_t GuardLongJumpTargetCount;
} LoadConfig;

/* Where the Windows SDK has these fields, so the HACK above and the record's end stay in place. */
_Static_assert(offsetof(LoadConfig, GuardCFFunctionTable) == 128, "GuardCFFunctionTable at 128");
_Static_assert(offsetof(LoadConfig, GuardFlagsAndCodeIntegrityFlags) == 144, "GuardFlags at 144");
_Static_assert(offsetof(LoadConfig, GuardAddressTakenIatEntryTable) == 160, "GuardAddressTakenIatEntryTable at 160");
_Static_assert(sizeof(LoadConfig) == 192, "the record ends after GuardLongJumpTargetCount");

/* Defined by the linker: tables as data, counts and flags as absolute symbols whose address is
   the value. */
extern const char __guard_fids_table[], __guard_fids_count[], __guard_flags[];
extern const char __guard_iat_table[], __guard_iat_count[];
extern const char __guard_longjmp_table[], __guard_longjmp_count[];
/* runtime.c's: the cookie the loader makes random, the slots it puts its guard routines in. */
extern uintptr_t __security_cookie;
extern void (*const __guard_check_icall_fptr)(uintptr_t);
#if defined(__x86_64__)
extern void (*const __guard_dispatch_icall_fptr)(void);
#endif

/* The linker finds the record by this name. */
const LoadConfig _load_config_used = {
    .Size = sizeof(LoadConfig),
    .SecurityCookie = (uint64_t)&__security_cookie,
    .GuardCFCheckFunctionPointer = (uint64_t)&__guard_check_icall_fptr,
#if defined(__x86_64__)
    /* x64 code guards its indirect calls by dispatch, ARM64 code by check alone. */
    .GuardCFDispatchFunctionPointer = (uint64_t)&__guard_dispatch_icall_fptr,
#endif
    .GuardCFFunctionTable = (uint64_t)__guard_fids_table,
    .GuardCFFunctionCount = (uint64_t)__guard_fids_count,
    /* NOTE: C has no constant expression that puts an address into a 32-bit field, and the
       linker wants GuardFlags to be exactly its __guard_flags. HACK: a 64-bit field takes the
       address; the flags fit in the low 32 bits, so the high half (CodeIntegrity's Flags and
       Catalog) stays zero. An absolute symbol gets no base relocation, so the loader leaves it. */
    .GuardFlagsAndCodeIntegrityFlags = (uint64_t)__guard_flags,
    .GuardAddressTakenIatEntryTable = (uint64_t)__guard_iat_table,
    .GuardAddressTakenIatEntryCount = (uint64_t)__guard_iat_count,
    .GuardLongJumpTargetTable = (uint64_t)__guard_longjmp_table,
    .GuardLongJumpTargetCount = (uint64_t)__guard_longjmp_count,
};
