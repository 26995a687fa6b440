/*
 * Fills the canvas bitmap from two pixel sources, one for colour and one for opacity, then clears
 * the hole. Rectangles arrive in the canvas's logical coordinates and are moved by the bitmap's
 * corner before they serve as pixel positions.
 */
#include "effects/sources/ColourSourceOp.h"

#include "effects/sources/FillPixelSource.h"
#include "pixels/CompositeRoutines.h"
#include "pixels/FillRoutines.h"

#include <QuarnGDI/fills/Fill.h>

#include <Q2DLtTranslate.h>

namespace QuarnAV::Sources {

CmdResult CColourSourceOp::Render(SourceCanvas& canvas)
{
    CBitmap& bitmap = *canvas.bitmap;
    const CPoint origin = canvas.bitmapRect.TopLeft();
    const CRect area = canvas.logicalRect - origin;
    CRect cut;
    // Limits the hole to the covered area; a hole wholly outside it leaves cut empty.
    cut.IntersectRect(m_cutOut - origin, area);

    if (m_fill && m_trans && !area.IsRectEmpty()) {
        // The fill's default layout stretched over the source rectangle, seen
        // from the covered area's corner.
        // (Q2DLtGeneral(to, from) maps from onto to.)
        Q2DLtGeneral toPixels(m_source, QuarnGDI::CFill::GetDefaultControlRect());
        toPixels += Q2DLtTranslate(-canvas.logicalRect.left, -canvas.logicalRect.top);
        const CBitmapAllocator& allocator = *canvas.allocator;
        const CSize size = area.Size();
        const auto colour = FillPixelSource(m_fill, size, toPixels, allocator);
        const auto alpha = FillPixelSource(m_trans, size, toPixels, allocator);
        Cmd::Video::ColourPlusAlpha(bitmap, colour, alpha);
    }
    // Comes after the fill, which would otherwise paint over the hole; the zero clears alpha as
    // well as colour.
    if (!cut.IsRectEmpty())
        Cmd::Video::FillSolid(bitmap, cut.left, cut.top, cut.Width(), cut.Height(), 0);
    bitmap.SetPixelFormat(Kernel::PixelFormat_32Alpha);
    return CmdResult_Done;
}

} // namespace QuarnAV::Sources
