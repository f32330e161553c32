#include "tools/screengrab/screen_grab_win32.h"

#include <cstdio>

namespace screengrab {

bool GrabScreen(const RECT& r, Pixels* out) {
    *out = Pixels();
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (mem && dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
        GdiFlush();
        SelectObject(mem, old);
        if (ok) {
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            out->width = w;
            out->height = h;
            out->rgb.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
            for (uint32_t& px : out->rgb) px &= 0xFFFFFF;
        }
    }
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

bool WriteBmp24(const Pixels& p, const char* path) {
    if (p.width <= 0 || p.height <= 0) return false;
    const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t(3);
    const DWORD dataSize = static_cast<DWORD>(stride * static_cast<size_t>(p.height));
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + dataSize;
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = p.width;
    ih.biHeight = p.height;  // bottom-up
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = dataSize;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&ih, sizeof ih, 1, f) == 1;
    std::vector<uint8_t> row(stride, 0);
    for (int y = p.height - 1; ok && y >= 0; --y) {
        const uint32_t* src = &p.rgb[static_cast<size_t>(y) * static_cast<size_t>(p.width)];
        for (int x = 0; x < p.width; ++x) {
            row[x * 3] = src[x] & 0xFF;
            row[x * 3 + 1] = (src[x] >> 8) & 0xFF;
            row[x * 3 + 2] = (src[x] >> 16) & 0xFF;
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace screengrab
