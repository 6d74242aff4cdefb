// What a host binds to: the export table, the import table (only Windows' own DLLs), the image
// flags, and the exports' indifference to the parameters they ignore.
#include "host.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

using ExportsTest = HostTest;

// The PE headers of a module mapped in this process.
static const IMAGE_NT_HEADERS64 *NtHeaders(HMODULE m)
{
    auto base = reinterpret_cast<const BYTE *>(m);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    // e_lfanew is an offset in bytes from the start of the image, so it is added to a BYTE
    // pointer. The 64-bit header layout fits x64 images only.
    return reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + dos->e_lfanew);
}

// The loader has mapped each section at its virtual address, so base plus RVA is enough; on a file
// read raw from disk it would not be. An RVA of 0 gives the image base, not null, so a caller must
// test for an absent table itself.
template <typename T> static const T *AtRva(HMODULE m, DWORD rva)
{
    return reinterpret_cast<const T *>(reinterpret_cast<const BYTE *>(m) + rva);
}

TEST_F(ExportsTest, ExportsExactlySixNamesAtOrdinalsOneToSix)
{
    // As src/Morvanec2DLLx64.def lists them. Hosts may bind by ordinal, so these never change.
    const struct {
        const char *name;
        WORD ordinal;
    } exports[] = {
        {"disable", 1},
        {"enable", 2},
        {"holdMouse", 3},
        {"init", 4},
        {"isHotKeyPressed", 5},
        {"releaseMouse", 6},
    };
    const IMAGE_DATA_DIRECTORY &dir = NtHeaders(lib.module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means no export table; going on would read the DOS header as one.
    ASSERT_NE(dir.VirtualAddress, 0u);
    auto exp = AtRva<IMAGE_EXPORT_DIRECTORY>(lib.module, dir.VirtualAddress);
    EXPECT_STREQ(AtRva<char>(lib.module, exp->Name), "Morvanec2DLLx64.dll");
    EXPECT_EQ(exp->Base, 1u);
    // This counts the slots of the address table, gaps included: six slots from base 1 are
    // ordinals 1 to 6.
    ASSERT_EQ(exp->NumberOfFunctions, 6u);
    ASSERT_EQ(exp->NumberOfNames, 6u);

    // The name table, in its own order (sorted, which the loader's search relies on).
    auto nameRvas = AtRva<DWORD>(lib.module, exp->AddressOfNames);
    // Runs parallel to the name table. Its entries are indexes into the address table, without the
    // base: index 0 plus Base 1 is ordinal 1.
    auto nameOrdinals = AtRva<WORD>(lib.module, exp->AddressOfNameOrdinals);
    std::map<std::string, DWORD> table;
    std::string previous;
    for (DWORD i = 0; i < exp->NumberOfNames; i++) {
        std::string name = AtRva<char>(lib.module, nameRvas[i]);
        // The empty string sorts before any name, so the first passes; the strict comparison also
        // refuses a name listed twice.
        EXPECT_LT(previous, name) << "name table not sorted";
        table[name] = nameOrdinals[i] + exp->Base;
        previous = name;
    }
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        // Counted before the lookup below, since operator[] would add a missing name with ordinal
        // 0.
        EXPECT_EQ(table.count(e.name), 1u);
        EXPECT_EQ(table[e.name], e.ordinal);
        FARPROC byName = GetProcAddress(lib.module, e.name);
        FARPROC byOrdinal = GetProcAddress(lib.module, MAKEINTRESOURCEA(e.ordinal));
        // The null test comes first because two failed lookups would compare equal.
        EXPECT_TRUE(byName && byName == byOrdinal);
    }
}

