#include "model/pictures/TransparentBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CTransparentBitmap, CObject)

namespace {

DWORD TbDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// A bottom-up 24-bit packed DIB of the size, rows filled by the callback.
template <typename Pixel> std::vector<BYTE> MakeDib24(LONG width, LONG height, Pixel pixel)
{
    const size_t row = ((size_t(width) * 24 + 31) / 32) * 4;
    std::vector<BYTE> dib(40 + row * size_t(height), 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = DWORD(row * size_t(height));
    for (LONG y = 0; y < height; ++y) {
        BYTE* out = dib.data() + 40 + size_t(height - 1 - y) * row;
        for (LONG x = 0; x < width; ++x)
            pixel(x, y, out + 3 * x);
    }
    return dib;
}

} // namespace

CTransparentBitmap::CTransparentBitmap() : m_colour(std::make_unique<CDIBitmap>()), m_mask(std::make_unique<CDIBitmap>()) {}

CTransparentBitmap::~CTransparentBitmap() = default;

bool CTransparentBitmap::SetFromHandle(HANDLE handle, bool copy)
{
    CDIBitmap source;
    if (!source.SetFromHandle(handle, copy))
        return false;
    const auto* dib = reinterpret_cast<const BYTE*>(source.GetDib());
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    IMGBITMAPHANDLE pixels;
    if (ImgConvertFromDIBMemory(&pixels, dib, source.GetDibSize()) != IMG_SUCCESS) {
        if (!copy)
            source.DetachHandle();  // not ours to free
        return false;
    }
    // The alpha bytes of a 32-bit uncompressed DIB; a DIB whose alpha is all
    // 0 has none.
    std::vector<BYTE> alpha;
    if (header->biBitCount == 32 && header->biCompression == BI_RGB) {
        const LONG width = header->biWidth, height = std::abs(header->biHeight);
        // Where the conversion read them: right after the header (a 32-bit
        // DIB has no colour table), checked against the block by it.
        const BYTE* rows = dib + TbDword(dib);
        alpha.resize(size_t(width) * size_t(height));
        bool any = false;
        for (LONG y = 0; y < height; ++y) {
            const BYTE* row = rows + size_t(header->biHeight > 0 ? height - 1 - y : y) * size_t(width) * 4;
            for (LONG x = 0; x < width; ++x)
                any |= (alpha[size_t(y) * width + x] = row[4 * x + 3]) != 0;
        }
        if (!any)
            alpha.clear();
    }
    const std::vector<BYTE> colour = MakeDib24(pixels.Width, pixels.Height, [&](LONG x, LONG y, BYTE* out) {
        std::memcpy(out, ImgGetRow(&pixels, y) + 4 * x, 3);
    });
    // The mask from the bitmap's region when it has one (outside white),
    // else from its alpha.
    IMGBITMAPHANDLE inside;
    ImgInitBitmapHandle(&inside);
    if (ImgBitmapHasRegion(&pixels))
        ImgCreateMaskFromBitmapRegion(&pixels, &inside);
    const std::vector<BYTE> mask = MakeDib24(pixels.Width, pixels.Height, [&](LONG x, LONG y, BYTE* out) {
        BYTE level = 0;
        if (inside.Data)
            level = static_cast<BYTE>(255 - ImgGetRow(&inside, y)[x]);
        else if (!alpha.empty())
            level = static_cast<BYTE>(255 - alpha[size_t(y) * pixels.Width + x]);
        out[0] = out[1] = out[2] = level;
    });
    ImgFreeBitmap(&inside);
    ImgFreeBitmap(&pixels);
    const bool made = m_colour->LoadFromPacked(colour.data(), colour.size()) && m_mask->LoadFromPacked(mask.data(), mask.size());
    if (made) {
        m_bounds = m_colour->GetBounds();
        m_unitsPerInch = m_colour->GetUnitsPerInch();
    } else {
        m_colour->Free();
        m_mask->Free();
    }
    // Without copy the handle was taken: it is freed with the temporary.
    return made;
}

void CTransparentBitmap::Draw(HDC dc, const RECT& rect) const
{
    if (!dc || !m_colour->IsValid())
        return;
    if (!m_mask->IsValid()) {
        m_colour->Draw(dc, rect);
        return;
    }
    const auto* dib = reinterpret_cast<const BYTE*>(m_mask->GetDib());
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    IMGBITMAPHANDLE mask;
    if (ImgConvertFromDIBMemory(&mask, dib, m_mask->GetDibSize()) != IMG_SUCCESS)
        return;
    // The dark part of the mask as the toolkit's region, its rectangles put
    // into the destination's scale.
    std::vector<RECT> rects;
    UINT count = 0;
    if (ImgSetBitmapRegionMask(&mask, &mask, IMG_MASK_DARK) == IMG_SUCCESS &&
        ImgGetBitmapRegionRects(&mask, nullptr, &count) == IMG_SUCCESS) {
        rects.resize(count);
        if (count && ImgGetBitmapRegionRects(&mask, rects.data(), &count) != IMG_SUCCESS)
            rects.clear();
    }
    const LONG destWidth = rect.right - rect.left, destHeight = rect.bottom - rect.top;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    for (const RECT& part : rects) {
        // A mirrored destination gives its rectangles turned about.
        const LONG x0 = rect.left + ::MulDiv(part.left, destWidth, mask.Width);
        const LONG x1 = rect.left + ::MulDiv(part.right, destWidth, mask.Width);
        const LONG y0 = rect.top + ::MulDiv(part.top, destHeight, mask.Height);
        const LONG y1 = rect.top + ::MulDiv(part.bottom, destHeight, mask.Height);
        if (x0 == x1 || y0 == y1)
            continue;
        HRGN run = ::CreateRectRgn(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        ::CombineRgn(region, region, run, RGN_OR);
        ::DeleteObject(run);
    }
    ImgFreeBitmap(&mask);
    const int saved = ::SaveDC(dc);
    ::ExtSelectClipRgn(dc, region, RGN_AND);
    m_colour->Draw(dc, rect);
    ::RestoreDC(dc, saved);
    ::DeleteObject(region);
}
