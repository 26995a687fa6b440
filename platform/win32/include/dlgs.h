// Control identifiers of the common dialogs, for hooks and child templates
// (CDM_SETCONTROLTEXT, CDM_HIDECONTROL, stc32 in a template).
#pragma once

#define chx1 0x0410   // open as read-only
#define stc2 0x0441   // "files of type" label
#define stc3 0x0442   // "file name" label
#define stc4 0x0443   // "look in" label
#define stc32 0x045f  // where the file dialog's own controls go in a child template
#define lst1 0x0460   // the file list
#define cmb1 0x0470   // the file type box
#define cmb13 0x047c  // the file name box
#define edt1 0x0480   // the file name edit

