/*
 * Shows the mine's messages through the engine with a warning icon.
 */
#include "readers/mine/MineMessages.h"

#include "engine/module/MessageSink.h"

namespace QuarnAV {

void ReportMineMessage(const CString& text)
{
    ShowEngineMessage(text, MB_ICONWARNING);
}

} // namespace QuarnAV
