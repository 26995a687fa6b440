// A combo box's parts: where its selection field shows its text and where
// its drop-down button lies. Included on its own by the code that lays
// combo boxes out by their parts.
#pragma once
#include "windows.h"
#define CB_GETCOMBOBOXINFO 0x0164
#define STATE_SYSTEM_PRESSED 0x00000008
// rcItem is where the field shows its text, rcButton the drop-down button,
// both in the combo's client coordinates. The field is no window of its
// own here: hwndItem and hwndList are null.
typedef struct tagCOMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
} COMBOBOXINFO, *PCOMBOBOXINFO, *LPCOMBOBOXINFO;
// cbSize must be sizeof(COMBOBOXINFO); FALSE for a window that is no combo box.
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);
