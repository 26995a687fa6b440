#include "effects/areas/FrameOp.h"

#include <Raster/TextureBase.h>

namespace QuarnAV::Effects {

CmdResult CFrameOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    const CPoint origin = job->extent.TopLeft();
    const CRect r1 = (m_outerRect & job->requiredRect) - origin;
    CRect r2 = (m_innerRect & (m_outerRect & job->requiredRect)) - origin;
    // An inner rectangle that misses the area leaves the whole of it border.
    if (r2.IsRectEmpty())
        r2 = CRect(r1.left, r1.top, r1.left, r1.top);
    const CRect bands[4] = {
        CRect(r1.left, r1.top, r1.right, r2.top),
        CRect(r1.left, r2.top, r2.left, r2.bottom),
        CRect(r2.right, r2.top, r1.right, r2.bottom),
        CRect(r1.left, r2.bottom, r1.right, r1.bottom),
    };
    CBitmap* work = job->bitmap;
    if (!work || !work->GetBits())
        return CmdResult_Nothing;
    const float colour[4] = { float(m_colour & 0xFF) / 255.0f, float((m_colour >> 8) & 0xFF) / 255.0f,
                              float((m_colour >> 16) & 0xFF) / 255.0f, float(m_colour >> 24) / 255.0f };
    const auto texturer = Texture::CTextureBase::CreateTexturer(colour);
    if (!texturer)
        return CmdResult_Done;
    for (const CRect& band : bands) {
        if (band.IsRectEmpty())
            continue;
        const double x[4] = { double(band.left), double(band.left), double(band.right), double(band.right) };
        const double y[4] = { double(band.top), double(band.bottom), double(band.bottom), double(band.top) };
        texturer->FillPolygon(*work, x, y, 4);
    }
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
