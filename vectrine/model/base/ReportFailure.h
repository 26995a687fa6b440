// The older base library's failure report: a system-modal message box that
// offers to abort, retry (break into the debugger) or ignore. A report made
// while another is showing ends the program.
#pragma once

#include <afx.h>
#include <windows.h>

// printf-style text (wide %s), cut to 128 characters and ended with a line
// feed. Returns 0 when the user chose to go on (retry or ignore).
int KReportFailure(LPCTSTR format, ...);
int KReportFailureV(LPCTSTR format, va_list args);

// The run-time class name of an MFC object, for report texts.
LPCSTR GetClassName(const CObject* object);
