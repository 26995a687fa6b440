/*
 * Formats a failure text, shows it in a message box, and then either returns 0 or ends the
 * process. A process-wide count of reports in progress decides how much is still attempted. The
 * variadic entry only packs its arguments for the va_list one, which does the work.
 */
#include "model/base/ReportFailure.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

int g_nesting = 0;

const wchar_t kFatalWithinFatal[] = L"Fatal within Fatal\n";

// Raised only under a debugger: without one a breakpoint would end the
// program, where the user asked to go on.
void BreakIntoDebugger()
{
    if (IsDebuggerPresent())
        DebugBreak();
}

// The framework's abnormal end: no clean-up runs, as after an abort.
[[noreturn]] void AbortProgram()
{
    std::fflush(nullptr);
    std::abort();
}

[[noreturn]] void FatalExit(LPCWSTR text)
{
    std::fputws(text, stderr);
    AbortProgram();
}

class CNestingScope
{
public:
    CNestingScope() { ++g_nesting; }
    ~CNestingScope() { --g_nesting; }
    CNestingScope(const CNestingScope&) = delete;
    CNestingScope& operator=(const CNestingScope&) = delete;
};

} // namespace

int KReportFailure(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = KReportFailureV(format, args);
    va_end(args);
    return answer;
}

int KReportFailureV(LPCTSTR format, va_list args)
{
    CString text;
    text.FormatV(format ? format : L"", args);
    // Leaves room for the line feed, so a text of 200 characters ends up as 128.
    text = text.Left(127) + L"\n";

    CNestingScope scope;
    // Each deeper report starts one step further down, so a step that itself led to a report is
    // not tried again: one raised by ReleaseCapture at depth 2 enters at 3 and goes straight to
    // the debug output.
    switch (g_nesting) {
    case 1:
        break;
    case 2:
        ReleaseCapture();
        [[fallthrough]];
    case 3:
        OutputDebugStringW(kFatalWithinFatal);
        [[fallthrough]];
    case 4:
        BreakIntoDebugger();
        [[fallthrough]];
    case 5:
        AbortProgram();
    default:
        FatalExit(kFatalWithinFatal);
    }

    OutputDebugStringW(text);
    // A window still holding the mouse capture would otherwise receive the clicks meant for the
    // box.
    ReleaseCapture();
    switch (MessageBoxW(nullptr, text, nullptr, MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_SYSTEMMODAL | MB_SETFOREGROUND)) {
    case IDABORT:
        AbortProgram();
    case IDRETRY:
        BreakIntoDebugger();
        return 0;
    default:
        return 0;
    }
}

LPCSTR GetClassName(const CObject* object)
{
    if (!object)
        return "";
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    return runtimeClass && runtimeClass->m_lpszClassName ? runtimeClass->m_lpszClassName : "";
}
