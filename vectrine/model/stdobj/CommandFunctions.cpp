#include "model/stdobj/CommandFunctions.h"

#include "model/host/DocumentHost.h"

LRESULT DispatchNotifyCommand(CCmdTarget* target, UINT controlId, UINT code, NMHDR* record)
{
    if (!target || !record)
        return 0;
    record->hwndFrom = nullptr;
    record->idFrom = controlId;
    record->code = code;
    LRESULT result = reinterpret_cast<LRESULT>(record);
    AFX_NOTIFY notify { &result, record };
    target->OnCmdMsg(controlId, static_cast<int>(MAKELONG(code & 0xFFFF, WM_NOTIFY)), &notify, nullptr);
    return result;
}

void SendMainWindowCommand(UINT commandId) { GetDocumentHost().SendCommand(commandId); }
