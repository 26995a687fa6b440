// The font of the combo boxes in the program's bars, made on first use and
// kept for the process.
#pragma once

#include <afxwin.h>

CFont* GetBarComboFont();
