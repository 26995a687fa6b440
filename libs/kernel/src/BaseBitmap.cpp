/*
 * Works out scanline sizes, pixel addresses, fills and device painting from the size, depth,
 * padding and bit pointer that other methods supply. Row arithmetic meets in GetBits(point), which
 * hides whether rows are stored top down or bottom up; Clear writes through it, while
 * PaintToDevice passes the raw buffer on and states the direction in its header. Serialize handles
 * just the colour order and origin, not the size or pixels.
 */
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
    // A newer schema is refused before the remaining fields are read, since their layout is
    // unknown.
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
    // Bits round up to whole bytes before the padding is added: 3 pixels at 24 bits give (72 + 7)
    // / 8 = 9. The product is 64-bit so that a wide row does not overflow on the way.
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
    // In a bottom-up bitmap row 0 is the last in memory and the step is negative: with 4 rows of
    // 12 bytes, y = 1 starts at 36 - 12 = 24. The point is not checked against the bitmap.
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
    // Keeps the writes inside the bitmap even when the clip rectangle or rect reaches past it.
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

#include "Kernel/DevicePainter.h"

#include <vector>

namespace Kernel {

bool CBaseBitmap::PaintToDevice(CDC* dc, const CRect& dest, const CRect& source) const
{
    CDevicePainter* painter = GetDevicePainter();
    const BYTE* bits = GetBits();
    const LONG depth = GetBitsPerPixel();
    if (!painter || !dc || !bits || dest.IsRectEmpty() || source.IsRectEmpty())
        return false;
    if (depth != 8 && depth != 24 && depth != 32)
        return false;
    // Only the part of the source on the bitmap is read.
    CRect onBitmap = source;
    onBitmap &= CRect(0, 0, Width(), Height());
    // A source that reaches past the bitmap is refused whole, not trimmed; trimming it alone would
    // change its scale to dest.
    if (onBitmap != source)
        return false;

    const bool grey = depth == 8;
    // An 8-bit image needs 256 colours right after the header, filled below so that byte i shows
    // as grey i.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + (grey ? 256 : 1) * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = Width();
    // A negative height marks the rows as top down in a Windows bitmap header.
    info->bmiHeader.biHeight = IsBottomUp() ? Height() : -Height();
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(depth);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = DWORD(GetBytesPerScanline()) * DWORD(Height());
    if (grey) {
        info->bmiHeader.biClrUsed = 256;
        auto* colours = reinterpret_cast<RGBQUAD*>(header.data() + sizeof(BITMAPINFOHEADER));
        for (int i = 0; i < 256; ++i)
            colours[i] = RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    }
    return painter->StretchBits(dc, dest, source, *info, bits);
}

// Paints without scaling: the source rectangle takes the size of dest.
bool CBaseBitmap::PaintToDevice(CDC* dc, const CRect& dest, const CPoint& source) const
{
    return PaintToDevice(dc, dest, CRect(source, dest.Size()));
}

} // namespace Kernel
