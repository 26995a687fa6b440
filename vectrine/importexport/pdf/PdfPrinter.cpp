#include "importexport/pdf/PdfPrinter.h"

#include <QuarnUiGdi/PageMarksHelper.h>

PdfPrinter::PdfPrinter(const CSize& paper, int bleed, bool pageMarks) : m_sheet(paper)
{
    const int grow = std::max(bleed, 0);
    m_sheet.cx += 2 * grow;
    m_sheet.cy += 2 * grow;
    if (pageMarks) {
        // The marks stand off the page by their gap and run their length.
        const int marks = QuarnUiGdi::CPageMarksHelper::kMarkGap + QuarnUiGdi::CPageMarksHelper::kMarkLength;
        m_sheet.cx += 2 * marks;
        m_sheet.cy += 2 * marks;
    }
}

QuarnUiGdi::CPrinterPaper PdfPrinter::GetPaper() const
{
    QuarnUiGdi::CPrinterPaper paper;
    paper.paper = m_sheet;
    paper.printable = GetPageRect();
    return paper;
}
