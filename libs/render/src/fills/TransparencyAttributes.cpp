/*
 * Marks a colour, a palette index or both as transparent and makes a copy of a bitmap with the
 * matching pixels cleared. The colour is kept as RGB or as packed CMYK, m_model telling which
 * value counts, and Apply gets it as RGB through GetTransparentRGB. Apply leaves its source
 * untouched and returns null when nothing changes or the copy can't be made.
 */
#include <QuarnGDI/transparency/TransparencyAttributes.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include "GDIInternal.h"
#include <algorithm>
#include <vector>

namespace QuarnGDI {

using namespace Detail;

QGDI_IMPLEMENT_SERIAL(CTransparencyAttributes, CObject)

namespace {

constexpr UINT kSchema = 1;

// The palette index of a pixel of a 1, 4 or 8-bit picture.
int IndexAt(const CLtBitmap &bitmap, LONG x, LONG y)
{
    const BYTE *row = bitmap.GetBits(CPoint(0, y));
    // -1 matches nothing, since Apply looks by index only when m_index is 0 or more.
    if (row == nullptr) return -1;
    switch (bitmap.GetBitsPerPixel()) {
    case 8: return row[x];
    // The pixel with even x sits in the high half of the byte.
    case 4: return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return (row[x / 8] >> (7 - (x & 7))) & 1;
    default: return -1;
    }
}

}  // namespace

bool CTransparencyAttributes::operator==(const CTransparencyAttributes &other) const
{
    // A value left over from a model no longer in use does not make two settings differ.
    return m_model == other.m_model && m_index == other.m_index &&
           (m_model != ModelRGB || m_rgb == other.m_rgb) && (m_model != ModelCMYK || m_cmyk == other.m_cmyk);
}

void CTransparencyAttributes::SetTransparentRGB(COLORREF rgb)
{
    m_model = ModelRGB;
    m_rgb = rgb & 0xFFFFFF;
}

void CTransparencyAttributes::SetTransparentCMYK(BYTE c, BYTE m, BYTE y, BYTE k)
{
    m_model = ModelCMYK;
    m_cmyk = (DWORD(c) << 24) | (DWORD(m) << 16) | (DWORD(y) << 8) | k;
}

bool CTransparencyAttributes::GetTransparentRGB(COLORREF &rgb) const
{
    if (m_model == ModelRGB) {
        rgb = m_rgb;
        return true;
    }
    if (m_model == ModelCMYK) {
        const int k = m_cmyk & 0xFF;
        // Black is added to each ink and the sum capped: ink 40 with k 20 gives 195, ink 200 with
        // k 100 gives 0.
        auto level = [k](int ink) { return BYTE(255 - std::min(255, ink + k)); };
        rgb = RGB(level(int(m_cmyk >> 24)), level(int((m_cmyk >> 16) & 0xFF)), level(int((m_cmyk >> 8) & 0xFF)));
        return true;
    }
    return false;
}

CLtBitmap *CTransparencyAttributes::Apply(const CLtBitmap &bitmap) const
{
    COLORREF rgb = 0;
    const bool byColour = GetTransparentRGB(rgb);
    const bool byIndex = m_index >= 0 && bitmap.GetPalette() != nullptr && bitmap.GetBitsPerPixel() <= 8;
    if (!byColour && !byIndex) return nullptr;
    const LONG width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<DWORD> pixels;
    bitmap.GetARGB(pixels);
    if (pixels.size() != size_t(width) * size_t(height)) return nullptr;
    // COLORREF has red in its low byte, the pixels have blue there, so 0x030201 becomes 0x010203.
    const DWORD wanted = (DWORD(GetRValue(rgb)) << 16) | (DWORD(GetGValue(rgb)) << 8) | GetBValue(rgb);
    bool changed = false;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            DWORD &p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const bool matches = (byColour && (p & 0xFFFFFF) == wanted) || (byIndex && IndexAt(bitmap, x, y) == m_index);
            // Pixels already fully transparent don't count as a change, so a bitmap with no other
            // matches yields null.
            if (matches && (p >> 24) != 0) {
                p &= 0xFFFFFF;
                changed = true;
            }
        }
    if (!changed) return nullptr;
    auto *pResult = new CLtBitmap;
    // This reference passes to the caller with the result; on failure it is released here.
    pResult->AddRef();
    if (!pResult->SetARGB(width, height, pixels.data(), true)) {
        pResult->Release();
        return nullptr;
    }
    return pResult;
}

void CTransparencyAttributes::Serialize(CArchive &ar)
{
    SerializeSchema(ar, kSchema);
    if (ar.IsStoring()) {
        ar << BYTE(m_model) << DWORD(m_rgb) << m_cmyk << LONG(m_index);
        return;
    }
    BYTE model = 0;
    DWORD rgb = 0, cmyk = 0;
    LONG index = -1;
    ar >> model >> rgb >> cmyk >> index;
    // Refused before any member is set, so a bad model leaves the old settings whole.
    if (model > ModelCMYK) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    m_model = ColourModel(model);
    m_rgb = rgb & 0xFFFFFF;
    m_cmyk = cmyk;
    SetTransparentIndex(int(index));
}

}  // namespace QuarnGDI
