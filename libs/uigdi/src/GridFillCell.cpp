/*
 * Draws grid cells that show a fill. The plain cell paints its own copy of the fill, the none cell
 * a fixed mark, and the transparency cell paints black with its fill passed as a second one to
 * PaintFill.
 */
#include <QuarnUiGdi/GridFillCell.h>

#include <QuarnUiGdi/FillPainting.h>

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>

namespace QuarnUiGdi {

// The fill is cloned, so the caller's may change or go away afterwards.
CGridFillCell::CGridFillCell(const QuarnGDI::CFill& fill, LPCTSTR tooltip) : m_pFill(fill.Clone())
{
    SetToolTip(tooltip);
}

CGridFillCell::~CGridFillCell() = default;

void CGridFillCell::DrawSwatch(CDC& dc, const CRect& rect) const
{
    // The cast to CFillSolid here and in GetText relies on this test.
    if (m_pFill->IsSolid()) {
        dc.FillSolidRect(rect, static_cast<const QuarnGDI::CFillSolid&>(*m_pFill).GetRGB());
        return;
    }
    PaintFill(dc.GetSafeHdc(), rect, m_pFill.get());
}

CString CGridFillCell::GetText() const
{
    // A tooltip wins over the colour's name, and a fill that is not solid has no other text, so
    // its result may be empty.
    if (!GetToolTip().IsEmpty() || !m_pFill->IsSolid())
        return GetToolTip();
    // A colour without a tooltip is listed by its name, else by its value.
    const QuarnGDI::CColour* pColour = static_cast<const QuarnGDI::CFillSolid&>(*m_pFill).GetColour();
    if (pColour != nullptr && !pColour->GetDisplayName().IsEmpty())
        return pColour->GetDisplayName();
    const COLORREF c = static_cast<const QuarnGDI::CFillSolid&>(*m_pFill).GetRGB();
    CString text;
    text.Format(L"RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

void CGridFillCellNone::DrawSwatch(CDC& dc, const CRect& rect) const
{
    PaintNoneSwatch(dc, rect);
}

void CGridTransCell::DrawSwatch(CDC& dc, const CRect& rect) const
{
    const QuarnGDI::CFillSolid black(RGB(0, 0, 0));
    PaintFill(dc.GetSafeHdc(), rect, &black, GetFill(), true);
}

} // namespace QuarnUiGdi
