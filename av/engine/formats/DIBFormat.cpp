/*
 * Holds a picture's size, pixel format, row order and pixel shape, and turns them into Windows
 * bitmap headers. Copying and comparing work field by field, and row order is kept as a flag
 * beside the height until a header is filled, where it becomes the height's sign.
 */
#include "engine/formats/DIBFormat.h"
#include "engine/base/EngineMath.h"
#include "engine/time/Rounding.h"
#include "engine/formats/StreamTypes.h"

#include <cmath>
#include <cstring>

namespace QuarnAV {

// CObject cannot be copied, so the base is default-constructed and the fields are copied by hand.
// A new field has to be added here and in the assignment as well.
CDIBFormat::CDIBFormat(const CDIBFormat& other)
    : CObject(), m_bottomUp(other.m_bottomUp), m_pixelFormat(other.m_pixelFormat), m_width(other.m_width),
      m_height(other.m_height), m_pixelAspect(other.m_pixelAspect)
{
}

CDIBFormat& CDIBFormat::operator=(const CDIBFormat& other)
{
    m_bottomUp = other.m_bottomUp;
    m_pixelFormat = other.m_pixelFormat;
    m_width = other.m_width;
    m_height = other.m_height;
    m_pixelAspect = other.m_pixelAspect;
    return *this;
}

CDIBFormat* CDIBFormat::Clone(const CDIBFormat* format)
{
    return format ? new CDIBFormat(*format) : nullptr;
}

LONG CDIBFormat::GetBitsPerPixel() const
{
    return BitsPerPixelOf(m_pixelFormat);
}

double CDIBFormat::GetSquareWidth() const
{
    return double(m_width) * m_pixelAspect;
}

CSize CDIBFormat::GetSquarePixelSize() const
{
    // Only the width is stretched: 720 x 576 with a pixel aspect of 16/15 gives 768 x 576.
    return CSize(RoundTiesUp32(GetSquareWidth()), m_height);
}

bool CDIBFormat::operator==(const CDIBFormat& other) const
{
    // The aspect is compared with a tolerance, so that ratios differing only by floating-point
    // rounding count as equal.
    return m_width == other.m_width && m_height == other.m_height && m_pixelFormat == other.m_pixelFormat
        && m_bottomUp == other.m_bottomUp && std::fabs(m_pixelAspect - other.m_pixelAspect) <= 1e-6;
}

bool CDIBFormat::operator<(const CDIBFormat& other) const
{
    if (m_pixelFormat != other.m_pixelFormat)
        return m_pixelFormat < other.m_pixelFormat;
    if (m_width != other.m_width)
        return m_width < other.m_width;
    if (m_height != other.m_height)
        return m_height < other.m_height;
    if (m_bottomUp != other.m_bottomUp)
        return !m_bottomUp; // top-down first
    return m_pixelAspect < other.m_pixelAspect;
}

DWORD CDIBFormat::GetHash() const
{
    // The pixel format is not mixed in, so formats differing only there share a hash and are told
    // apart by comparison.
    return DWORD(m_bottomUp) ^ DWORD(m_height) ^ DWORD(m_width) ^ Detail::HashOfDouble(m_pixelAspect);
}

void CDIBFormat::FillBitmapInfoHeader(BITMAPINFOHEADER& header) const
{
    std::memset(&header, 0, sizeof header);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = m_width;
    // A negative height marks a top-down bitmap, so 240 rows stored top-down become -240. Negating
    // in 64 bits avoids signed overflow for the smallest LONG.
    header.biHeight = m_bottomUp ? m_height : LONG(-LONGLONG(m_height));
    header.biPlanes = 1;
    header.biBitCount = WORD(GetBitsPerPixel());
    header.biCompression = BI_RGB;
}

void CDIBFormat::FillBitmapInfo(BITMAPINFO* info, size_t infoBytes) const
{
    // A buffer under 40 bytes is left untouched; one of 40 to 51 bytes gets the header alone.
    if (!info || infoBytes < sizeof(BITMAPINFOHEADER))
        return;
    FillBitmapInfoHeader(info->bmiHeader);
    if (m_pixelFormat < 2 || m_pixelFormat > 7)
        return;
    if (infoBytes < sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD))
        return;
    // In the order red, green, blue.
    static const DWORD masks[3] = { 0x00FF0000, 0x0000FF00, 0x000000FF };
    std::memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
}

CDIBFormat::operator BITMAPINFOHEADER() const
{
    BITMAPINFOHEADER header;
    FillBitmapInfoHeader(header);
    return header;
}

bool CDIBFormat::CopyReadOnlyAttributes(const CDIBFormat& other)
{
    // Compared before the assignments below, after which no difference would be left to report.
    bool changed = m_pixelFormat != other.m_pixelFormat || m_width != other.m_width
        || m_height != other.m_height || m_bottomUp != other.m_bottomUp;
    m_pixelFormat = other.m_pixelFormat;
    m_width = other.m_width;
    m_height = other.m_height;
    m_bottomUp = other.m_bottomUp;
    return changed;
}

} // namespace QuarnAV
