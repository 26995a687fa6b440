/*
 * A grid cell that paints one colour and supplies its text, working from its own clone so that it
 * does not depend on the source colour's lifetime.
 */
#include <QuarnUiGdi/ColourGridCell.h>

#include <QuarnGDI/colour/Colour.h>

namespace QuarnUiGdi {

CColourGridCell::CColourGridCell(const QuarnGDI::CColour& colour) : m_pColour(colour.Clone()) {}

CColourGridCell::~CColourGridCell() = default;

void CColourGridCell::DrawSwatch(CDC& dc, const CRect& rect) const
{
    dc.FillSolidRect(rect, m_pColour->GetRGB());
}

CString CColourGridCell::GetText() const
{
    const CString name = m_pColour->GetDisplayName();
    if (!name.IsEmpty())
        return name;
    // Without a display name the values serve as text, such as "RGB(255, 128, 0)".
    const COLORREF c = m_pColour->GetRGB();
    CString text;
    text.Format(L"RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

} // namespace QuarnUiGdi
