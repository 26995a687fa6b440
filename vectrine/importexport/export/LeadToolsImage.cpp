/*
 * Shows a bitmap preview by sampling it into a client-sized pixel buffer, blending it over a
 * checkerboard and sending the buffer to the screen in one call. The first Draw fills m_argb from
 * the bitmap and later ones reuse it, so whatever replaces the bitmap must clear that cache, as
 * LoadFile does.
 */
#include "importexport/export/LeadToolsImage.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <vngdi.h>

CLeadToolsImage::CLeadToolsImage(QuarnGDI::CLtBitmap* bitmap) : m_bitmap(bitmap) {}

CLeadToolsImage::~CLeadToolsImage() = default;

CRect CLeadToolsImage::GetBounds() const
{
    return m_bitmap ? CRect(0, 0, m_bitmap->Width(), m_bitmap->Height()) : CRect(0, 0, 0, 0);
}

// The clone gets its own copy of the bitmap, while the pixel cache is left for its first Draw to
// fill.
CPreviewImage* CLeadToolsImage::Clone() const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> copy;
    if (m_bitmap)
        copy = new QuarnGDI::CLtBitmap(*m_bitmap);
    auto* pClone = new CLeadToolsImage(copy.Get());
    pClone->SetFileSize(GetFileSize());
    return pClone;
}

void CLeadToolsImage::LoadFile(LPCTSTR path)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> loaded;
    loaded = new QuarnGDI::CLtBitmap;
    // Loading goes into a new bitmap, so a failure leaves the present picture and its cache
    // untouched.
    if (!loaded->Load(path))
        return;
    m_bitmap = loaded;
    m_argb.clear();
}

void CLeadToolsImage::Draw(CDC& dc, const CRect& visible, const CRect& client) const
{
    const int width = client.Width();
    const int height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    const DWORD face = ::GetSysColor(COLOR_BTNFACE);
    // GetSysColor keeps red in the low byte and the buffer keeps blue there, so 0x00F0E1D2 becomes
    // 0xFFD2E1F0.
    const DWORD background = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), background);
    const LONG pictureWidth = m_bitmap ? m_bitmap->Width() : 0;
    const LONG pictureHeight = m_bitmap ? m_bitmap->Height() : 0;
    if (pictureWidth > 0 && pictureHeight > 0 && !visible.IsRectEmpty()) {
        if (m_argb.empty())
            m_bitmap->GetARGB(m_argb);
        const double sx = double(visible.Width()) / width;
        const double sy = double(visible.Height()) / height;
        for (int y = 0; y < height; ++y) {
            // Samples at the pixel's middle: with sy = 2, row 0 reads picture row 1. Rows outside
            // the picture keep the background.
            const int py = visible.top + static_cast<int>((y + 0.5) * sy);
            if (py < 0 || py >= pictureHeight)
                continue;
            const DWORD* row = m_argb.data() + static_cast<size_t>(py) * static_cast<size_t>(pictureWidth);
            for (int x = 0; x < width; ++x) {
                const int px = visible.left + static_cast<int>((x + 0.5) * sx);
                if (px < 0 || px >= pictureWidth)
                    continue;
                // Transparent parts show the board through them.
                const DWORD source = row[px];
                const DWORD board = Checker(x, y);
                const DWORD alpha = source >> 24;
                DWORD blended = 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const DWORD s = (source >> shift) & 0xFF;
                    const DWORD d = (board >> shift) & 0xFF;
                    // Alpha 255 gives the source and 0 the board; 200 at alpha 128 over 255 gives
                    // 227.
                    blended |= ((s * alpha + d * (255 - alpha)) / 255) << shift;
                }
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = blended;
            }
        }
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height means the first row in memory is the top one, matching the loop above.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc.GetSafeHdc(), client.left, client.top, static_cast<DWORD>(width),
                        static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height), pixels.data(), &info,
                        DIB_RGB_COLORS);
}
