/*
 * Draws a shape into the canvas bitmap through a drawing context. The canvas's logical rectangle
 * is first narrowed to what the transformed shape rectangle covers, and if that leaves nothing,
 * nothing is drawn. The outline is then built at an enlarged scale and the world transform brings
 * it back to pixels.
 */
#include "effects/sources/QuickShapeSourceOp.h"

#include "effects/draw/Brush.h"
#include "effects/draw/GDIContext.h"

#include <QuarnGDI/fills/Fill.h>

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyCurve.h>
#include <Q2DQuickShape.h>

namespace QuarnAV::Sources {

namespace {

// The outline is made at this many times the pixel resolution, so its nodes
// keep a hundredth of a pixel although the rectangle is in whole pixels.
constexpr int kOutlineUp = 100;

} // namespace

CmdResult CQuickShapeSourceOp::Render(SourceCanvas& canvas)
{
    CRect shown = m_shapeRect;
    m_transform.ApplyToMaxRect(shown);
    canvas.logicalRect.IntersectRect(canvas.logicalRect, shown);
    if (canvas.logicalRect.IsRectEmpty()) {
        canvas.logicalRect.SetRectEmpty();
        return CmdResult_Done;
    }
    CGDIContext context(canvas.allocator);
    context.SetDevice(canvas.bitmap.Get());
    Q2DLtPlanar world(Q2DLtScale(1.0 / kOutlineUp, 1.0 / kOutlineUp));
    // Order matters: reduce, transform, then shift to the bitmap's corner. With an identity
    // transform, outline x 15000 is pixel 150, or 50 in a bitmap whose left is 100.
    world += m_transform;
    world += Q2DLtTranslate(-canvas.bitmapRect.left, -canvas.bitmapRect.top);
    context.PushWorldTransform(world);
    context.PushDrawQuality(QuarnGDI::DrawQuality_High);
    context.PushCurveAccuracy(0.25);
    if (m_shape && m_fill && m_trans) {
        const CRect up(m_shapeRect.left * kOutlineUp, m_shapeRect.top * kOutlineUp, m_shapeRect.right * kOutlineUp,
                       m_shapeRect.bottom * kOutlineUp);
        CBrush brush(*m_fill, *m_trans);
        // The brush is fitted to the same enlarged rectangle as the outline, so fill and shape
        // stay aligned.
        brush.Transform(QuarnGDI::CFill::GetDefaultControlRect(), up);
        context.PushBrush(&brush);
        Q2DPolyCurve outline;
        m_shape->GetOutline(up, outline);
        context.PolyCurve(outline);
        context.PopBrush();
    }
    context.PopCurveAccuracy();
    context.PopDrawQuality();
    context.PopWorldTransform();
    canvas.bitmap->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    return CmdResult_Done;
}

} // namespace QuarnAV::Sources
