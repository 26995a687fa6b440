// The tools' texts from the string table (empty when missing).
#pragma once

#include <afxstr.h>
#include <windef.h>

CString LoadToolText(UINT id);
