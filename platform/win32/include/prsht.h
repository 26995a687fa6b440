// Property sheets and wizards: pages made from dialog templates in a sheet
// with a tab strip (or, for a wizard, Back / Next / Finish), driven by the
// PSM_ messages and telling their pages through PSN_ notifications.
// Implemented by platform/user over the dialog manager.
#pragma once
#include "windows.h"

struct _PSP;
typedef struct _PSP *HPROPSHEETPAGE;
struct _PROPSHEETPAGEW;

typedef UINT (CALLBACK *LPFNPSPCALLBACKW)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEW *ppsp);
typedef int (CALLBACK *PFNPROPSHEETCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam);

// A page. The sheet keeps a copy of dwSize bytes (a caller's larger
// structure comes along whole); the page's WM_INITDIALOG gets the copy.
typedef struct _PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATE pResource;     // PSP_DLGINDIRECT
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;                 // PSP_USETITLE; else the template's caption
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;     // PSP_USECALLBACK
    UINT *pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW, PROPSHEETPAGE, *LPPROPSHEETPAGE;
typedef const PROPSHEETPAGEW *LPCPROPSHEETPAGEW, *LPCPROPSHEETPAGE;

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

typedef struct _PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;       // PSH_PROPSHEETPAGE
        HPROPSHEETPAGE *phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback; // PSH_USECALLBACK
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HPALETTE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW, PROPSHEETHEADER, *LPPROPSHEETHEADER;
typedef const PROPSHEETHEADERW *LPCPROPSHEETHEADERW, *LPCPROPSHEETHEADER;

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000
#define PSH_WATERMARK 0x00008000
#define PSH_USEHBMWATERMARK 0x00010000
#define PSH_USEHPLWATERMARK 0x00020000
#define PSH_STRETCHWATERMARK 0x00040000
#define PSH_HEADER 0x00080000
#define PSH_USEHBMHEADER 0x00100000
#define PSH_USEPAGELANG 0x00200000
#define PSH_WIZARD_LITE 0x00400000
#define PSH_WIZARD97 0x01000000
#define PSH_NOCONTEXTHELP 0x02000000

// The sheet's callback: PSCB_PRECREATE with the sheet's dialog template
// (its style may be changed), then PSCB_INITIALIZED with the sheet's window.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2
#define PSCB_BUTTONPRESSED 3

// Notifications to pages (WM_NOTIFY with a PSHNOTIFY); a page answers
// through DWLP_MSGRESULT.
#define PSN_FIRST (0U - 200U)
#define PSN_LAST (0U - 299U)
#define PSN_SETACTIVE (PSN_FIRST - 0)       // 0 accepts, -1 skips the page, an id goes there
#define PSN_KILLACTIVE (PSN_FIRST - 1)      // TRUE keeps the page current
#define PSN_APPLY (PSN_FIRST - 2)           // PSNRET_
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)         // 0 previous, -1 stays, an id goes there
#define PSN_WIZNEXT (PSN_FIRST - 7)         // 0 next, -1 stays, an id goes there
#define PSN_WIZFINISH (PSN_FIRST - 8)       // TRUE keeps the wizard open
#define PSN_QUERYCANCEL (PSN_FIRST - 9)     // TRUE keeps the sheet open
#define PSN_GETOBJECT (PSN_FIRST - 10)
#define PSN_TRANSLATEACCELERATOR (PSN_FIRST - 12)
#define PSN_QUERYINITIALFOCUS (PSN_FIRST - 13)

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;                    // PSN_APPLY, PSN_RESET: TRUE when the sheet closes
} PSHNOTIFY, *LPPSHNOTIFY;

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)
#define PSM_SETHEADERTITLEW (WM_USER + 126)
#define PSM_SETHEADERSUBTITLEW (WM_USER + 127)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_IDTOINDEX (WM_USER + 133)
#define PSM_INDEXTOID (WM_USER + 134)
#define PSM_GETRESULT (WM_USER + 135)
#define PSM_RECALCPAGESIZES (WM_USER + 136)
#define PSM_SETNEXTTEXTW (WM_USER + 137)
#define PSM_SETTITLE PSM_SETTITLEW
#define PSM_SETFINISHTEXT PSM_SETFINISHTEXTW
#define PSM_SETHEADERTITLE PSM_SETHEADERTITLEW
#define PSM_SETHEADERSUBTITLE PSM_SETHEADERSUBTITLEW
#define PSM_SETNEXTTEXT PSM_SETNEXTTEXTW

#define PSH_TITLE_PROPERTIES PSH_PROPTITLE  // PSM_SETTITLE's style: "Properties for <title>"

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define PSBTN_MAX 6

#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The sheet's own controls.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define AFX_IDC_TAB_CONTROL 0x3020
#define IDC_PROPSHEET_TABCONTROL AFX_IDC_TAB_CONTROL

