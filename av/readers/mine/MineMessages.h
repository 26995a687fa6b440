// Where the mine's messages to the user go.
#pragma once

#include <afx.h>

namespace QuarnAV {

void ReportMineMessage(const CString& text);

} // namespace QuarnAV
