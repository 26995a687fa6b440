// What the imposition needs of a printer: the paper and the part of it the
// printer can mark, in document units, and whether it prints in black only.
#pragma once

#include <afxwin.h>

namespace QuarnUiGdi {

struct CPrinterPaper
{
    // Paper size in document units.
    CSize paper;
    // The printable area on the paper (document units, paper origin).
    CRect printable;
    bool monochrome { false };

    // From a printer DC (or an information DC of one); an empty paper when
    // the DC gives no physical size.
    static CPrinterPaper FromDC(HDC hdc, int unitsPerInch = 72000);
};

} // namespace QuarnUiGdi
