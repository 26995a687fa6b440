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
// Shows the popup menu at a screen point with right-button tracking, owned
// by the owner given, else the main window, else the window given (a view
// without a main window). The command chosen is posted to the owner, which
// routes it as it routes the menu bar's; the messages waiting are then
// handled, for at most 50 ms or until a WM_COMMAND was, so that the command
// has run when this returns. False when the menu was not shown.
bool TrackPopup(CWnd* owner, HMENU menu, int x, int y, CWnd* window);
