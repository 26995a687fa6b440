// The toolbar combo box that is dispatching a command: command handlers and
// update handlers read the control that sent the command through it.
#pragma once

#include <afxwin.h>

class CToolbarComboBox;

CToolbarComboBox* GetCurrentToolbarCombo();
// The combo box of an update request: its other window when it has one,
// else the current toolbar combo; null when neither is a toolbar combo.
CToolbarComboBox* GetCommandCombo(CCmdUI* pCmdUI);
// Routes the command through the target (the main window when none) with
// the combo as the current toolbar combo, then restores the previous one.
BOOL DispatchComboCommand(CCmdTarget* pTarget, UINT commandId, CToolbarComboBox* pCombo);
