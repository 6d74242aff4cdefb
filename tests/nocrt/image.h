/* Reading a module mapped in this process: its PE headers and what they point at. */
#ifndef MORVANEC_IMAGE_H
#define MORVANEC_IMAGE_H

#include "host.h"

static __inline const IMAGE_NT_HEADERS64 *NtHeaders(HMODULE m)
{
    const BYTE *base = (const BYTE *)m;
    return (const IMAGE_NT_HEADERS64 *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
}

/* What lies at an RVA of the module. */
static __inline const void *AtRva(HMODULE m, DWORD rva)
{
    return (const BYTE *)m + rva;
}

static __inline DWORD RvaOf(HMODULE m, const void *p)
{
    return (DWORD)((const BYTE *)p - (const BYTE *)m);
}

static __inline const IMAGE_DATA_DIRECTORY *Directory(HMODULE m, int entry)
{
    return &NtHeaders(m)->OptionalHeader.DataDirectory[entry];
}

#endif
