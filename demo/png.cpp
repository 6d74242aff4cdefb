// PNG without an encoder: 8-bit RGB rows, each with filter 0, in a zlib stream of stored blocks.
// No compression, so nothing to link, and any reader opens it. Written straight to the file, with
// no C++ standard library (the ARM64 runtime has none).
#include "png.h"

#include <stdio.h>
#include <stdlib.h>

// The file being written, and the CRC-32 (the zlib one, before its final inversion) of the chunk
// being written.
struct PngFile {
    FILE *f;
    unsigned long crc;
    bool ok;
};

// Writes bytes to the file and into the chunk's CRC.
static void Put(PngFile &out, const unsigned char *p, size_t n)
{
    out.ok = out.ok && fwrite(p, 1, n, out.f) == n;
    while (n--) {
        out.crc ^= *p++;
        for (int k = 0; k < 8; k++)
            out.crc = (out.crc >> 1) ^ (0xEDB88320ul & (0ul - (out.crc & 1)));
    }
}

// A 32-bit number, most significant byte first, as PNG and zlib write them.
static void PutBE32(PngFile &out, unsigned long v)
{
    const unsigned char b[4] = {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8),
                                (unsigned char)v};
    Put(out, b, 4);
}

// Starts a chunk of `length` bytes of data: its length, then its type, where its CRC starts.
static void BeginChunk(PngFile &out, const char *type, unsigned long length)
{
    PutBE32(out, length);
    out.crc = 0xFFFFFFFFul;
    Put(out, reinterpret_cast<const unsigned char *>(type), 4);
}

// Ends a chunk with the CRC of its type and data.
static void EndChunk(PngFile &out)
{
    PutBE32(out, ~out.crc & 0xFFFFFFFFul);
}

// Adler-32, the checksum that ends a zlib stream.
static unsigned long Adler32(const unsigned char *data, size_t n)
{
    unsigned long a = 1, b = 0;
    for (size_t i = 0; i < n; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// An IDAT chunk holding a zlib stream of the data in stored (uncompressed) blocks of at most
// 65535 bytes.
static void PutZlibStored(PngFile &out, const unsigned char *raw, size_t size)
{
    const size_t blocks = (size + 65534) / 65535;
    BeginChunk(out, "IDAT", (unsigned long)(2 + 5 * blocks + size + 4));
    const unsigned char header[2] = {0x78, 0x01};
    Put(out, header, 2);
    for (size_t at = 0; at < size;) {
        size_t n = size - at < 65535 ? size - at : 65535;
        const unsigned char block[5] = {
            at + n == size,  // BFINAL on the last block, BTYPE 00: stored
            (unsigned char)n, (unsigned char)(n >> 8), (unsigned char)~n, (unsigned char)(~n >> 8)};
        Put(out, block, 5);
        Put(out, raw + at, n);
        at += n;
    }
    PutBE32(out, Adler32(raw, size));
    EndChunk(out);
}

// The window's client area as the screen shows it, as PNG image data before zlib: per row a
// filter byte (0), then RGB, in a buffer to free. Null if it could not be read.
static unsigned char *ClientRows(HWND hwnd, int *width, int *height, size_t *size)
{
    RECT r;
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, NULL, reinterpret_cast<POINT *>(&r), 2);
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    void *bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    *size = (size_t)h * (1 + 3 * (size_t)w);
    unsigned char *raw = bitmap && w > 0 && h > 0 ? static_cast<unsigned char *>(malloc(*size)) : NULL;
    if (raw) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        const unsigned char *bgrx = static_cast<const unsigned char *>(bits);
        unsigned char *row = raw;
        for (int y = 0; y < h; y++) {
            *row++ = 0;
            for (int x = 0; x < w; x++, bgrx += 4) {
                *row++ = bgrx[2];
                *row++ = bgrx[1];
                *row++ = bgrx[0];
            }
        }
        SelectObject(mem, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    *width = w;
    *height = h;
    return raw;
}

bool SaveWindowPng(HWND hwnd, const char *file)
{
    int w = 0, h = 0;
    size_t size = 0;
    unsigned char *raw = ClientRows(hwnd, &w, &h, &size);
    if (!raw)
        return false;
    PngFile out = {fopen(file, "wb"), 0, true};
    if (out.f) {
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Put(out, signature, 8);
        BeginChunk(out, "IHDR", 13);
        PutBE32(out, (unsigned long)w);
        PutBE32(out, (unsigned long)h);
        const unsigned char format[5] = {8, 2, 0, 0, 0};  // 8 bits per sample, RGB, deflate, filter 0, no interlace
        Put(out, format, 5);
        EndChunk(out);
        PutZlibStored(out, raw, size);
        BeginChunk(out, "IEND", 0);
        EndChunk(out);
    }
    free(raw);
    return out.f && fclose(out.f) == 0 && out.ok;
}