TEST_F(ExportsTest, ImportsOnlyTheWindowsCallsItMakes)
{
    // DLL names are in capitals because the loop below upper-cases what it reads; function names
    // are compared as they stand.
    const std::set<std::pair<std::string, std::string>> allowed = {
        {"KERNEL32.DLL", "GetCurrentThreadId"},
        {"USER32.DLL", "CallNextHookEx"},
        {"USER32.DLL", "ClientToScreen"},
        {"USER32.DLL", "GetCursorPos"},
        {"USER32.DLL", "GetKeyboardState"},
        {"USER32.DLL", "GetWindowThreadProcessId"},
        {"USER32.DLL", "ScreenToClient"},
        {"USER32.DLL", "SendMessageA"},
        {"USER32.DLL", "SetCursorPos"},
        {"USER32.DLL", "SetWindowsHookExA"},
        {"USER32.DLL", "ShowCursor"},
        {"USER32.DLL", "UnhookWindowsHookEx"},
    };
    std::set<std::pair<std::string, std::string>> imported;
    const IMAGE_DATA_DIRECTORY &dir = NtHeaders(lib.module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // An all-zero descriptor ends the array, so a zero Name stops the walk.
    for (auto d = AtRva<IMAGE_IMPORT_DESCRIPTOR>(lib.module, dir.VirtualAddress); d->Name; d++) {
        std::string dll = AtRva<char>(lib.module, d->Name);
        std::transform(dll.begin(), dll.end(), dll.begin(), ::toupper);
        // The lookup table still holds the names' RVAs; in the loaded image the loader has
        // overwritten the other one, FirstThunk, with function addresses.
        for (auto t = AtRva<IMAGE_THUNK_DATA64>(lib.module, d->OriginalFirstThunk); t->u1.AddressOfData; t++) {
            // An import by ordinal has no name entry, so the test must stop before the thunk is
            // read as an RVA.
            ASSERT_FALSE(IMAGE_SNAP_BY_ORDINAL64(t->u1.Ordinal)) << dll << " imported by ordinal";
            auto byName = AtRva<IMAGE_IMPORT_BY_NAME>(lib.module, static_cast<DWORD>(t->u1.AddressOfData));
            imported.insert({dll, reinterpret_cast<const char *>(byName->Name)});
        }
    }
    // The list is an upper limit: an import outside it fails, one listed but absent passes, save
    // the two asked for below.
    for (const auto &i : imported)
        EXPECT_TRUE(allowed.count(i)) << "unexpected import " << i.first << "!" << i.second;
    // A missing GetCurrentThreadId or SetWindowsHookExA would mean the hook is made some other way.
    EXPECT_TRUE(imported.count({"KERNEL32.DLL", "GetCurrentThreadId"}));
    EXPECT_TRUE(imported.count({"USER32.DLL", "SetWindowsHookExA"}));
}

// The stamp of the image's REPRO debug entry, 0 when it has none.
static DWORD ReproStamp(HMODULE m)
{
    // HACK: IMAGE_DEBUG_TYPE_REPRO by value: mingw-w64's winnt.h lacks it.
    const DWORD kDebugTypeRepro = 16;
    const IMAGE_DATA_DIRECTORY &dir = NtHeaders(m)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG];
    auto entries = AtRva<IMAGE_DEBUG_DIRECTORY>(m, dir.VirtualAddress);
    // The address is tested before any entry is read, as without a debug directory entries points
    // at the image base. Size is in bytes: 56 bytes of 28-byte entries make two.
    for (DWORD i = 0; dir.VirtualAddress && i < dir.Size / sizeof(IMAGE_DEBUG_DIRECTORY); i++)
        if (entries[i].Type == kDebugTypeRepro)
            return entries[i].TimeDateStamp;
    // Cannot pass for a match: the caller compares only a stamp that is not 0.
    return 0;
}

TEST_F(ExportsTest, ImageKeepsAslrAndDepAndHasNoTimeStamp)
{
    const IMAGE_NT_HEADERS64 *nt = NtHeaders(lib.module);
    EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
    // No time of building: none at all (GNU ld), or /Brepro's hash of the contents, which a
    // REPRO debug entry marks by carrying the same value (MSVC-style linkers).
    if (nt->FileHeader.TimeDateStamp != 0) {
        EXPECT_EQ(ReproStamp(lib.module), nt->FileHeader.TimeDateStamp) << "a time stamp, not /Brepro's hash";
    }
    const WORD flags = IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT |
                       IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA;
    // Compared with the whole mask, since a bare nonzero test would pass with just one of the
    // three flags set.
    EXPECT_EQ(nt->OptionalHeader.DllCharacteristics & flags, flags);
}

