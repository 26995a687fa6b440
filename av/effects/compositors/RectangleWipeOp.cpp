/*
 * Paints the rectangles as full coverage into a mask, feathers it and mixes B through it. The list
 * may be empty, which leaves the mask at 0 and A as it was, and rectangles may overlap, since each
 * just writes 255 again.
 */
#include "effects/compositors/RectangleWipeOp.h"

#include "effects/compositors/MaskWipe.h"

#include <Raster/Convolver.h>

#include <algorithm>

namespace QuarnAV::Compositors {

void CRectangleWipeOp::SetFeather(double feather)
{
    m_feather = feather;
    m_featherRadius = Raster::CConvolver::GetGaussianRadius(feather);
}

CmdResult CRectangleWipeOp::ComposeInPlace(COMPOSITORINPLACESTRUCT* job)
{
    if (job->bitmap->GetBitsPerPixel() != 32 || (job->bitmapB && job->bitmapB->GetBitsPerPixel() != 32))
        return CmdResult_Nothing;
    const CRect& rq = job->requiredRect;
    CRect maskRect = rq & m_projectRect;
    // Grown past the request so that shapes just outside it still bleed in: with a request of 0 to
    // 100 and radius 6 inside a wider project, a rectangle starting at 103 marks columns 103 to
    // 105.
    maskRect.InflateRect(m_featherRadius, m_featherRadius);
    maskRect &= m_projectRect;
    const CRect area = maskRect & rq;
    if (area.IsRectEmpty())
        return CmdResult_Done;
    Kernel::CPtr<CBitmap> mask = MakeWipeMask(job->allocator, maskRect);
    if (!mask)
        return CmdResult_Nothing;
    for (const CRect& rect : m_rects) {
        const CRect part = rect & maskRect;
        if (part.IsRectEmpty())
            continue;
        for (LONG y = part.top; y < part.bottom; ++y) {
            BYTE* row = mask->GetBits(CPoint(part.left - maskRect.left, y - maskRect.top));
            std::fill(row, row + part.Width(), BYTE(255));
        }
    }
    FeatherWipeMask(*mask, maskRect, area, m_feather);
    MixThroughMask(*job, *mask, maskRect, area);
    return CmdResult_Done;
}

} // namespace QuarnAV::Compositors
