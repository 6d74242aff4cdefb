// The DLL as Windows and its tools look at it inside a host's process: unwind data that lets a
// stack walk go through the library's frames, and the protections each DLL is built to carry.
#include "host.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using BinaryTest = HostTest;

// The PE headers of a module mapped in this process.
static const IMAGE_NT_HEADERS64 *Nt(HMODULE m)
{
    auto base = reinterpret_cast<const BYTE *>(m);
    return reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
}

template <typename T> static const T *At(HMODULE m, DWORD rva)
{
    return reinterpret_cast<const T *>(reinterpret_cast<const BYTE *>(m) + rva);
}

static DWORD RvaOf(HMODULE m, const void *p)
{
    return static_cast<DWORD>(reinterpret_cast<const BYTE *>(p) - reinterpret_cast<const BYTE *>(m));
}

// Whether an address lies in the image of module m.
static bool InModule(HMODULE m, const void *p)
{
    return m && reinterpret_cast<const BYTE *>(p) >= reinterpret_cast<const BYTE *>(m) &&
           RvaOf(m, p) < Nt(m)->OptionalHeader.SizeOfImage;
}

// The module holding an address, null for none.
static HMODULE ModuleOf(const void *p)
{
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(p), &m);
    return m;
}

// "module.dll+0x1234" for a failure message.
static std::string Describe(const void *p)
{
    std::ostringstream s;
    HMODULE m = ModuleOf(p);
    char path[MAX_PATH] = "?";
    if (m)
        GetModuleFileNameA(m, path, MAX_PATH);
    const char *name = std::max(strrchr(path, '\\'), strrchr(path, '/'));
    s << (name ? name + 1 : path) << "+0x" << std::hex << (m ? RvaOf(m, p) : reinterpret_cast<uintptr_t>(p));
    return s.str();
}

// The function-table entry that covers pc, with the image base the entry's RVAs count from.
static const RUNTIME_FUNCTION *FunctionEntry(const void *pc, HMODULE *base)
{
    DWORD64 imageBase = 0;
    const RUNTIME_FUNCTION *f = RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(pc), &imageBase, nullptr);
    *base = reinterpret_cast<HMODULE>(imageBase);
    return f;
}

// The entry of the function that a (possibly chained) entry belongs to: a function split into
// several ranges has one primary entry, which the others' unwind data ends with.
static const RUNTIME_FUNCTION *PrimaryEntry(HMODULE m, const RUNTIME_FUNCTION *f)
{
    const BYTE kChainInfo = 0x4;  // UNW_FLAG_CHAININFO
    for (;;) {
        auto info = At<BYTE>(m, f->UnwindData);
        if (!((info[0] >> 3) & kChainInfo))
            return f;
        BYTE codes = info[2];
        f = reinterpret_cast<const RUNTIME_FUNCTION *>(info + 4 + 2 * ((codes + 1) & ~1));
    }
}

// Return addresses of a stack walk that the host window's procedure takes while it handles the
// library's synthetic key-down during a hold: the walk a debugger or crash reporter would make.
static std::vector<void *> WalkFromSyntheticKeyDown(TestWindow *a)
{
    std::vector<void *> frames;
    a->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
        if (m == WM_KEYDOWN && lParam == kSynthDown && frames.empty()) {
            void *pcs[62];
            frames.assign(pcs, pcs + RtlCaptureStackBackTrace(0, 62, pcs, nullptr));
        }
    };
    a->PostMove(40, 30);
    Pump();
    a->onMessage = nullptr;
    return frames;
}

// The frames of a walk, one per line, for a failure message.
static std::string Describe(const std::vector<void *> &frames)
{
    std::string s;
    for (void *f : frames)
        s += "  " + Describe(f) + "\n";
    return s;
}

// Index of the first frame in module m and the end of that run of frames; {n, n} when none.
static std::pair<size_t, size_t> RunIn(HMODULE m, const std::vector<void *> &frames)
{
    size_t first = 0;
    while (first < frames.size() && !InModule(m, frames[first]))
        first++;
    size_t end = first;
    while (end < frames.size() && InModule(m, frames[end]))
        end++;
    return {first, end};
}

