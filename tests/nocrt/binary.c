/* The DLL as Windows and its tools see it in a host's process: a stack walk through its frames
   during the synthetic key-down, unwind data, and its headers (machine, imports, protections,
   Control Flow Guard). */
#include "behaviours.h"
#include "image.h"

/* Whether an address lies in the image of module m. */
static BOOL InModule(HMODULE m, const void *p)
{
    return m && (const BYTE *)p >= (const BYTE *)m && RvaOf(m, p) < NtHeaders(m)->OptionalHeader.SizeOfImage;
}

/* The module holding an address, null for none. */
static HMODULE ModuleOf(const void *p)
{
    HMODULE m = NULL;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)p, &m);
    return m;
}

/* "module.dll+0x1234" into buf, for a failure. */
static const char *Where(char *buf, const void *p)
{
    char path[MAX_PATH] = "?", hex[24];
    const char *name = path, *c;
    HMODULE m = ModuleOf(p);
    if (m)
        GetModuleFileNameA(m, path, MAX_PATH);
    for (c = path; *c; c++)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    if (m)
        wsprintfA(buf, "%s+0x%lx", name, (unsigned long)RvaOf(m, p));
    else
        wsprintfA(buf, "%s", Hex64(hex, (ULONG64)(ULONG_PTR)p));
    return buf;
}

/* The function-table entry that covers pc, with the image base its RVAs count from. */
static const RUNTIME_FUNCTION *FunctionEntry(const void *pc, HMODULE *base)
{
    ULONG_PTR imageBase = 0;
    const RUNTIME_FUNCTION *f = RtlLookupFunctionEntry((ULONG_PTR)pc, (void *)&imageBase, NULL);
    *base = (HMODULE)imageBase;
    return f;
}

/* The entry of the function that an entry belongs to. On x64 a function split into several ranges
   has one primary entry, which the others' unwind data ends with; ARM64 entries here are whole. */
static const RUNTIME_FUNCTION *PrimaryEntry(HMODULE m, const RUNTIME_FUNCTION *f)
{
#if defined(__x86_64__)
    const BYTE chainInfo = 0x4; /* UNW_FLAG_CHAININFO */
    for (;;) {
        const BYTE *info = AtRva(m, f->UnwindData);
        BYTE codes;
        if (!((info[0] >> 3) & chainInfo))
            return f;
        codes = info[2];
        f = (const RUNTIME_FUNCTION *)(info + 4 + 2 * ((codes + 1) & ~1));
    }
#else
    (void)m;
    return f;
#endif
}

#define MAX_FRAMES 62
static void *frames[MAX_FRAMES];
static int frameCount;

static void CaptureInKeyDown(TestWindow *w, UINT m, WPARAM wParam, LPARAM lParam)
{
    (void)w;
    (void)wParam;
    if (m == WM_KEYDOWN && lParam == SYNTH_DOWN && !frameCount)
        frameCount = RtlCaptureStackBackTrace(0, MAX_FRAMES, frames, NULL);
}

/* The return addresses of a walk that the host window's procedure takes while it handles the
   library's synthetic key-down during a hold: the walk a debugger or crash reporter makes. The
   library's frames are [*first, *end). */
static BOOL WalkFromSyntheticKeyDown(int *first, int *end)
{
    int i;
    if (!EnableOnA() || !HoldAt(10, 10, 'a'))
        return FALSE;
    frameCount = 0;
    host.a.onMessage = CaptureInKeyDown;
    PostMove(&host.a, 40, 30);
    Pump();
    host.a.onMessage = NULL;
    Release();
    Disable();
    for (*first = 0; *first < frameCount && !InModule(host.module, frames[*first]); ++*first)
        ;
    for (*end = *first; *end < frameCount && InModule(host.module, frames[*end]); ++*end)
        ;
    if (*first == *end) {
        char at[MAX_PATH + 16];
        Print("     the walk:\n");
        for (i = 0; i < frameCount; i++)
            Print("       %s\n", Where(at, frames[i]));
    }
    return CheckTrue(*first < *end, "the walk from the synthetic key-down has frames of the library (%d frames)",
                     frameCount);
}

