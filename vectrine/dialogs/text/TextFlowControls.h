// The controls the text dialogs share: the vertical alignment list (its
// index is the alignment, none chosen for mixed), measures shown and typed
// in the current unit, and plain numbers shown to two decimals at most.
#pragma once

#include "model/units/Measure.h"

#include <afxwin.h>

#include <initializer_list>

namespace TextFlowControls {

// The lists are talked to by messages: the window a dialog hands out for a
// control is a plain window object.
void FillVAlignList(CWnd& dialog, int id, int vAlign);
// Strings by resource id into a drop-down list, the one at index chosen
// (none when index is out of range).
void FillList(CWnd& dialog, int id, std::initializer_list<UINT> strings, int index);
// The chosen index; -1 when none is chosen (mixed and left alone).
int GetChoice(CWnd& dialog, int id);
// A measure in document units, exchanged as text in the unit given (the
// current one unless named; a unit may be typed); text that is no
// measurement, or a negative one where none is allowed, fails the exchange.
void DDX_Measure(CDataExchange* pDX, int id, double& value, int unit = kUnitHorizontal, bool negative = false);
CString FormatNumber(double value);

} // namespace TextFlowControls
