/*
 * Draws the print marks that stand outside each placed page of a sheet: crop strokes in one render
 * mode, registration crosses in another. Draw walks the placements of the sheet and gathers the
 * strokes as pairs of points in one list, and DrawLines then strokes that list in one pass with a
 * single solid pen. Whether marks are wanted is read from the print info at construction. In other
 * render modes the list stays empty and nothing is drawn.
 */
#include "QuarnUiGdi/PageMarksHelper.h"

#include "QuarnUiGdi/DocPrintInfo.h"
#include "QuarnUiGdi/Imposition.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <wingdi.h>

#include <cmath>

namespace QuarnUiGdi {

namespace {

// Marks print on every plate: black in the composite, full ink on each plate.
constexpr COLORREF kRegistration = RGB(0, 0, 0);

// Takes the points two at a time as the start and end of a stroke; a last point without a partner
// is not drawn.
void DrawLines(QuarnGDI::CRenderContextStack& stack, const std::vector<CPoint>& ends)
{
    if (ends.empty())
        return;
    // A hairline of one device pixel, at least a quarter point.
    const Q2DLtGeneral toDevice = stack.GetDeviceTransform();
    // The length of the transformed x axis gives pixels per unit even under a rotation. At 0.001
    // the pen is 1000 units wide; at 0.01 a pixel would be 100 units, so the floor of 250 applies.
    const double scale = std::hypot(toDevice.GetM11(), toDevice.GetM21());
    const double width = std::max(scale > 0 ? 1.0 / scale : 1.0, 250.0);
    QuarnGDI::CFillSolid fill(kRegistration);
    QuarnGDI::CLineStyleSolid style(width);
    stack.PushPen(&fill, nullptr, &style);
    stack.PushBrush(nullptr, nullptr);
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
        stack.DrawLine(ends[i], ends[i + 1]);
    // Popped in the reverse order of the pushes, which gives the caller its own pen and brush
    // back.
    stack.PopBrush();
    stack.PopPen();
}

} // namespace

CPageMarksHelper::CPageMarksHelper(const CDocPrintInfo& info) : m_marks(info.GetPrintMarks()) {}

void CPageMarksHelper::Draw(QuarnGDI::CRenderContextStack& stack, const CImposition& imposition, int sheet,
                            int renderMode) const
{
    if (!m_marks)
        return;
    std::vector<CPoint> ends;
    const int gap = kMarkGap, len = kMarkLength;
    for (const CPagePlacement& placement : imposition.GetPagePlacements(sheet)) {
        const CRect& r = placement.sheetRect;
        if (renderMode == ModeCropMarks) {
            for (const LONG x : { r.left, r.right }) {
                // With a gap of 10 and a length of 20, a top edge at 100 gets strokes from 70 to
                // 90, clear of the page.
                ends.insert(ends.end(), { CPoint(x, r.top - gap - len), CPoint(x, r.top - gap) });
                ends.insert(ends.end(), { CPoint(x, r.bottom + gap), CPoint(x, r.bottom + gap + len) });
            }
            for (const LONG y : { r.top, r.bottom }) {
                ends.insert(ends.end(), { CPoint(r.left - gap - len, y), CPoint(r.left - gap, y) });
                ends.insert(ends.end(), { CPoint(r.right + gap, y), CPoint(r.right + gap + len, y) });
            }
        } else if (renderMode == ModeRegistration) {
            // A cross with a square around it at the middle of each side.
            const CPoint centre = r.CenterPoint();
            const int half = len / 2, box = len / 4;
            // Each centre lies half a length beyond the gap, so with an even length the cross
            // fills the same band as a crop mark.
            const CPoint middles[] = { CPoint(centre.x, r.top - gap - half), CPoint(centre.x, r.bottom + gap + half),
                                       CPoint(r.left - gap - half, centre.y), CPoint(r.right + gap + half, centre.y) };
            for (const CPoint& m : middles) {
                ends.insert(ends.end(), { CPoint(m.x - half, m.y), CPoint(m.x + half, m.y) });
                ends.insert(ends.end(), { CPoint(m.x, m.y - half), CPoint(m.x, m.y + half) });
                ends.insert(ends.end(), { CPoint(m.x - box, m.y - box), CPoint(m.x + box, m.y - box) });
                ends.insert(ends.end(), { CPoint(m.x + box, m.y - box), CPoint(m.x + box, m.y + box) });
                ends.insert(ends.end(), { CPoint(m.x + box, m.y + box), CPoint(m.x - box, m.y + box) });
                ends.insert(ends.end(), { CPoint(m.x - box, m.y + box), CPoint(m.x - box, m.y - box) });
            }
        }
    }
    DrawLines(stack, ends);
}

} // namespace QuarnUiGdi
