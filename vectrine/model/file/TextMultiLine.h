// Data exchange of a multi-line edit: the string keeps bare line feeds,
// the control shows carriage return and line feed.
#pragma once

#include <afxwin.h>

void AFXAPI DDX_TextMultiLine(CDataExchange* pDX, int nIDC, CString& rValue);
