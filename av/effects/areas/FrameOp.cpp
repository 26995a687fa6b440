/*
 * Paints a solid border between an outer and an inner rectangle straight into the job's bitmap.
 * The border is cut into four bands that do not overlap, given in bitmap coordinates. A texturer
 * paints one sample pixel, and its bytes are then copied over the bands, so the fill matches the
 * bitmap's own pixel format.
 */
#include "effects/areas/FrameOp.h"

#include <Raster/TextureBase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace QuarnAV::Effects {

CmdResult CFrameOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    const CPoint origin = job->extent.TopLeft();
    // Subtracting the extent's corner turns frame coordinates into positions in the bitmap, whose
    // pixel (0, 0) lies at that corner.
    const CRect r1 = (m_outerRect & job->requiredRect) - origin;
    CRect r2 = (m_innerRect & (m_outerRect & job->requiredRect)) - origin;
    // An inner rectangle that misses the area leaves the whole of it border.
    if (r2.IsRectEmpty())
        r2 = CRect(r1.left, r1.top, r1.left, r1.top);
    // Top and bottom bands take the full width, left and right only the height between them. An
    // outer 100 by 80 with an inner 80 by 60 at (10, 10) gives 1000 + 600 + 600 + 1000 = 3200
    // pixels, which is 8000 - 4800. For an empty inner rectangle the first three bands are empty
    // and the last covers everything.
    const CRect bands[4] = {
        CRect(r1.left, r1.top, r1.right, r2.top),
        CRect(r1.left, r2.top, r2.left, r2.bottom),
        CRect(r2.right, r2.top, r1.right, r2.bottom),
        CRect(r1.left, r2.bottom, r1.right, r1.bottom),
    };
    CBitmap* work = job->bitmap;
    if (!work || !work->GetBits())
        return CmdResult_Nothing;
    // The colour's lowest byte goes first and its highest last, each scaled from 0 to 255 down to
    // 0 to 1.
    const float colour[4] = { float(m_colour & 0xFF) / 255.0f, float((m_colour >> 8) & 0xFF) / 255.0f,
                              float((m_colour >> 16) & 0xFF) / 255.0f, float(m_colour >> 24) / 255.0f };
    const auto texturer = Texture::CTextureBase::CreateTexturer(colour);
    if (!texturer)
        return CmdResult_Done;
    // The bytes the texturer paints, taken from one pixel of the work bitmap's
    // depth; the bands are then filled row by row with them.
    const LONG n = work->GetBytesPerPixel();
    Kernel::CPtr<CBitmap> sample(work->Fresh(CSize(1, 1), true));
    const double unitX[4] = { 0, 0, 1, 1 };
    const double unitY[4] = { 0, 1, 1, 0 };
    if (!sample || !sample->GetBits() || !texturer->FillPolygon(*sample, unitX, unitY, 4))
        return CmdResult_Done;
    // Holds four bytes, so the bitmap may have at most four per pixel; the zeros fill the unused
    // ones at smaller depths.
    BYTE pixel[4] = {};
    std::copy_n(sample->GetBits(CPoint(0, 0)), n, pixel);
    uint32_t word = 0;
    std::memcpy(&word, pixel, 4);
    CRect paintable(0, 0, work->Width(), work->Height());
    // An empty clip rectangle means no clipping, not that nothing may be painted.
    if (!work->GetClipRect().IsRectEmpty())
        paintable &= work->GetClipRect();
    for (const CRect& band : bands) {
        const CRect area = band & paintable;
        if (area.IsRectEmpty())
            continue;
        for (LONG y = area.top; y < area.bottom; ++y) {
            // The address is asked for afresh on every row, so nothing is assumed about the
            // spacing of rows. The area already lies inside the bitmap, which keeps the writes
            // within the row.
            BYTE* row = work->GetBits(CPoint(area.left, y));
            if (n == 4) {
                for (LONG x = 0; x < area.Width(); ++x)
                    std::memcpy(row + 4 * x, &word, 4);
            } else if (n == 1) {
                std::memset(row, pixel[0], size_t(area.Width()));
            } else {
                for (LONG x = 0; x < area.Width(); ++x)
                    std::copy_n(pixel, n, row + n * x);
            }
        }
    }
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
