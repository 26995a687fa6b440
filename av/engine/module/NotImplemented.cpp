#include "engine/module/NotImplemented.h"

#include "engine/module/EngineModule.h"
#include "engine/module/MessageSink.h"

namespace QuarnAV {

namespace {
constexpr UINT NotImplementedText = 7000;
} // namespace

void ReportNotImplemented(LPCTSTR sourceName, int line)
{
    CString format = LoadEngineString(NotImplementedText);
    // The text is ours even when the resource library is not installed.
    if (format.IsEmpty())
        format = _T("%s(%d) : QUARNAV feature not implemented!");
    CString text;
    text.Format(format, sourceName ? sourceName : _T(""), line);
    ShowEngineMessage(text, MB_OK | MB_ICONERROR);
}

} // namespace QuarnAV
