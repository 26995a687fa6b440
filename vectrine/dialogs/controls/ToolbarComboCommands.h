// The toolbar combo box that is dispatching a command: command handlers and
// update handlers read the control that sent the command through it.
#pragma once

#include <afxwin.h>

class QUIToolBarButtonWnd;

CComboBox* GetCurrentToolbarCombo();
// The combo box of an update request: its other window when it has one,
// else the current toolbar combo; null when neither is a toolbar combo.
CComboBox* GetCommandCombo(CCmdUI* pCmdUI);
// The toolbar button of a toolbar combo (its last notification, its command).
QUIToolBarButtonWnd* GetComboButton(CComboBox* pCombo);
// Routes the command through the target (the main window when none) with
// the combo as the current toolbar combo, then restores the previous one.
BOOL DispatchComboCommand(CCmdTarget* pTarget, UINT commandId, CComboBox* pCombo);
// Runs a popup menu with the combo as the current toolbar combo. The menu
// posts its command; after the menu, waiting messages are dispatched
// for at most 50 ms until that WM_COMMAND has gone, so that its handler
// still sees the combo. Answers the menu's result.
BOOL TrackComboMenu(CWnd* pOwner, CMenu* pMenu, int x, int y, CComboBox* pCombo);
