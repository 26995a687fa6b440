// The controls the text dialogs share: the vertical alignment list (its
// index is the alignment, none chosen for mixed), measures shown and typed
// in the current unit, and plain numbers shown to two decimals at most.
#pragma once

#include <afxwin.h>

namespace TextFlowControls {

void FillVAlignList(CComboBox& list, int vAlign);
// The list's alignment; -1 when none is chosen (mixed and left alone).
int GetVAlign(const CComboBox& list);
// A measure in document units, exchanged as text in the current unit (a unit
// may be typed); text that is no measurement fails the exchange.
void DDX_Measure(CDataExchange* pDX, int id, double& value);
CString FormatNumber(double value);

} // namespace TextFlowControls