void StackWalk(void)
{
    int first, end, i;
    char at[MAX_PATH + 16];
    HMODULE user32 = GetModuleHandleA("user32.dll");
    const char *callers[] = {"enable", "disable", "holdMouse", "releaseMouse"};

    if (!WalkFromSyntheticKeyDown(&first, &end))
        return;
    for (i = 0; i < frameCount; i++)
        Print("     frame %2d: %s%s\n", i, Where(at, frames[i]), i >= first && i < end ? "  (library)" : "");
    for (i = first; i < end; i++) {
        HMODULE base = NULL;
        const RUNTIME_FUNCTION *f = FunctionEntry(frames[i], &base);
        CheckTrue(f && base == host.module, "unwind data for the library's frame %s", Where(at, frames[i]));
    }
    /* USER32 called the hook procedure: the walk must find it there, not at a wrong return
       address. Further up, Wine's own frames are Wine's business. */
    if (CheckTrue(end < frameCount, "the walk goes on past the library"))
        CheckTrue(ModuleOf(frames[end]) == user32, "the library's caller is in user32.dll: it is %s",
                  Where(at, frames[end]));

    /* The exports that call Windows have unwind data of their own; the leaf ones (init,
       isHotKeyPressed) call nothing and move no stack pointer, so they need none. */
    for (i = 0; i < 4; i++) {
        const void *proc = (const void *)GetProcAddress(host.module, callers[i]);
        HMODULE base = NULL;
        const RUNTIME_FUNCTION *f = proc ? FunctionEntry(proc, &base) : NULL;
        if (CheckTrue(f && base == host.module, "unwind data for %s", callers[i]))
            CheckHex(PrimaryEntry(base, f)->BeginAddress, RvaOf(host.module, proc), "%s's entry begins at its address",
                     callers[i]);
    }
}

/* Load configuration fields that mingw-w64's winnt.h does not declare, at their offsets in the
   64-bit record (the same on x64 and ARM64). */
enum {
    SECURITY_COOKIE = 88,
    GUARD_CF_CHECK_FUNCTION_POINTER = 112,
    GUARD_CF_DISPATCH_FUNCTION_POINTER = 120,
    GUARD_CF_FUNCTION_TABLE = 128,
    GUARD_CF_FUNCTION_COUNT = 136,
    GUARD_FLAGS = 144
};
enum { GUARD_CF_INSTRUMENTED = 0x100, GUARD_CF_FUNCTION_TABLE_PRESENT = 0x400, GUARD_TABLE_STRIDE_SHIFT = 28 };

