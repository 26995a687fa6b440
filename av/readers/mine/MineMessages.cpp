#include "readers/mine/MineMessages.h"

#include <debugapi.h>

namespace QuarnAV {

void ReportMineMessage(const CString& text)
{
    // PROVISIONAL: logged until the engine's message sink lands.
    OutputDebugStringW(text);
}

} // namespace QuarnAV
