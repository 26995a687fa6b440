// A string resource with the version placeholders expanded; every message
// of the program is loaded this way.
#pragma once

#include <afxstr.h>

CString LoadVersionString(UINT nID);
