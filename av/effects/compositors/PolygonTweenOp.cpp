/*
 * Turns the transformed polygons into a coverage mask and blends B through it. The work is first
 * narrowed to the box the shape can touch; an empty polygon set, or a box outside the request,
 * returns Done with A untouched. m_featherRadius sizes the mask while m_feather drives the blur,
 * so the two must change together, through SetFeather.
 */
#include "effects/compositors/PolygonTweenOp.h"

#include "effects/compositors/MaskWipe.h"
#include "engine/module/ProcessLocks.h"

#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <Q2DLtTranslate.h>
#include <Raster/Convolver.h>

#include <afxmt.h>

namespace QuarnAV::Compositors {

void CPolygonTweenOp::SetFeather(double feather)
{
    m_feather = feather;
    m_featherRadius = Raster::CConvolver::GetGaussianRadius(feather);
}

CmdResult CPolygonTweenOp::ComposeInPlace(COMPOSITORINPLACESTRUCT* job)
{
    if (job->bitmap->GetBitsPerPixel() != 32 || (job->bitmapB && job->bitmapB->GetBitsPerPixel() != 32))
        return CmdResult_Nothing;
    const CRect& rq = job->requiredRect;
    CRect maskRect(0, 0, 0, 0);
    if (!m_polygons.IsEmpty()) {
        CRect shape = m_polygons.GetBBox();
        // The box's edges are inclusive: one more pixel each way holds every covered one.
        shape.InflateRect(0, 0, 1, 1);
        m_transform.ApplyToMaxRect(shape);
        shape.InflateRect(1, 1);
        // Clipped before growing, so the mask also holds what the blur reads and spreads: request
        // 0 to 100, shape 40 to 200 and radius 6 give a mask from 34 to 106 and an area from 34 to
        // 100, project permitting.
        maskRect = rq & shape;
        if (!maskRect.IsRectEmpty())
            maskRect.InflateRect(m_featherRadius, m_featherRadius);
        maskRect &= m_projectRect;
    }
    const CRect area = maskRect & rq;
    if (area.IsRectEmpty())
        return CmdResult_Done;
    Kernel::CPtr<CBitmap> mask = MakeWipeMask(job->allocator, maskRect);
    if (!mask)
        return CmdResult_Nothing;
    Q2DLtGeneral toMask = m_transform;
    toMask += Q2DLtTranslate(-maskRect.left, -maskRect.top);
    {
        // The fill mode is the rasteriser's shared state; titles fill under the same lock.
        CSingleLock lock(&g_csGDI, TRUE);
        // The old mode goes back before the lock is released, or later fills would inherit
        // winding.
        const QuarnGDI::TagPolyFillMode previous = QuarnGDI::SetPolygonFillMode(QuarnGDI::PolyFill_Winding);
        QuarnGDI::IPolyPolygon(mask, m_polygons, toMask, QuarnGDI::DrawQuality_High);
        QuarnGDI::SetPolygonFillMode(previous);
    }
    FeatherWipeMask(*mask, maskRect, area, m_feather);
    MixThroughMask(*job, *mask, maskRect, area);
    return CmdResult_Done;
}

} // namespace QuarnAV::Compositors
