// Numbers in the plug-in's texts: "." as the decimal point whatever the
// user's locale, as the plotter file and the sheet's fields are written.
#pragma once

#include <afxstr.h>

namespace QuarnHPGL {

// Fixed-point with the given number of decimals.
CString FormatFixed(double value, int decimals);
// The number at the start of the text after any spaces, 0 when there is none.
double ReadLeadingNumber(const CString& text);

} // namespace QuarnHPGL
