// Handing a command or a notification to a command target or the main
// window.
#pragma once

#include <afxwin.h>

// A notification record begins with the header, which is filled with
// window 0, the control id and the code; the rest is the caller's. The
// target's handler may store a result; the result slot starts out holding
// the record's address. Answers the slot.
LRESULT DispatchNotifyCommand(CCmdTarget* target, UINT controlId, UINT code, NMHDR* record);
// Sends WM_COMMAND with the command id to the main window.
void SendMainWindowCommand(UINT commandId);