/* A field of the image's load configuration record, 0 when the record is too short for it. */
static ULONG64 LoadConfigField(HMODULE m, DWORD offset, DWORD size)
{
    const IMAGE_DATA_DIRECTORY *dir = Directory(m, IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    const BYTE *record;
    ULONG64 value = 0;
    if (!dir->VirtualAddress)
        return 0;
    record = AtRva(m, dir->VirtualAddress);
    if (offset + size <= *(const DWORD *)record)
        memcpy(&value, record + offset, size);
    return value;
}

/* Whether the guard function table lists an RVA. */
static BOOL GuardTableLists(HMODULE m, DWORD rva)
{
    const BYTE *table = (const BYTE *)(ULONG_PTR)LoadConfigField(m, GUARD_CF_FUNCTION_TABLE, 8);
    ULONG64 i, count = LoadConfigField(m, GUARD_CF_FUNCTION_COUNT, 8);
    DWORD stride = 4 + (DWORD)(LoadConfigField(m, GUARD_FLAGS, 4) >> GUARD_TABLE_STRIDE_SHIFT);
    for (i = 0; table && i < count; i++)
        if (*(const DWORD *)(table + i * stride) == rva)
            return TRUE;
    return FALSE;
}

static BOOL HasCfg(HMODULE m)
{
    const DWORD flags = GUARD_CF_INSTRUMENTED | GUARD_CF_FUNCTION_TABLE_PRESENT;
    return (NtHeaders(m)->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_GUARD_CF) &&
           (LoadConfigField(m, GUARD_FLAGS, 4) & flags) == flags && LoadConfigField(m, GUARD_CF_FUNCTION_COUNT, 8);
}

/* The stack cookie as the loader left it: the value the load configuration's SecurityCookie
   names, 0 when it names none in the image. */
static ULONG64 StackCookie(HMODULE m)
{
    const ULONG64 *cookie = (const ULONG64 *)(ULONG_PTR)LoadConfigField(m, SECURITY_COOKIE, 8);
    return cookie && InModule(m, cookie) ? *cookie : 0;
}

/* The routine in the guard slot at a load configuration field, null when it names no slot of the
   image: the DLL's own default, or the loader's check where Windows enforces the guard. */
static const void *GuardSlotRoutine(HMODULE m, DWORD field)
{
    const void *const *slot = (const void *const *)(ULONG_PTR)LoadConfigField(m, field, 8);
    return slot && InModule(m, slot) ? *slot : NULL;
}

/* The image's debug directory entry of a type, null when it has none. */
static const IMAGE_DEBUG_DIRECTORY *DebugEntry(HMODULE m, DWORD type)
{
    const IMAGE_DATA_DIRECTORY *dir = Directory(m, IMAGE_DIRECTORY_ENTRY_DEBUG);
    const IMAGE_DEBUG_DIRECTORY *entries = AtRva(m, dir->VirtualAddress);
    DWORD i;
    for (i = 0; dir->VirtualAddress && i < dir->Size / sizeof(IMAGE_DEBUG_DIRECTORY); i++)
        if (entries[i].Type == type)
            return &entries[i];
    return NULL;
}

#if defined(__x86_64__)
/* The extended DLL characteristics' debug entry marks the image compatible with CET shadow stacks
   (IMAGE_DEBUG_TYPE_EX_DLLCHARACTERISTICS and IMAGE_DLLCHARACTERISTICS_EX_CET_COMPAT by value:
   mingw-w64's winnt.h lacks them). */
static BOOL HasCetCompat(HMODULE m)
{
    const IMAGE_DEBUG_DIRECTORY *e = DebugEntry(m, 20);
    return e && e->AddressOfRawData && e->SizeOfData >= sizeof(DWORD) &&
           (*(const DWORD *)AtRva(m, e->AddressOfRawData) & 0x1);
}
#endif

/* A CodeView record that names the PDB by file name alone: no folder of the build machine. */
static BOOL NamesPdbByFileName(HMODULE m)
{
    const IMAGE_DEBUG_DIRECTORY *e = DebugEntry(m, IMAGE_DEBUG_TYPE_CODEVIEW);
    if (!e || !e->AddressOfRawData || e->SizeOfData < 24 || memcmp(AtRva(m, e->AddressOfRawData), "RSDS", 4))
        return FALSE;
    return StrEqual((const char *)AtRva(m, e->AddressOfRawData + 24), "Morvanec2DLLx64.pdb");
}

/* Whether any section has all these flags. */
static BOOL HasSectionWith(HMODULE m, DWORD flags)
{
    const IMAGE_NT_HEADERS64 *nt = NtHeaders(m);
    const IMAGE_SECTION_HEADER *s = IMAGE_FIRST_SECTION(nt);
    WORD i;
    for (i = 0; i < nt->FileHeader.NumberOfSections; i++)
        if ((s[i].Characteristics & flags) == flags)
            return TRUE;
    return FALSE;
}

/* The Windows calls the library makes, and the only ones it may import. */
static const struct {
    const char *dll, *function;
} allowedImports[] = {
    {"KERNEL32.dll", "GetCurrentThreadId"}, {"USER32.dll", "CallNextHookEx"},    {"USER32.dll", "ClientToScreen"},
    {"USER32.dll", "GetCursorPos"},         {"USER32.dll", "GetKeyboardState"},  {"USER32.dll", "GetWindowThreadProcessId"},
    {"USER32.dll", "ScreenToClient"},       {"USER32.dll", "SendMessageA"},      {"USER32.dll", "SetCursorPos"},
    {"USER32.dll", "SetWindowsHookExA"},    {"USER32.dll", "ShowCursor"},        {"USER32.dll", "UnhookWindowsHookEx"},
};
#define ALLOWED_IMPORTS ((int)(sizeof allowedImports / sizeof allowedImports[0]))

static void CheckImports(HMODULE m)
{
    const IMAGE_DATA_DIRECTORY *dir = Directory(m, IMAGE_DIRECTORY_ENTRY_IMPORT);
    const IMAGE_IMPORT_DESCRIPTOR *d;
    BOOL seen[ALLOWED_IMPORTS];
    int i, unexpected = 0;
    memset(seen, 0, sizeof seen);
    if (!CheckTrue(dir->VirtualAddress != 0, "the DLL has an import directory"))
        return;
    for (d = AtRva(m, dir->VirtualAddress); d->Name; d++) {
        const char *dll = AtRva(m, d->Name);
        const IMAGE_THUNK_DATA64 *t;
        for (t = AtRva(m, d->OriginalFirstThunk); t->u1.AddressOfData; t++) {
            const char *function;
            if (IMAGE_SNAP_BY_ORDINAL64(t->u1.Ordinal)) {
                unexpected += !CheckTrue(FALSE, "%s imported by name, not by ordinal", dll);
                continue;
            }
            function = (const char *)((const IMAGE_IMPORT_BY_NAME *)AtRva(m, (DWORD)t->u1.AddressOfData))->Name;
            for (i = 0; i < ALLOWED_IMPORTS; i++)
                if (StrEqualNoCase(dll, allowedImports[i].dll) && StrEqual(function, allowedImports[i].function))
                    break;
            if (i < ALLOWED_IMPORTS)
                seen[i] = TRUE;
            else
                unexpected += !CheckTrue(FALSE, "import %s!%s is one of the library's calls", dll, function);
        }
    }
    CheckInt(unexpected, 0, "imports beyond the library's own calls to KERNEL32 and USER32");
    for (i = 0; i < ALLOWED_IMPORTS; i++)
        CheckTrue(seen[i], "imports %s!%s", allowedImports[i].dll, allowedImports[i].function);
}

/* This program's own machine: the DLL must be built for it. */
static WORD OwnMachine(void)
{
    return NtHeaders(GetModuleHandleA(NULL))->FileHeader.Machine;
}

/* "1.2.3.4" for the file version of a fixed version record. */
static const char *VersionText(const VS_FIXEDFILEINFO *fixed)
{
    static char text[48];
    wsprintfA(text, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    return text;
}

/* The stamp of the image's REPRO debug entry, 0 when it has none. */
static DWORD ReproStamp(HMODULE m)
{
    /* HACK: IMAGE_DEBUG_TYPE_REPRO by value: mingw-w64's winnt.h lacks it. */
    const IMAGE_DEBUG_DIRECTORY *e = DebugEntry(m, 16);
    return e ? e->TimeDateStamp : 0;
}

/* Whether the bytes of a resource hold a UTF-16 string. */
static BOOL HoldsWide(const BYTE *data, DWORD size, const WCHAR *text)
{
    DWORD n = (DWORD)lstrlenW(text) * sizeof(WCHAR), i;
    for (i = 0; i + n <= size; i += 2)
        if (!memcmp(data + i, text, n))
            return TRUE;
    return FALSE;
}

/* A version resource is a tree of blocks, each a length, its value's length, its type (1: text,
   whose value length counts WCHARs; 0: bytes), a UTF-16 key, its value and its children, each
   part on a 32-bit boundary of the resource. */
static const BYTE *Aligned(const BYTE *resource, const BYTE *p)
{
    return resource + ((p - resource + 3) & ~3);
}

static const BYTE *BlockValue(const BYTE *resource, const BYTE *block)
{
    const WCHAR *key = (const WCHAR *)(block + 6);
    return Aligned(resource, (const BYTE *)(key + lstrlenW(key) + 1));
}

/* The child of a block with a key (ASCII, any case), null for none. */
static const BYTE *BlockChild(const BYTE *resource, const BYTE *block, const char *key)
{
    const WORD *head = (const WORD *)block;
    const BYTE *end = block + head[0];
    const BYTE *child = Aligned(resource, BlockValue(resource, block) + head[1] * (head[2] == 1 ? 2 : 1));
    while (child + 6 < end && *(const WORD *)child) {
        const WCHAR *k = (const WCHAR *)(child + 6);
        int i;
        for (i = 0; key[i] && (k[i] | 0x20) == (WCHAR)(key[i] | 0x20); i++)
            ;
        if (!key[i] && !k[i])
            return child;
        child = Aligned(resource, child + *(const WORD *)child);
    }
    return NULL;
}

/* A string of the US English, Unicode string table, as ASCII into buf ('?' for any other
   character); null when the resource has none of that name. */
static const char *VersionString(const BYTE *resource, const char *name, char *buf, int size)
{
    const BYTE *table = BlockChild(resource, resource, "StringFileInfo");
    const BYTE *value = table ? BlockChild(resource, table, "040904B0") : NULL;
    const BYTE *string = value ? BlockChild(resource, value, name) : NULL;
    const WCHAR *text;
    int i;
    if (!string)
        return NULL;
    text = ((const WORD *)string)[1] ? (const WCHAR *)BlockValue(resource, string) : L"";
    for (i = 0; i < size - 1 && text[i]; i++)
        buf[i] = text[i] < 0x80 ? (char)text[i] : '?';
    buf[i] = 0;
    return buf;
}

/* The version resource: the file version in its fixed part, and the strings Windows' file
   properties show: the file's names, its version, a description and a copyright. */
static void CheckVersionResource(HMODULE m)
{
    HRSRC found = FindResourceA(m, MAKEINTRESOURCEA(VS_VERSION_INFO), (LPCSTR)RT_VERSION);
    const BYTE *data = found ? LockResource(LoadResource(m, found)) : NULL;
    DWORD size = found ? SizeofResource(m, found) : 0, i;
    const VS_FIXEDFILEINFO *fixed = NULL;
    if (!CheckTrue(data && size, "the DLL has a version resource"))
        return;
    /* The fixed part follows the block's header, on a 32-bit boundary, marked by its signature. */
    for (i = 0; i + sizeof *fixed <= size && !fixed; i += 4)
        if (*(const DWORD *)(data + i) == VS_FFI_SIGNATURE)
            fixed = (const VS_FIXEDFILEINFO *)(data + i);
    if (CheckTrue(fixed != NULL, "the version resource has its fixed part"))
        CheckString(VersionText(fixed), MORVANEC_VERSION, "the file version");
    CheckTrue(HoldsWide(data, size, L"Morvanec2DLLx64.dll"), "the version resource names Morvanec2DLLx64.dll");
    {
        static const struct {
            const char *name, *value; /* null: any text but none */
        } strings[] = {
            {"OriginalFilename", "Morvanec2DLLx64.dll"},
            {"InternalName", "Morvanec2DLLx64"},
            {"FileVersion", MORVANEC_VERSION},
            {"ProductVersion", MORVANEC_VERSION},
            {"FileDescription", NULL},
            {"LegalCopyright", NULL},
        };
        char text[160];
        const char *got;
        for (i = 0; i < sizeof strings / sizeof strings[0]; i++) {
            got = VersionString(data, strings[i].name, text, sizeof text);
            if (strings[i].value)
                CheckString(got, strings[i].value, "the version string %s", strings[i].name);
            else
                CheckTrue(got && got[0], "the version string %s is there, not empty", strings[i].name);
        }
    }
}

void ImageHeaders(void)
{
    HMODULE m = host.module;
    const IMAGE_NT_HEADERS64 *nt = NtHeaders(m);
    const WORD dllFlags = nt->OptionalHeader.DllCharacteristics;
    /* The DLL that lld-link makes (linker version 14) carries Control Flow Guard and a PDB, as the
       ARM64 DLL always does; GNU ld's (2.x) has neither. */
    const BOOL msvcStyle = nt->OptionalHeader.MajorLinkerVersion >= 14 || nt->FileHeader.Machine == IMAGE_FILE_MACHINE_ARM64;
    const char *callees[] = {"disable", "enable", "holdMouse", "init", "isHotKeyPressed", "releaseMouse"};
    int first, end, i;
    char at[MAX_PATH + 16];

#if defined(__aarch64__)
    CheckHex(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_ARM64, "machine of the DLL: ARM64");
#elif defined(__x86_64__)
    CheckHex(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64, "machine of the DLL: x64");
#endif
    CheckHex(nt->FileHeader.Machine, OwnMachine(), "machine of the DLL: this program's");
    CheckHex(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC, "a PE32+ image");
    CheckTrue(nt->FileHeader.Characteristics & IMAGE_FILE_DLL, "IMAGE_FILE_DLL");
    Print("     linker version %u.%u: %s\n", nt->OptionalHeader.MajorLinkerVersion, nt->OptionalHeader.MinorLinkerVersion,
          msvcStyle ? "Control Flow Guard and a PDB expected" : "GNU ld: neither Control Flow Guard nor a PDB expected");
    /* No time of building: none at all (GNU ld), or /Brepro's hash of the contents, which a REPRO
       debug entry carries too. */
    if (nt->FileHeader.TimeDateStamp)
        CheckHex(nt->FileHeader.TimeDateStamp, ReproStamp(m), "the time stamp is the REPRO entry's hash");
    else
        CheckTrue(TRUE, "no time stamp");
    CheckVersionResource(m);
    CheckImports(m);

    CheckTrue((dllFlags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) &&
                  !(nt->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED),
              "ASLR: DYNAMIC_BASE, relocations not stripped");
    CheckTrue(dllFlags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, "high-entropy ASLR");
    CheckTrue(dllFlags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX (DEP)");
    CheckTrue(!HasSectionWith(m, IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE), "no writable and executable section");
    CheckTrue(!HasSectionWith(m, IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_SHARED), "no shared writable section");
    CheckTrue(Directory(m, IMAGE_DIRECTORY_ENTRY_EXCEPTION)->VirtualAddress &&
                  Directory(m, IMAGE_DIRECTORY_ENTRY_EXCEPTION)->Size,
              "unwind data: an exception directory (.pdata)");
    CheckTrue(HasCfg(m) == msvcStyle, "Control Flow Guard %s", msvcStyle ? "present" : "absent");
#if defined(__x86_64__)
    /* CET shadow stacks are x64's alone. */
    CheckTrue(HasCetCompat(m) == msvcStyle, "CET shadow-stack compatibility %s", msvcStyle ? "marked" : "not marked");
#endif
    CheckTrue(NamesPdbByFileName(m) == msvcStyle, "a PDB named by file name alone %s", msvcStyle ? "present" : "absent");
    if (!msvcStyle) {
        /* GNU ld's DLL is built without stack protection and without the guard: neither a cookie
           the loader made nor routines in both guard slots. */
        const ULONG64 cookie = StackCookie(m);
        CheckTrue(!cookie || cookie == 0x00002B992DDFA232ull, "no stack cookie the loader made");
        CheckTrue(!GuardSlotRoutine(m, GUARD_CF_CHECK_FUNCTION_POINTER) || !GuardSlotRoutine(m, GUARD_CF_DISPATCH_FUNCTION_POINTER),
                  "no guard check and dispatch slots holding routines");
        return;
    }

    /* The stack cookie is in the load configuration, where the loader finds it: it replaced the
       default that the DLL starts it with. */
    {
        char hex[24];
        const ULONG64 cookie = StackCookie(m), windowsDefault = 0x00002B992DDFA232ull;
        CheckTrue(cookie != 0 && cookie != windowsDefault, "the loader made the stack cookie: it is %s",
                  Hex64(hex, cookie));
    }
    /* Guarded calls find a routine in each slot the load configuration names (x64 dispatches). */
    CheckTrue(GuardSlotRoutine(m, GUARD_CF_CHECK_FUNCTION_POINTER) != NULL, "the guard check slot holds a routine");
#if defined(__x86_64__)
    CheckTrue(GuardSlotRoutine(m, GUARD_CF_DISPATCH_FUNCTION_POINTER) != NULL, "the guard dispatch slot holds a routine");
#endif

    /* Every export is a valid call target, and so is the hook procedure: the library's outermost
       frame in a walk from inside the hook, which USER32 calls through the pointer that enable
       handed to SetWindowsHookExA. */
    for (i = 0; i < 6; i++)
        CheckTrue(GuardTableLists(m, RvaOf(m, (const void *)GetProcAddress(m, callees[i]))),
                  "the guard table lists %s", callees[i]);
    if (WalkFromSyntheticKeyDown(&first, &end)) {
        HMODULE base = NULL;
        const RUNTIME_FUNCTION *f = FunctionEntry(frames[end - 1], &base);
        if (CheckTrue(f != NULL, "unwind data for the hook procedure at %s", Where(at, frames[end - 1])))
            CheckTrue(GuardTableLists(m, PrimaryEntry(base, f)->BeginAddress),
                      "the guard table lists the hook procedure at %s", Where(at, frames[end - 1]));
    }
}
