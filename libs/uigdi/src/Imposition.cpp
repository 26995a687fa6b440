/*
 * Lays document pages out on sheets for printing, one page to a sheet. The constructor settles the
 * sheet, its printable area and the scale; Impose or ImposePage then adds the sheets, and the
 * getters read them back by sheet index.
 */
#include "QuarnUiGdi/Imposition.h"

#include "QuarnUiGdi/DocModel.h"
#include "QuarnUiGdi/DocPrintInfo.h"

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

CImposition::CImposition(const CDocModel& model, const CDocPrintInfo& info, const CPrinterPaper* printer)
    : m_model(model), m_separations(info.GetSeparations()), m_bestFit(info.GetBestFit()), m_scale(info.GetScale())
{
    // A printer without a usable paper size counts as none, and the document's own sheet size is
    // used.
    if (printer && printer->paper.cx > 0 && printer->paper.cy > 0) {
        m_sheet = printer->paper;
        m_printable = printer->printable;
    } else {
        m_sheet = model.GetDocSheetSize();
    }
    if (m_printable.IsRectEmpty())
        m_printable.SetRect(0, 0, m_sheet.cx, m_sheet.cy);
}

// Takes a page number counted from 1, with lower values starting at the first page. Sheets are
// added to those already there, so a second call adds the pages again.
void CImposition::Impose(int firstPageNumber)
{
    for (int pageId = std::max(firstPageNumber, 1) - 1; pageId < m_model.GetPageCount(); ++pageId)
        ImposePage(pageId);
}

void CImposition::ImposePage(int pageId)
{
    if (!m_model.IsValidPageId(pageId) || m_sheet.cx <= 0 || m_sheet.cy <= 0)
        return;
    m_sheets.push_back({ Place(pageId) });
}

CPagePlacement CImposition::Place(int pageId) const
{
    CPagePlacement placement;
    placement.pageId = pageId;
    placement.spreadId = m_model.GetSpreadIdForPageId(pageId);
    placement.pageRect = m_model.GetPageRect(pageId);
    const double width = placement.pageRect.Width(), height = placement.pageRect.Height();
    double scale = m_scale / 100.0;
    // The smaller ratio lets the whole page fit: a 200 by 100 page on a 100 by 100 area is scaled
    // by 0.5. A page without width or height keeps the set scale, which avoids dividing by zero.
    if (m_bestFit && width > 0 && height > 0)
        scale = std::min(m_printable.Width() / width, m_printable.Height() / height);
    const double w = width * scale, h = height * scale;
    // Centred on the printable area: what the printer cannot mark is lost
    // evenly on both sides.
    const double left = m_printable.left + (m_printable.Width() - w) / 2;
    const double top = m_printable.top + (m_printable.Height() - h) / 2;
    placement.sheetRect.SetRect(static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
                                static_cast<LONG>(std::lround(left + w)), static_cast<LONG>(std::lround(top + h)));
    return placement;
}

std::vector<CPagePlacement> CImposition::GetPagePlacements(int sheet) const
{
    if (sheet < 0 || sheet >= GetSheetCount())
        return {};
    return m_sheets[static_cast<size_t>(sheet)];
}

void CImposition::GetSheetPageNumbers(int sheet, int& first, int& last) const
{
    // Page numbers start at 1, so 0 stands for no page, both in the loop below and in the result
    // for a sheet out of range.
    first = last = 0;
    if (sheet < 0 || sheet >= GetSheetCount())
        return;
    for (const CPagePlacement& placement : m_sheets[static_cast<size_t>(sheet)]) {
        const int number = placement.pageId + 1;
        first = first == 0 ? number : std::min(first, number);
        last = std::max(last, number);
    }
}

std::vector<CSeparationDrawMode> CImposition::GetSeparationRange(int) const
{
    // The sheet makes no difference: with separations it gets the process plates, else one default
    // pass.
    if (m_separations)
        return CSeparationDrawMode::ProcessPlates();
    return { CSeparationDrawMode() };
}

} // namespace QuarnUiGdi
