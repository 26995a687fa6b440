// The dimension-line boxes of the context toolbar: "Align:" (text position),
// "Units:" (the units a router measures in) and "Precision:" (decimal
// places). The dimension tool and the line command target both keep them:
// these fill a box, show a style in it and read the style a choice makes.
#pragma once

#include <afxwin.h>

class CDimensionRouter;
class CDsBase;

namespace DimensionStyleBoxes {

// The box of the main window's toolbars with the command id, or null.
CComboBox* Find(UINT id);
// Fills an empty box; the units box from the router's units (nothing without one).
void Fill(UINT id, CComboBox& box, const CDimensionRouter* pRouter);
// Selects the entry that shows the style (none when no entry does).
void Show(UINT id, CComboBox& box, const CDsBase& style);
// The style part the chosen entry sets, and its mask; false while none is chosen.
bool Read(UINT id, CComboBox& box, CDsBase& style, int& mask);

} // namespace DimensionStyleBoxes