TEST_F(BinaryTest, StackWalkFromTheHostWindowGoesThroughTheLibraryIntoUser32)
{
    EnableOnA();
    HoldAt(10, 10, 'a');
    const std::vector<void *> frames = WalkFromSyntheticKeyDown(a.get());
    lib.Release();

    SCOPED_TRACE("walk:\n" + Describe(frames));
    auto run = RunIn(lib.module, frames);
    ASSERT_LT(run.first, run.second) << "no frame of the library";
    for (size_t i = run.first; i < run.second; i++) {
        HMODULE base = nullptr;
        EXPECT_TRUE(FunctionEntry(frames[i], &base)) << "no unwind data for " << Describe(frames[i]);
        EXPECT_EQ(base, lib.module);
    }
    // USER32 called the hook procedure: the walk must find it there, not at a wrong return address.
    ASSERT_LT(run.second, frames.size()) << "the walk ends in the library";
    // Further up, Wine's own frames (ntdll's call into the hook) are Wine's business, not the library's.
    EXPECT_EQ(ModuleOf(frames[run.second]), GetModuleHandleA("user32.dll"))
        << "the library's caller is " << Describe(frames[run.second]);
}

TEST_F(BinaryTest, ExportsThatCallWindowsHaveUnwindData)
{
    // The leaf exports (init, isHotKeyPressed) call nothing and move no stack pointer: they need none.
    const struct {
        const char *name;
    } callers[] = {{"enable"}, {"disable"}, {"holdMouse"}, {"releaseMouse"}};
    for (const auto &c : callers) {
        SCOPED_TRACE(c.name);
        auto proc = reinterpret_cast<const void *>(GetProcAddress(lib.module, c.name));
        ASSERT_TRUE(proc);
        HMODULE base = nullptr;
        const RUNTIME_FUNCTION *f = FunctionEntry(proc, &base);
        ASSERT_TRUE(f) << "no unwind data";
        EXPECT_EQ(base, lib.module);
        EXPECT_EQ(PrimaryEntry(base, f)->BeginAddress, RvaOf(lib.module, proc)) << "the entry is not this function's";
    }
}

// Load configuration fields that mingw-w64's winnt.h does not declare, at their offsets in the
// 64-bit record.
enum LoadConfigOffset : DWORD {
    kSecurityCookie = 88,
    kGuardCFCheckFunctionPointer = 112,
    kGuardCFDispatchFunctionPointer = 120,
    kGuardCFFunctionTable = 128,
    kGuardCFFunctionCount = 136,
    kGuardFlags = 144,
};
const DWORD kGuardCfInstrumented = 0x100, kGuardCfFunctionTablePresent = 0x400;
const DWORD kGuardFunctionTableStrideShift = 28;  // IMAGE_GUARD_CF_FUNCTION_TABLE_SIZE_SHIFT
const DWORD kDebugTypeExDllCharacteristics = 20;  // IMAGE_DEBUG_TYPE_EX_DLLCHARACTERISTICS
const DWORD kExCetCompat = 0x1;                   // IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT

// A field of the image's load configuration record, 0 when the record is too short for it.
template <typename T> static T LoadConfigField(HMODULE m, DWORD offset)
{
    const IMAGE_DATA_DIRECTORY &dir = Nt(m)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG];
    if (!dir.VirtualAddress)
        return 0;
    auto record = At<BYTE>(m, dir.VirtualAddress);
    DWORD size = *reinterpret_cast<const DWORD *>(record);
    T value = 0;
    if (offset + sizeof(T) <= size)
        memcpy(&value, record + offset, sizeof(T));
    return value;
}

// The RVAs that the guard function table lists.
static std::set<DWORD> GuardFunctionTable(HMODULE m)
{
    std::set<DWORD> rvas;
    auto table = reinterpret_cast<const BYTE *>(LoadConfigField<ULONGLONG>(m, kGuardCFFunctionTable));
    ULONGLONG count = LoadConfigField<ULONGLONG>(m, kGuardCFFunctionCount);
    DWORD stride = sizeof(DWORD) + (LoadConfigField<DWORD>(m, kGuardFlags) >> kGuardFunctionTableStrideShift);
    for (ULONGLONG i = 0; table && i < count; i++)
        rvas.insert(*reinterpret_cast<const DWORD *>(table + i * stride));
    return rvas;
}

