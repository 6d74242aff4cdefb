/* The delay-load helper that lld-link's /DELAYLOAD thunks call, written here where there is no
   C runtime to bring one; it keeps the runtime helper's contract, <delayimp.h>'s. At the first
   call through an import of a delay-loaded DLL it loads the DLL by its name, which searches what
   SetDefaultDllDirectories allows, resolves the import, puts the address in the import's slot and
   returns it. A DLL or an import that cannot be had goes to __pfnDliFailureHook2, then, if the hook
   supplies nothing, raises the runtime helper's exception. One thread: nothing is locked. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <delayimp.h>

PfnDliHook __pfnDliNotifyHook2;
PfnDliHook __pfnDliFailureHook2;

/* The image the linker made; its delay-import descriptors hold addresses relative to it. */
extern IMAGE_DOS_HEADER __ImageBase;

/* An address in this image from an RVA of its delay-import descriptor. */
static void *FromRva(RVA rva)
{
    return (BYTE *)&__ImageBase + rva;
}

/* Hands a failure to the failure hook; without an answer from it, raises the helper's exception. */
static FARPROC Failed(unsigned notify, DelayLoadInfo *info)
{
    FARPROC answer = __pfnDliFailureHook2 ? __pfnDliFailureHook2(notify, info) : NULL;
    if (!answer) {
        ULONG_PTR argument = (ULONG_PTR)info;
        DWORD error = notify == dliFailLoadLib ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND;
        RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
    }
    return answer;
}

FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC *slot)
{
    DelayLoadInfo info = {0};
    info.cb = sizeof info;
    info.pidd = descriptor;
    info.ppfn = slot;
    info.szDll = (LPCSTR)FromRva(descriptor->rvaDLLName);
    /* The import whose slot this is: the name table runs parallel to the address table. */
    const IMAGE_THUNK_DATA *entry = (const IMAGE_THUNK_DATA *)FromRva(descriptor->rvaINT) +
                                    (slot - (FARPROC *)FromRva(descriptor->rvaIAT));
    info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal);
    if (info.dlp.fImportByName)
        info.dlp.szProcName = (LPCSTR)((IMAGE_IMPORT_BY_NAME *)FromRva((RVA)entry->u1.AddressOfData))->Name;
    else
        info.dlp.dwOrdinal = (DWORD)IMAGE_ORDINAL(entry->u1.Ordinal);

    HMODULE *module = (HMODULE *)FromRva(descriptor->rvaHmod);
    if (!*module) {
        HMODULE loaded = LoadLibraryA(info.szDll);
        if (!loaded) {
            info.dwLastError = GetLastError();
            return Failed(dliFailLoadLib, &info);
        }
        *module = loaded;
    }
    info.hmodCur = *module;
    FARPROC proc = GetProcAddress(*module, info.dlp.fImportByName ? info.dlp.szProcName
                                                                  : (LPCSTR)(ULONG_PTR)info.dlp.dwOrdinal);
    if (!proc) {
        info.dwLastError = GetLastError();
        proc = Failed(dliFailGetProc, &info);
    }
    *slot = proc;
    return proc;
}
