/*
 * Adds transparency cells to a fill swatch, each made from a fill and its tooltip.
 */
#include <QuarnUiGdi/TransSwatch.h>

#include <QuarnUiGdi/GridFillCell.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CTransSwatch, CFillSwatch)

int CTransSwatch::AddTransparency(const QuarnGDI::CFill& transparency, LPCTSTR tooltip)
{
    return AddCell(new CGridTransCell(transparency, tooltip));
}

} // namespace QuarnUiGdi