// What the load configuration field at an offset points at in the image, null when it points
// nowhere in it.
template <typename T> static const T *LoadConfigTarget(HMODULE m, DWORD offset)
{
    auto p = reinterpret_cast<const BYTE *>(LoadConfigField<ULONGLONG>(m, offset));
    const BYTE *base = reinterpret_cast<const BYTE *>(m);
    if (!p || p < base || p + sizeof(T) > base + Nt(m)->OptionalHeader.SizeOfImage)
        return nullptr;
    return reinterpret_cast<const T *>(p);
}

// The stack cookie is in the load configuration, and the loader replaced the default that the
// DLL starts it with (the value Windows' loader looks for).
static bool HasCookieTheLoaderMade(HMODULE m)
{
    const ULONGLONG windowsDefault = 0x00002B992DDFA232ull;
    const ULONGLONG *cookie = LoadConfigTarget<ULONGLONG>(m, kSecurityCookie);
    return cookie && *cookie && *cookie != windowsDefault;
}

// Guarded calls find a routine in each guard slot that the load configuration names: the check,
// and on x64 the dispatch.
static bool HasGuardSlots(HMODULE m)
{
    auto check = LoadConfigTarget<const void *>(m, kGuardCFCheckFunctionPointer);
    auto dispatch = LoadConfigTarget<const void *>(m, kGuardCFDispatchFunctionPointer);
    return check && *check && dispatch && *dispatch;
}

// The image's debug directory entry of a type, null when it has none.
static const IMAGE_DEBUG_DIRECTORY *DebugEntry(HMODULE m, DWORD type)
{
    const IMAGE_DATA_DIRECTORY &dir = Nt(m)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG];
    auto entries = At<IMAGE_DEBUG_DIRECTORY>(m, dir.VirtualAddress);
    for (DWORD i = 0; dir.VirtualAddress && i < dir.Size / sizeof(IMAGE_DEBUG_DIRECTORY); i++)
        if (entries[i].Type == type)
            return &entries[i];
    return nullptr;
}

static bool HasDllCharacteristic(HMODULE m, WORD flag)
{
    return (Nt(m)->OptionalHeader.DllCharacteristics & flag) == flag;
}

// DYNAMIC_BASE, and relocations not stripped. NOTE: GNU ld writes no .reloc section when nothing
// needs a fix-up (the GNU DLL's code addresses everything relative to RIP); such an image moves
// as it is, so the flag that says relocations were stripped is what counts.
static bool IsRelocatable(HMODULE m)
{
    return HasDllCharacteristic(m, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) &&
           !(Nt(m)->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
}

static bool HasSectionWith(HMODULE m, DWORD flags)
{
    const IMAGE_NT_HEADERS64 *nt = Nt(m);
    const IMAGE_SECTION_HEADER *s = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; i++)
        if ((s[i].Characteristics & flags) == flags)
            return true;
    return false;
}

static bool HasDirectory(HMODULE m, int entry)
{
    const IMAGE_DATA_DIRECTORY &dir = Nt(m)->OptionalHeader.DataDirectory[entry];
    return dir.VirtualAddress != 0 && dir.Size != 0;
}

static bool HasCfg(HMODULE m)
{
    const DWORD flags = kGuardCfInstrumented | kGuardCfFunctionTablePresent;
    return HasDllCharacteristic(m, IMAGE_DLLCHARACTERISTICS_GUARD_CF) &&
           (LoadConfigField<DWORD>(m, kGuardFlags) & flags) == flags && !GuardFunctionTable(m).empty();
}

static bool HasCetCompat(HMODULE m)
{
    const IMAGE_DEBUG_DIRECTORY *e = DebugEntry(m, kDebugTypeExDllCharacteristics);
    return e && e->AddressOfRawData && e->SizeOfData >= sizeof(DWORD) &&
           (*At<DWORD>(m, e->AddressOfRawData) & kExCetCompat);
}

