// What the dialog manager keeps for each dialog window, and the parts its
// files share.
#pragma once
#include <user/Window.h>

namespace vn::user {

// A template in memory has no size: its fields say how far it goes, and the
// reader stops there, within this bound.
constexpr size_t kUnsizedTemplate = 0x100000;

struct DialogInfo {
    HFONT font { nullptr };               // given to the controls with WM_SETFONT
    bool ownFont { false };               // made from the template: deleted with the dialog
    SIZE baseUnits { 6, 13 };             // of the dialog's font
    UINT defId { 0 };                     // DM_SETDEFID; 0 for none set
    HWND savedFocus { nullptr };          // the control that had the focus when the dialog lost it
    bool modal { false };                 // in DialogBox's loop
    bool ended { false };                 // EndDialog was called
    INT_PTR result { 0 };
};

// The record of a dialog made by the dialog manager; null for other windows.
// Records live (and are used) on the dialog's own thread; EndDialog from
// another thread only sets the result, under the same lock.
DialogInfo *FindDialog(HWND hwnd);
std::mutex &DialogLock();
DialogInfo &AddDialog(HWND hwnd);
void RemoveDialog(HWND hwnd);

void RegisterDialogClass();

// The control parent whose tab order hwnd's dialog takes part in: climbs
// from hDlg through children with WS_EX_CONTROLPARENT.
HWND RootDialogOf(HWND hDlg);

// The message a button answers: its WM_GETDLGCODE with no message.
UINT DialogCodeOf(HWND hwnd, const MSG *msg = nullptr);

// Button messages and styles the dialog manager sends (the button class
// is the controls' own).
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
constexpr UINT kBmSetStyle = 0x00F4;
constexpr UINT kBmClick = 0x00F5;
constexpr UINT kEmSetSel = 0x00B1;
constexpr DWORD kBsPushButton = 0x0;
constexpr DWORD kBsDefPushButton = 0x1;
constexpr DWORD kBsAutoRadioButton = 0x9;
constexpr DWORD kBsTypeMask = 0xF;

} // namespace vn::user
