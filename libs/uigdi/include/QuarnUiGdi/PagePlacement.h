// One document page placed on a printer sheet.
#pragma once

#include <afxwin.h>

namespace QuarnUiGdi {

struct CPagePlacement
{
    int pageId { -1 };
    int spreadId { -1 };
    // The page on its spread (document units of the spread).
    CRect pageRect;
    // Where the page lies on the sheet (document units from the paper's origin).
    CRect sheetRect;
};

} // namespace QuarnUiGdi
