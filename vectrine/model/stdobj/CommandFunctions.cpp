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

bool TrackPopup(CWnd* owner, HMENU menu, int x, int y, CWnd* window)
{
    if (owner == nullptr || owner->GetSafeHwnd() == nullptr)
        owner = AfxGetMainWnd();
    if (owner == nullptr || owner->GetSafeHwnd() == nullptr)
        owner = window;
    if (menu == nullptr || owner == nullptr || owner->GetSafeHwnd() == nullptr)
        return false;
    if (!::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner->GetSafeHwnd(), nullptr))
        return false;
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < 50) {
        if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::Sleep(0);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        if (msg.message == WM_COMMAND)
            break;
    }
    return true;
}