TEST_F(ExportsTest, IgnoredParametersChangeNothing)
{
    struct Junk {
        intptr_t first;
        double second;
        intptr_t third, fourth;
    };
    // The second column holds 97.0, the code of 'a', and NAN, so a call that did read its ignored
    // double would be likely to show it.
    const Junk junk[] = {
        {0, 0.0, 0, 0},
        {-1, 97.0, INTPTR_MAX, INTPTR_MIN},
        {reinterpret_cast<intptr_t>(a->hwnd), NAN, 1, -1},
        {0x7FFE0000, -1e308, 0x1234, 42},
    };
    EnableOnA();
    for (const Junk &j : junk) {
        SCOPED_TRACE(testing::Message() << "junk " << j.first << ", " << j.second);
        EXPECT_EQ(lib.init(j.first, j.second, j.third, j.fourth), 0.0);
        EXPECT_EQ(lib.enable(j.first, j.second, j.third, j.fourth), 1.0);
        // Holds in later rounds only because the end of each round resets the flag.
        EXPECT_EQ(lib.isHotKeyPressed(j.first, j.second, j.third, j.fourth), 0.0f);

        // Only the second parameter of holdMouse counts.
        HoldAt(10, 20, 'a');
        lib.Release();
        SetCursorPos(500, 400);
        // The key is 'c' here, not the 'a' of the hold before, so the 'C' below can only come from
        // this call's second parameter.
        EXPECT_EQ(lib.holdMouse(j.first, 'c', j.third, j.fourth), 0.0);
        EXPECT_EQ(KeystrokeKey(*a), 'C');
        EXPECT_EQ(lib.isHotKeyPressed(j.first, j.second, j.third, j.fourth), 1.0f);
        EXPECT_EQ(lib.releaseMouse(j.first, j.second, j.third, j.fourth), 0.0);
        EXPECT_EQ(CursorCount(), counterAtStart);

        // Reset the flag for the next round: a key-up with the hot key up.
        lib.Hold('c');
        a->Post(RealKeyUp('C', 0x2E));
        Pump();
        lib.Release();
        EXPECT_EQ(lib.disable(j.first, j.second, j.third, j.fourth), 0.0);
        // Leaves the library enabled, as EnableOnA did before the first round.
        EXPECT_EQ(lib.Enable(), 1.0);
    }
}

TEST_F(ExportsTest, VersionResourceNamesTheFileAndVersion)
{
    // The resource is read from the DLL's file beside the test program, not from the loaded
    // module.
    const std::wstring path = BesideProgram(L"Morvanec2DLLx64.dll").path;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_NE(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    // A missing string comes back empty, so the comparisons and the EXPECT_FALSE checks below fail
    // on it instead of reading a null pointer.
    auto value = [&](const char *name) {
        char *text = nullptr;
        UINT len = 0;
        // 040904B0 is the string table's language and code page in hex: 0409 US English, 04B0
        // (1200) Unicode. A table under another pair would not be found.
        std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void **>(&text), &len) && text ? std::string(text)
                                                                                                      : std::string();
    };
    EXPECT_EQ(value("OriginalFilename"), "Morvanec2DLLx64.dll");
    EXPECT_EQ(value("InternalName"), "Morvanec2DLLx64");
    EXPECT_EQ(value("FileVersion"), MORVANEC_VERSION);
    EXPECT_EQ(value("ProductVersion"), MORVANEC_VERSION);
    EXPECT_FALSE(value("FileDescription").empty());
    EXPECT_FALSE(value("LegalCopyright").empty());
}
