// PNG without an encoder: 8-bit RGB rows, each with filter 0, in a zlib stream of stored blocks.
// No compression, so nothing to link, and any reader opens it.
#include "png.h"

#include <stdio.h>

#include <vector>

typedef std::vector<unsigned char> Bytes;

// CRC-32 as PNG chunks carry it (the zlib one).
static unsigned long Crc32(const unsigned char *p, size_t n)
{
    unsigned long crc = 0xFFFFFFFFul;
    while (n--) {
        crc ^= *p++;
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return ~crc & 0xFFFFFFFFul;
}

// Adler-32, the checksum that ends a zlib stream.
static unsigned long Adler32(const Bytes &data)
{
    unsigned long a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A 32-bit number, most significant byte first, as PNG and zlib write them.
static void PutBE32(Bytes &out, unsigned long v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

// One PNG chunk: length, type, data, CRC of type and data.
static void PutChunk(Bytes &png, const char *type, const Bytes &data)
{
    PutBE32(png, (unsigned long)data.size());
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, Crc32(&png[start], png.size() - start));
}

// A zlib stream of the data in stored (uncompressed) blocks of at most 65535 bytes.
static Bytes ZlibStored(const Bytes &raw)
{
    Bytes zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.push_back(at + n == raw.size());  // BFINAL on the last block, BTYPE 00: stored
        zlib.push_back((unsigned char)n);
        zlib.push_back((unsigned char)(n >> 8));
        zlib.push_back((unsigned char)~n);
        zlib.push_back((unsigned char)(~n >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    }
    PutBE32(zlib, Adler32(raw));
    return zlib;
}

// The window's client area as the screen shows it, as PNG image data before zlib: per row a
// filter byte (0), then RGB. Empty if it could not be read.
static Bytes ClientRows(HWND hwnd, int *width, int *height)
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
    Bytes raw;
    if (bitmap) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        const unsigned char *bgrx = static_cast<const unsigned char *>(bits);
        for (int y = 0; y < h; y++) {
            raw.push_back(0);
            for (int x = 0; x < w; x++, bgrx += 4) {
                raw.push_back(bgrx[2]);
                raw.push_back(bgrx[1]);
                raw.push_back(bgrx[0]);
            }
        }
        SelectObject(mem, old);
        DeleteObject(bitmap);
    }
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    *width = w;
    *height = h;
    return raw;
}

bool SaveWindowPng(HWND hwnd, const char *file)
{
    int w = 0, h = 0;
    const Bytes raw = ClientRows(hwnd, &w, &h);
    if (raw.empty())
        return false;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBE32(header, (unsigned long)w);
    PutBE32(header, (unsigned long)h);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits per sample, RGB, deflate, filter 0, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", ZlibStored(raw));
    PutChunk(png, "IEND", {});
    FILE *f = fopen(file, "wb");
    if (!f)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && ok;
}
