// PdfPrinter: the virtual printer of a PDF publication. Its sheet is the
// paper grown by the bleed on every side and, with page marks, by room for
// the marks; all of the sheet prints.
#pragma once

#include <afxwin.h>

#include <QuarnUiGdi/PrinterPaper.h>

class PdfPrinter
{
public:
    // Sizes in document units (72000 an inch).
    PdfPrinter(const CSize& paper, int bleed, bool pageMarks);

    CSize GetSheetSize() const { return m_sheet; }
    // The page rectangle: the whole sheet.
    CRect GetPageRect() const { return CRect(0, 0, m_sheet.cx, m_sheet.cy); }
    // Nothing of the sheet is lost to the printer.
    CRect GetPrintableOffset() const { return CRect(0, 0, 0, 0); }
    // The paper the imposition lays the pages on.
    QuarnUiGdi::CPrinterPaper GetPaper() const;

private:
    CSize m_sheet;
};