// Page sizes in dialog units.
#define PROP_SM_CXDLG 212
#define PROP_SM_CYDLG 188
#define PROP_MED_CXDLG 227
#define PROP_MED_CYDLG 215
#define PROP_LG_CXDLG 252
#define PROP_LG_CYDLG 218

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage);
// Modal: the answer is positive when the sheet closed with OK (or Finish),
// 0 when cancelled, -1 when it could not be made. Modeless (PSH_MODELESS):
// the sheet's window; once it closes PSM_GETCURRENTPAGEHWND answers null and
// the caller destroys it.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph);
#define CreatePropertySheetPage CreatePropertySheetPageW
#define PropertySheet PropertySheetW

#define PropSheet_SetCurSel(hDlg, hpage, index) \
    (BOOL) SendMessageW((hDlg), PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_SetCurSelByID(hDlg, id) (BOOL) SendMessageW((hDlg), PSM_SETCURSELID, 0, (LPARAM)(id))
#define PropSheet_RemovePage(hDlg, index, hpage) \
    SendMessageW((hDlg), PSM_REMOVEPAGE, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_AddPage(hDlg, hpage) (BOOL) SendMessageW((hDlg), PSM_ADDPAGE, 0, (LPARAM)(hpage))
#define PropSheet_InsertPage(hDlg, index, hpage) \
    (BOOL) SendMessageW((hDlg), PSM_INSERTPAGE, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_Changed(hDlg, hwnd) (BOOL) SendMessageW((hDlg), PSM_CHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW((hDlg), PSM_UNCHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_CancelToClose(hDlg) SendMessageW((hDlg), PSM_CANCELTOCLOSE, 0, 0)
#define PropSheet_QuerySiblings(hDlg, wp, lp) SendMessageW((hDlg), PSM_QUERYSIBLINGS, (WPARAM)(wp), (LPARAM)(lp))
#define PropSheet_Apply(hDlg) (BOOL) SendMessageW((hDlg), PSM_APPLY, 0, 0)
#define PropSheet_SetTitle(hDlg, style, text) SendMessageW((hDlg), PSM_SETTITLEW, (WPARAM)(style), (LPARAM)(text))
#define PropSheet_SetWizButtons(hDlg, flags) SendMessageW((hDlg), PSM_SETWIZBUTTONS, 0, (LPARAM)(flags))
#define PropSheet_PressButton(hDlg, button) SendMessageW((hDlg), PSM_PRESSBUTTON, (WPARAM)(button), 0)
#define PropSheet_SetFinishText(hDlg, text) SendMessageW((hDlg), PSM_SETFINISHTEXTW, 0, (LPARAM)(text))
#define PropSheet_SetNextText(hDlg, text) SendMessageW((hDlg), PSM_SETNEXTTEXTW, 0, (LPARAM)(text))
#define PropSheet_GetTabControl(hDlg) (HWND) SendMessageW((hDlg), PSM_GETTABCONTROL, 0, 0)
#define PropSheet_IsDialogMessage(hDlg, pMsg) (BOOL) SendMessageW((hDlg), PSM_ISDIALOGMESSAGE, 0, (LPARAM)(pMsg))
#define PropSheet_GetCurrentPageHwnd(hDlg) (HWND) SendMessageW((hDlg), PSM_GETCURRENTPAGEHWND, 0, 0)
#define PropSheet_HwndToIndex(hDlg, hwnd) (int)SendMessageW((hDlg), PSM_HWNDTOINDEX, (WPARAM)(hwnd), 0)
#define PropSheet_IndexToHwnd(hDlg, i) (HWND) SendMessageW((hDlg), PSM_INDEXTOHWND, (WPARAM)(i), 0)
#define PropSheet_PageToIndex(hDlg, hpage) (int)SendMessageW((hDlg), PSM_PAGETOINDEX, 0, (LPARAM)(hpage))
#define PropSheet_IndexToPage(hDlg, i) (HPROPSHEETPAGE) SendMessageW((hDlg), PSM_INDEXTOPAGE, (WPARAM)(i), 0)
#define PropSheet_IdToIndex(hDlg, id) (int)SendMessageW((hDlg), PSM_IDTOINDEX, 0, (LPARAM)(id))
#define PropSheet_IndexToId(hDlg, i) SendMessageW((hDlg), PSM_INDEXTOID, (WPARAM)(i), 0)
#define PropSheet_GetResult(hDlg) SendMessageW((hDlg), PSM_GETRESULT, 0, 0)
#define PropSheet_RecalcPageSizes(hDlg) SendMessageW((hDlg), PSM_RECALCPAGESIZES, 0, 0)
#define PropSheet_SetHeaderTitle(hDlg, i, text) \
    SendMessageW((hDlg), PSM_SETHEADERTITLEW, (WPARAM)(i), (LPARAM)(text))
#define PropSheet_SetHeaderSubTitle(hDlg, i, text) \
    SendMessageW((hDlg), PSM_SETHEADERSUBTITLEW, (WPARAM)(i), (LPARAM)(text))
