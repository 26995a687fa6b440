/*
 * Draws one text column in white into the canvas's bitmap and narrows the canvas's logical
 * rectangle to what the transformed text box covers.
 */
#include "effects/sources/TextSourceOp.h"

#include "effects/draw/GDIContext.h"
#include "effects/text/TextRenderer.h"

#include <Q2DLtTranslate.h>

namespace QuarnAV::Sources {

CmdResult CTextSourceOp::Render(SourceCanvas& canvas)
{
    CRect shown = m_bbox;
    m_transform.ApplyToMaxRect(shown);
    canvas.logicalRect.IntersectRect(canvas.logicalRect, shown);
    Q2DLtPlanar world(m_transform);
    // Takes frame pixels to the bitmap's own: with bitmapRect starting at (100, 40), frame pixel
    // (100, 40) lands on (0, 0).
    world += Q2DLtTranslate(-canvas.bitmapRect.left, -canvas.bitmapRect.top);
    const Story::CColumn* column = m_column ? m_column->GetColumn() : nullptr;
    if (column && !canvas.logicalRect.IsRectEmpty() && !m_bbox.IsRectEmpty()) {
        CGDIContext context(canvas.allocator);
        context.SetDevice(canvas.bitmap.Get());
        context.PushWorldTransform(world);
        context.PushDrawQuality(QuarnGDI::DrawQuality_High);
        context.PushCurveAccuracy(0.25);
        {
            CTextRenderer renderer(context, true, RGB(255, 255, 255));
            renderer.RenderColumn(*column);
        }
        // Popped in the reverse order of the pushes, after the renderer that draws through the
        // context has gone out of scope.
        context.PopCurveAccuracy();
        context.PopDrawQuality();
        context.PopWorldTransform();
    }
    if (canvas.logicalRect.IsRectEmpty())
        canvas.logicalRect.SetRectEmpty();
    canvas.bitmap->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    return CmdResult_Done;
}

} // namespace QuarnAV::Sources
