// Dialog boxes: windows built from DIALOG / DIALOGEX templates, the dialog
// class "#32770" with DefDlgProc, keyboard navigation (IsDialogMessage) and
// the dialog item helpers. Implemented by platform/user over Qt Widgets.
//
// Dialog units convert to pixels by the dialog's font: a horizontal unit is
// a quarter of the font's average character width, a vertical unit an eighth
// of its height. Templates are read field by field and every length is
// checked against the resource's size: a damaged template fails the call
// (null / -1) and never reads past the resource.
#pragma once
#include "windef.h"

typedef INT_PTR (CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles (the low word of a template's style).
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define DS_USEPIXELS 0x8000L

// Dialog messages.
#define WM_NEXTDLGCTL 0x0028
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers: what keys a control keeps for itself.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Window data of dialogs (GetWindowLongPtr): the message result a dialog
// procedure sets, the procedure, and a value of the program's own.
// DWLP_MSGRESULT is 0 (winuser_window.h).
#define DWLP_DLGPROC sizeof(LRESULT)
#define DWLP_USER (DWLP_DLGPROC + sizeof(DLGPROC))
#define DLGWINDOWEXTRA 30

// The button check states CheckDlgButton and IsDlgButtonChecked use.
#ifndef BST_UNCHECKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#endif

// Creating dialogs. The name forms take a template from hInstance's
// resources (RT_DIALOG); the indirect forms take one in memory, which the
// caller vouches for (it has no size). A modeless dialog is shown when its
// template has WS_VISIBLE. Controls whose class does not exist fail the
// dialog unless the template has DS_NOFAILCREATE. A control whose title in
// the template is an ordinal (a static's icon or bitmap) gets the text
// 0xFFFF followed by the ordinal, and its creation data (if any) as the
// lpParam of its creation. Controls keep template order as their z-order,
// which is the tab order.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, const void *lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam);
// Modal: the owner is disabled while the dialog's own message loop runs;
// the answer is EndDialog's result, -1 when the dialog cannot be made.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, const void *hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogParam CreateDialogParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialog CreateDialogW
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
#define CreateDialogIndirect CreateDialogIndirectW
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBox DialogBoxW
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
#define DialogBoxIndirect DialogBoxIndirectW

// Ends a modal dialog's loop with nResult (the dialog is hidden now and
// destroyed when its loop returns); a modeless dialog is only hidden.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
#define DefDlgProc DefDlgProcW
// Keyboard navigation of a dialog (and of the dialogs inside it: children
// with WS_EX_CONTROLPARENT share their parent's tab order). Dispatches the
// message itself and answers TRUE for every message of the dialog's windows.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
#define IsDialogMessage IsDialogMessageW

// The system font's dialog base units: width in the low word, height in the high.
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Blanks may surround the number; anything else, or a value out of range,
// answers 0 with *lpTranslated FALSE.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
// The next (or previous) visible, enabled WS_TABSTOP control after hCtl,
// wrapping; the next control of hCtl's WS_GROUP group.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Not Windows: whether EndDialog has ended hDlg, and with what result. The
// framework's own modal loop (CDialog::DoModal) ends on it.
BOOL VnGetDialogResult(HWND hDlg, INT_PTR *pnResult);