// A CodeView record that names the PDB by file name alone: no folder of the build machine.
static bool NamesPdbByFileName(HMODULE m)
{
    const IMAGE_DEBUG_DIRECTORY *e = DebugEntry(m, IMAGE_DEBUG_TYPE_CODEVIEW);
    if (!e || !e->AddressOfRawData || e->SizeOfData < 24 || memcmp(At<char>(m, e->AddressOfRawData), "RSDS", 4))
        return false;
    return std::string(At<char>(m, e->AddressOfRawData + 24)) == "Morvanec2DLLx64.pdb";
}

// The MSVC-ABI DLL is the one lld-link (an MSVC-style linker, version 14) makes; GNU ld writes its
// own version (2.x).
static bool IsMsvcAbiBuild(HMODULE m)
{
    return Nt(m)->OptionalHeader.MajorLinkerVersion >= 14;
}

TEST_F(BinaryTest, EachDllCarriesTheProtectionsItIsBuiltWith)
{
    // What each DLL carries, as the host guide's table says. GNU ld and GCC here offer neither
    // Control Flow Guard nor CET compatibility, nor a PDB; the GNU DLL is built without stack
    // protection, so it has no cookie.
    const struct {
        const char *protection;
        bool (*has)(HMODULE);
        bool gnu, msvc;
    } rows[] = {
        {"ASLR", IsRelocatable, true, true},
        {"high-entropy ASLR", [](HMODULE m) { return HasDllCharacteristic(m, IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA); }, true, true},
        {"NX (DEP)", [](HMODULE m) { return HasDllCharacteristic(m, IMAGE_DLLCHARACTERISTICS_NX_COMPAT); }, true, true},
        {"unwind data", [](HMODULE m) { return HasDirectory(m, IMAGE_DIRECTORY_ENTRY_EXCEPTION); }, true, true},
        {"no writable and executable section",
         [](HMODULE m) { return !HasSectionWith(m, IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE); }, true, true},
        {"no shared writable section",
         [](HMODULE m) { return !HasSectionWith(m, IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_SHARED); }, true, true},
        {"Control Flow Guard", HasCfg, false, true},
        {"CET shadow-stack compatible", HasCetCompat, false, true},
        {"PDB named by file name", NamesPdbByFileName, false, true},
        {"a stack cookie the loader made", HasCookieTheLoaderMade, false, true},
        {"guard check and dispatch slots holding routines", HasGuardSlots, false, true},
    };
    const bool msvc = IsMsvcAbiBuild(lib.module);
    for (const auto &r : rows)
        EXPECT_EQ(r.has(lib.module), msvc ? r.msvc : r.gnu) << r.protection << (msvc ? ", MSVC-ABI DLL" : ", GNU DLL");
}

TEST_F(BinaryTest, GuardTableListsEveryExportAndTheHookProcedure)
{
    if (!IsMsvcAbiBuild(lib.module))
        GTEST_SKIP() << "the GNU DLL has no Control Flow Guard";
    const std::set<DWORD> table = GuardFunctionTable(lib.module);
    for (const char *name : {"disable", "enable", "holdMouse", "init", "isHotKeyPressed", "releaseMouse"})
        EXPECT_TRUE(table.count(RvaOf(lib.module, reinterpret_cast<const void *>(GetProcAddress(lib.module, name)))))
            << name << " is not a valid call target";

    // The hook procedure is the library's outermost frame in a walk from inside the hook: USER32
    // calls it through the pointer that enable handed to SetWindowsHookExA.
    EnableOnA();
    HoldAt(10, 10, 'a');
    const std::vector<void *> frames = WalkFromSyntheticKeyDown(a.get());
    lib.Release();
    auto run = RunIn(lib.module, frames);
    ASSERT_LT(run.first, run.second) << "no frame of the library in:\n" << Describe(frames);
    HMODULE base = nullptr;
    const RUNTIME_FUNCTION *f = FunctionEntry(frames[run.second - 1], &base);
    ASSERT_TRUE(f);
    EXPECT_TRUE(table.count(PrimaryEntry(base, f)->BeginAddress))
        << "the hook procedure at " << Describe(frames[run.second - 1]) << " is not a valid call target";
}
