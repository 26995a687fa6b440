// The device-independent bitmap made from device-dependent bitmaps: taken
// from a bitmap handle, or recorded by drawing into a bitmap of its own.
#include "model/pictures/DIBitmap.h"

#include "model/draw/BitmapWrite.h"
#include "model/draw/DrawUtils.h"
#include "model/stdobj/StdObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Turns device-dependent bitmaps into a packed DIB that is handed to LoadFromPacked. BeginDraw
// gives out a DC on a white bitmap kept in m_drawing; the caller draws and passes the DC to
// EndDraw, which runs that bitmap through SetFromBitmap and drops it. GetStgMedium gives the
// finished block away through DetachHandle.
CDIBitmap::~CDIBitmap()
{
    // Still set when a BeginDraw had no EndDraw after it.
    delete m_drawing;
    Free();
}

bool CDIBitmap::SetFromBitmap(HBITMAP bitmap, int bitCount, HPALETTE palette, int unitsPerInch)
{
    BITMAP shape {};
    if (!bitmap || ::GetObjectW(bitmap, sizeof shape, &shape) == 0 || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return false;
    const int own = shape.bmPlanes * shape.bmBitsPixel;
    // A request for more bits than the bitmap has falls back to its own depth; a depth that is no
    // DIB format becomes 32.
    int bits = bitCount != 0 && bitCount <= own ? bitCount : own;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        bits = 32;
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, so 8 DWORDs or 32 bytes.
    const ULONGLONG rowSize = ((ULONGLONG(shape.bmWidth) * bits + 31) / 32) * 4;
    // For 8 bits, 256 entries of 4 bytes; biClrUsed ends as 0, which means this full table.
    const ULONGLONG colours = bits <= 8 ? (1ull << bits) : 0;
    const ULONGLONG size = 40 + 4 * colours + rowSize * ULONGLONG(shape.bmHeight);
    if (size > 0x10000000)
        return false;
    std::vector<BYTE> dib(static_cast<size_t>(size));
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = shape.bmWidth;
    info->bmiHeader.biHeight = shape.bmHeight;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bits);
    info->bmiHeader.biCompression = BI_RGB;
    if (unitsPerInch > 0) {
        // 96 per inch gives 3780 per metre, which UpdateBounds turns back into 96.
        const LONG perMetre = ::MulDiv(unitsPerInch, 10000, 254);
        info->bmiHeader.biXPelsPerMeter = perMetre;
        info->bmiHeader.biYPelsPerMeter = perMetre;
    }
    HDC screen = ::GetDC(nullptr);
    HPALETTE used = palette;
    if (!used)
        if (CPalette* standard = StdObj::GetStandardPalette())
            used = static_cast<HPALETTE>(standard->GetSafeHandle());
    // GetDIBits reads palette colours through the DC's palette, so it must be selected before the
    // call.
    HPALETTE old = used ? ::SelectPalette(screen, used, FALSE) : nullptr;
    if (used)
        ::RealizePalette(screen);
    const int lines = ::GetDIBits(screen, bitmap, 0, UINT(shape.bmHeight), dib.data() + 40 + 4 * colours, info,
                                  DIB_RGB_COLORS);
    if (old)
        ::SelectPalette(screen, old, FALSE);
    ::ReleaseDC(nullptr, screen);
    // GetDIBits may have filled in the header it was given: keep the one made.
    info->bmiHeader.biClrUsed = 0;
    info->bmiHeader.biSizeImage = 0;
    if (lines != shape.bmHeight)
        return false;
    return LoadFromPacked(dib.data(), dib.size());
}

HDC CDIBitmap::BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR, LPCTSTR)
{
    delete m_drawing;
    m_drawing = new CBitmapWrite;
    m_unitsPerInch = unitsPerInch;
    m_bounds.SetRect(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    CDC* dc = m_targetBitCount == 1 ? m_drawing->CreateMonoDC(m_bounds.Width(), m_bounds.Height())
                                    : m_drawing->CreateMemDC(m_bounds.Width(), m_bounds.Height());
    if (!dc) {
        delete m_drawing;
        m_drawing = nullptr;
        return nullptr;
    }
    dc->PatBlt(0, 0, std::max(1, m_bounds.Width()), std::max(1, m_bounds.Height()), WHITENESS);
    // Detached so that deleting the wrapper leaves the DC alive for the caller until EndDraw.
    HDC hdc = dc->Detach();
    delete dc;
    return hdc;
}

bool CDIBitmap::EndDraw(HDC dc)
{
    if (!m_drawing)
        return false;
    // GetDIBits needs a bitmap that is not selected into a DC, so the DC goes first.
    if (dc)
        ::DeleteDC(dc);
    const int units = m_unitsPerInch;
    const bool made = SetFromBitmap(static_cast<HBITMAP>(m_drawing->GetSafeHandle()), m_targetBitCount, nullptr, units);
    delete m_drawing;
    m_drawing = nullptr;
    return made;
}

void CDIBitmap::GetStgMedium(STGMEDIUM& medium, const FORMATETC*)
{
    medium = STGMEDIUM {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = static_cast<HGLOBAL>(DetachHandle());
    if (!medium.hGlobal)
        medium.tymed = TYMED_NULL;
}
