#include "Kernel/BaseBitmap.h"

#include <afx.h>

#include <cstring>

namespace Kernel {

IMPLEMENT_DYNAMIC(CBaseBitmap, CObject)

namespace {
constexpr LONG kBaseBitmapSchema = 1;
} // namespace

void CBaseBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kBaseBitmapSchema << LONG(m_colourOrder) << LONG(m_origin);
        return;
    }
    LONG schema = 0, order = 0, origin = 0;
    ar >> schema;
    if (schema > kBaseBitmapSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> order >> origin;
    m_colourOrder = ColourOrder(order);
    m_origin = BitmapOrigin(origin);
}

LONG CBaseBitmap::GetBytesPerScanline() const
{
    LONG bits = GetBitsPerPixel();
    if (bits <= 0 || Width() <= 0)
        return 0;
    return LONG((LONGLONG(Width()) * bits + 7) / 8) + GetScanlinePadding();
}

LONG CBaseBitmap::GetRowByteInc() const
{
    LONG bytes = GetBytesPerScanline();
    return IsBottomUp() ? -bytes : bytes;
}

const BYTE* CBaseBitmap::GetBits(const CPoint& point) const
{
    const BYTE* bits = GetBits();
    if (!bits)
        return nullptr;
    LONGLONG rowBytes = GetBytesPerScanline();
    LONGLONG firstRow = IsBottomUp() ? (LONGLONG(Height()) - 1) * rowBytes : 0;
    return bits + firstRow + LONGLONG(point.y) * GetRowByteInc() + LONGLONG(point.x) * GetBytesPerPixel();
}

BYTE* CBaseBitmap::GetBits(const CPoint& point)
{
    return const_cast<BYTE*>(static_cast<const CBaseBitmap*>(this)->GetBits(point));
}

PixelFormat CBaseBitmap::GetPixelFormat() const
{
    switch (GetBitsPerPixel()) {
    case 8:
        return PixelFormat_8;
    case 24:
        return PixelFormat_24;
    case 32:
        return PixelFormat_32;
    default:
        return PixelFormat_Unknown;
    }
}

void CBaseBitmap::Clear(COLORREF colour, const CRect* rect)
{
    CRect area = GetClipRect();
    area &= CRect(0, 0, Width(), Height());
    if (rect)
        area &= *rect;
    if (area.IsRectEmpty() || !GetBits())
        return;
    BYTE pixel[4];
    LONG bytes = 0;
    switch (GetBitsPerPixel()) {
    case 8:
        pixel[0] = BYTE(colour);
        bytes = 1;
        break;
    case 16:
        pixel[0] = BYTE(colour);
        pixel[1] = BYTE(colour >> 8);
        bytes = 2;
        break;
    case 24:
        pixel[0] = BYTE(colour);
        pixel[1] = BYTE(colour >> 8);
        pixel[2] = BYTE(colour >> 16);
        bytes = 3;
        break;
    case 32:
        pixel[0] = BYTE(colour >> 16);
        pixel[1] = BYTE(colour >> 8);
        pixel[2] = BYTE(colour);
        pixel[3] = BYTE(colour >> 24);
        bytes = 4;
        break;
    default:
        return;
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* row = GetBits(CPoint(area.left, y));
        for (LONG x = area.left; x < area.right; ++x, row += bytes)
            std::memcpy(row, pixel, size_t(bytes));
    }
}

} // namespace Kernel
