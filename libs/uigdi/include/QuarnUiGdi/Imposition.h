// The imposition of a document on printer sheets: which pages print on which
// sheet and where, the part of the sheet the printer marks, and the draw
// modes (composite or separation plates) each sheet prints with. Pages go one
// to a sheet, centred, at the print settings' scale or fitted to the
// printable area when best fit is on.
#pragma once

#include "QuarnUiGdi/PagePlacement.h"
#include "QuarnUiGdi/PrinterPaper.h"
#include "QuarnUiGdi/SeparationDrawMode.h"
#include "QuarnUiGdiForward.h"

#include <vector>

namespace QuarnUiGdi {

class CImposition
{
public:
    // Without a printer (null) the sheet is the model's page size and all of
    // it prints.
    CImposition(const CDocModel& model, const CDocPrintInfo& info, const CPrinterPaper* printer);

    // Every page from the given page number (1-based) on.
    void Impose(int firstPageNumber);
    // One page more (zero-based id); ids the model does not have are ignored.
    void ImposePage(int pageId);

    int GetSheetCount() const { return static_cast<int>(m_sheets.size()); }
    CSize GetSheetSize() const { return m_sheet; }
    // The printable area on every sheet (document units).
    CRect GetPrinterArea() const { return m_printable; }
    // The page placements of a sheet (none for a sheet index out of range).
    std::vector<CPagePlacement> GetPagePlacements(int sheet) const;
    // The lowest and highest page number (1-based) on the sheet; 0 and 0
    // for a sheet index out of range.
    void GetSheetPageNumbers(int sheet, int& first, int& last) const;
    // The draw modes the sheet prints with: the four process plates when
    // separations are on, else the single none mode.
    std::vector<CSeparationDrawMode> GetSeparationRange(int sheet) const;

private:
    CPagePlacement Place(int pageId) const;

    const CDocModel& m_model;
    bool m_separations { false };
    bool m_bestFit { false };
    int m_scale { 100 };
    CSize m_sheet;
    CRect m_printable;
    std::vector<std::vector<CPagePlacement>> m_sheets;
};

} // namespace QuarnUiGdi
