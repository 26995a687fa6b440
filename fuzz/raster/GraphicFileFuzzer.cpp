// Reads the bytes (after a first byte that chooses the reader) as a ".bmp"
// file, a metafile file with or without its placeable header, or an
// enhanced metafile, then draws, copies and saves what loaded (a bitmap
// also through a transform from the input's last bytes, and as a masked
// bitmap); or as an 8-bit bitmap whose area the pixel-outline tracer walks
// round.
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/base/LtGeneral.h"
#include "model/pictures/Metafile.h"
#include "model/pictures/TransparentBitmap.h"
#include "model/bitmaps/MemoryBitmap.h"
#include "model/draw/PixelOutlineTracer.h"

#include <afxgdi.h>
#include <vngdi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// A 16 x 16 32-bit memory context to draw into.
struct SmallSurface {
    SmallSurface()
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 16;
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = ::SelectObject(dc, bitmap);
    }
    ~SmallSurface()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Draws the picture into a small memory context and takes a copy.
void Use(CGdiFile& picture)
{
    if (!picture.IsValid())
        return;
    SmallSurface surface;
    HDC dc = surface.dc;
    picture.Draw(dc, RECT { 0, 0, 16, 16 });
    std::unique_ptr<CGdiFile> copy(picture.Clone());
    if (HANDLE handle = picture.DetachHandle()) {
        if (auto* dib = dynamic_cast<CDIBitmap*>(&picture)) {
            if (!dib->SetFromHandle(handle, false))
                ::GlobalFree(handle);
        } else if (auto* enh = dynamic_cast<CEnhMetafile*>(&picture))
            enh->SetFromHandle(handle, false);
        else if (auto* metafile = dynamic_cast<CMetafile*>(&picture)) {
            metafile->SetFromHandle(handle, false);
            ::GlobalFree(handle);
        }
    }
}

// A transformed draw and a masked copy of a bitmap that loaded.
void UseDib(const CDIBitmap& dib, const uint8_t* data, size_t size)
{
    if (!dib.IsValid() || size < 4)
        return;
    const uint8_t* t = data + size - 4;
    const CLtGeneral transform(int8_t(t[0]) / 16.0f, int8_t(t[1]) / 16.0f, 0, int8_t(t[2]) / 16.0f, int8_t(t[3]) / 16.0f, 0);
    SmallSurface surface;
    HDC dc = surface.dc;
    dib.DrawTransformed(dc, RECT { 0, 0, 16, 16 }, transform);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, dib.GetDibSize());
    if (void* p = block ? ::GlobalLock(block) : nullptr) {
        std::memcpy(p, dib.GetDib(), dib.GetDibSize());
        ::GlobalUnlock(block);
        CTransparentBitmap masked;
        if (masked.SetFromHandle(block, true))
            masked.Draw(dc, RECT { 0, 0, 16, 16 });
    }
    if (block)
        ::GlobalFree(block);
}

void Trace(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    const LONG width = 1 + data[0] % 32, height = 1 + data[1] % 32;
    CMemoryBitmap bitmap;
    if (!bitmap.Create(width, height, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0))
        return;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            const size_t at = 4 + size_t(y * width + x);
            *bitmap.GetBits(CPoint(x, y)) = at < size && (data[at] & 1) ? 127 : 255;
        }
    CKArrayB<CPoint> points;
    CPixelOutlineTracer tracer;
    tracer.Trace(bitmap, data[3] & 1 ? 127 : 255, data[2] % (width + 2) - 1, data[2] / 8 % (height + 2) - 1, points);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const BYTE* bytes = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 5) {
    case 0: {
        CDIBitmap dib;
        if (dib.LoadFromBmpBytes(bytes, length)) {
            UseDib(dib, bytes, length);
            Use(dib);
        }
        break;
    }
    case 1:
    case 2: {
        CMetafile metafile;
        if (metafile.LoadFromFileBytes(bytes, length, data[0] % 5 == 1))
            Use(metafile);
        break;
    }
    case 3: {
        CEnhMetafile enh;
        if (length < 0x100000 && enh.LoadFromBits(static_cast<UINT>(length), bytes))
            Use(enh);
        break;
    }
    default:
        Trace(bytes, length);
        break;
    }
    return 0;
}
