// The OLE user-interface dialogs: Paste Special and Insert Object, with the
// structures and flags their callers fill in and read back.
//
// Only what this process can make is offered: Paste Special lists the
// formats the source actually offers, Insert Object the insertable classes
// that the process's own class table can create.
#pragma once
#include "ole2.h"

// Results of the OleUI functions.
#define OLEUI_FALSE 0
#define OLEUI_SUCCESS 1
#define OLEUI_OK 1
#define OLEUI_CANCEL 2
#define OLEUI_ERR_STANDARDMIN 100
#define OLEUI_ERR_STRUCTURENULL 101
#define OLEUI_ERR_STRUCTUREINVALID 102
#define OLEUI_ERR_CBSTRUCTINCORRECT 103
#define OLEUI_ERR_HWNDOWNERINVALID 104
#define OLEUI_ERR_LPSZCAPTIONINVALID 105
#define OLEUI_ERR_LPFNHOOKINVALID 106
#define OLEUI_ERR_HINSTANCEINVALID 107
#define OLEUI_ERR_LPSZTEMPLATEINVALID 108
#define OLEUI_ERR_HRESOURCEINVALID 109
#define OLEUI_ERR_FINDTEMPLATEFAILURE 110
#define OLEUI_ERR_LOADTEMPLATEFAILURE 111
#define OLEUI_ERR_DIALOGFAILURE 112
#define OLEUI_ERR_LOCALMEMALLOC 113
#define OLEUI_ERR_GLOBALMEMALLOC 114
#define OLEUI_ERR_LOADSTRING 115
#define OLEUI_ERR_STANDARDMAX 116

#define OLEUI_IOERR_LPSZFILEINVALID (OLEUI_ERR_STANDARDMAX + 0)
#define OLEUI_IOERR_ARRLINKTYPESINVALID (OLEUI_ERR_STANDARDMAX + 1)
#define OLEUI_IOERR_PPVOBJINVALID (OLEUI_ERR_STANDARDMAX + 2)
#define OLEUI_IOERR_LPCLSIDEXCLUDEINVALID (OLEUI_ERR_STANDARDMAX + 4)
#define OLEUI_IOERR_CCHFILEINVALID (OLEUI_ERR_STANDARDMAX + 5)

#define OLEUI_IOERR_SCODEHASERROR (OLEUI_ERR_STANDARDMAX + 3)
#define OLEUI_PSERR_CLIPBOARDCHANGED (OLEUI_ERR_STANDARDMAX + 0)
#define OLEUI_PSERR_GETCLIPBOARDFAILED (OLEUI_ERR_STANDARDMAX + 1)

// Called for the dialog's messages before the dialog handles them; nonzero
// means handled.
typedef UINT(CALLBACK *LPFNOLEUIHOOK)(HWND, UINT, WPARAM, LPARAM);

// --- Insert Object ----------------------------------------------------------

#define IOF_SHOWHELP 0x00000001L
#define IOF_SELECTCREATENEW 0x00000002L
#define IOF_SELECTCREATEFROMFILE 0x00000004L
#define IOF_CHECKLINK 0x00000008L
#define IOF_CHECKDISPLAYASICON 0x00000010L
#define IOF_CREATENEWOBJECT 0x00000020L
#define IOF_CREATEFILEOBJECT 0x00000040L
#define IOF_CREATELINKOBJECT 0x00000080L
#define IOF_DISABLELINK 0x00000100L
#define IOF_VERIFYSERVERSEXIST 0x00000200L
#define IOF_DISABLEDISPLAYASICON 0x00000400L
#define IOF_HIDECHANGEICON 0x00000800L
#define IOF_SHOWINSERTCONTROL 0x00001000L
#define IOF_SELECTCREATECONTROL 0x00002000L

typedef struct tagOLEUIINSERTOBJECTW {
    DWORD cbStruct;
    DWORD dwFlags;            // IOF_: in, the choice preselected; out, the choice made
    HWND hWndOwner;
    LPCWSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCWSTR lpszTemplate;
    HRSRC hResource;
    CLSID clsid;              // out: the class chosen
    LPWSTR lpszFile;          // in/out: the file (cchFile characters)
    UINT cchFile;
    UINT cClsidExclude;       // classes never listed
    LPCLSID lpClsidExclude;
    IID iid;                  // for IOF_CREATE*OBJECT: the object's interface
    DWORD oleRender;
    LPFORMATETC lpFormatEtc;
    LPOLECLIENTSITE lpIOleClientSite;
    LPSTORAGE lpIStorage;
    LPVOID *ppvObj;
    SCODE sc;                 // the creation's result with IOF_CREATE*OBJECT
    HGLOBAL hMetaPict;        // the icon picture with IOF_CHECKDISPLAYASICON
} OLEUIINSERTOBJECTW, *POLEUIINSERTOBJECTW, *LPOLEUIINSERTOBJECTW;

STDAPI_(UINT) OleUIInsertObjectW(LPOLEUIINSERTOBJECTW lpio);

// --- Paste Special ----------------------------------------------------------

#define PSF_SHOWHELP 0x00000001L
#define PSF_SELECTPASTE 0x00000002L
#define PSF_SELECTPASTELINK 0x00000004L
#define PSF_CHECKDISPLAYASICON 0x00000008L
#define PSF_DISABLEDISPLAYASICON 0x00000010L
#define PSF_HIDECHANGEICON 0x00000020L
#define PSF_STAYONCLIPBOARDCHANGE 0x00000040L
#define PSF_NOREFRESHDATAOBJECT 0x00000080L

// An entry's flags: which link format (arrLinkTypes[n]) makes it a link
// entry, whether it is offered for plain pasting too, and the icon choice.
typedef enum tagOLEUIPASTEFLAG {
    OLEUIPASTE_ENABLEICON = 2048,
    OLEUIPASTE_PASTEONLY = 0,
    OLEUIPASTE_PASTE = 512,
    OLEUIPASTE_LINKANYTYPE = 1024,
    OLEUIPASTE_LINKTYPE1 = 1,
    OLEUIPASTE_LINKTYPE2 = 2,
    OLEUIPASTE_LINKTYPE3 = 4,
    OLEUIPASTE_LINKTYPE4 = 8,
    OLEUIPASTE_LINKTYPE5 = 16,
    OLEUIPASTE_LINKTYPE6 = 32,
    OLEUIPASTE_LINKTYPE7 = 64,
    OLEUIPASTE_LINKTYPE8 = 128,
} OLEUIPASTEFLAG;

#define PS_MAXLINKTYPES 8

// One way of pasting: the format, the list's text (which may hold "%s",
// the source's type name) and the text that says what pasting it does.
typedef struct tagOLEUIPASTEENTRYW {
    FORMATETC fmtetc;
    LPCWSTR lpstrFormatName;
    LPCWSTR lpstrResultText;
    DWORD dwFlags;
    DWORD dwScratchSpace;     // the dialog's own
} OLEUIPASTEENTRYW, *POLEUIPASTEENTRYW, *LPOLEUIPASTEENTRYW;

typedef struct tagOLEUIPASTESPECIALW {
    DWORD cbStruct;
    DWORD dwFlags;            // PSF_: in, the choice preselected; out, the choice made
    HWND hWndOwner;
    LPCWSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCWSTR lpszTemplate;
    HRSRC hResource;
    LPDATAOBJECT lpSrcDataObj;  // null: the clipboard's
    LPOLEUIPASTEENTRYW arrPasteEntries;
    int cPasteEntries;
    UINT *arrLinkTypes;
    int cLinkTypes;
    UINT cClsidExclude;
    LPCLSID lpClsidExclude;
    int nSelectedIndex;       // out: the index in arrPasteEntries of the chosen entry
    BOOL fLink;               // out: Paste Link was chosen
    HGLOBAL hMetaPict;
    SIZEL sizel;              // out: the source's extent from its object descriptor
} OLEUIPASTESPECIALW, *POLEUIPASTESPECIALW, *LPOLEUIPASTESPECIALW;

STDAPI_(UINT) OleUIPasteSpecialW(LPOLEUIPASTESPECIALW lpps);

#define OLEUIINSERTOBJECT OLEUIINSERTOBJECTW
#define POLEUIINSERTOBJECT POLEUIINSERTOBJECTW
#define LPOLEUIINSERTOBJECT LPOLEUIINSERTOBJECTW
#define OleUIInsertObject OleUIInsertObjectW
#define OLEUIPASTEENTRY OLEUIPASTEENTRYW
#define LPOLEUIPASTEENTRY LPOLEUIPASTEENTRYW
#define OLEUIPASTESPECIAL OLEUIPASTESPECIALW
#define POLEUIPASTESPECIAL POLEUIPASTESPECIALW
#define LPOLEUIPASTESPECIAL LPOLEUIPASTESPECIALW
#define OleUIPasteSpecial OleUIPasteSpecialW

// ---------------------------------------------------------------------------
// Not Windows: answers for these dialogs, so that a test (or an automation
// run) answers them without showing anything. Setting one returns the
// previous. Without an answer, a hook or a display, a dialog is cancelled
// at once. An answer that picks what the dialog does not offer cancels.

// Paste Special: the entries listed for pasting and for linking, as indexes
// into arrPasteEntries in list order; the answer sets the chosen entry and
// fLink and returns TRUE for OK.
typedef struct tagVNPASTESPECIALANSWER {
    LPCWSTR lpszSource;       // the source as the dialog names it
    const int *lpPasteList;
    int cPasteList;
    const int *lpLinkList;    // empty: Paste Link is disabled
    int cLinkList;
    int nSelectedIndex;       // in: the entry selected first (-1: none)
    BOOL fLink;               // in: Paste Link selected first
} VNPASTESPECIALANSWER;
typedef BOOL (*VN_PASTESPECIAL_ANSWER)(const OLEUIPASTESPECIALW *lpps, VNPASTESPECIALANSWER *pAnswer);
VN_PASTESPECIAL_ANSWER VnSetPasteSpecialAnswer(VN_PASTESPECIAL_ANSWER pfnAnswer);

// Insert Object: the classes listed (in list order, with their names); the
// answer sets the class (or the file with fFromFile) and returns TRUE for OK.
typedef struct tagVNINSERTOBJECTANSWER {
    const CLSID *lpClasses;
    const LPCWSTR *lpszNames;
    int cClasses;
    CLSID clsid;              // in: the class selected first (CLSID_NULL: none)
    BOOL fFromFile;           // in: "Create from File" selected first
    BOOL fLink;               // only when linking is not disabled
    WCHAR szFile[MAX_PATH];
} VNINSERTOBJECTANSWER;
typedef BOOL (*VN_INSERTOBJECT_ANSWER)(const OLEUIINSERTOBJECTW *lpio, VNINSERTOBJECTANSWER *pAnswer);
VN_INSERTOBJECT_ANSWER VnSetInsertObjectAnswer(VN_INSERTOBJECT_ANSWER pfnAnswer);

// The control identifiers of the dialogs, for driving them.
#define IDC_PS_PASTE 500
#define IDC_PS_PASTELINK 501
#define IDC_PS_SOURCETEXT 502
#define IDC_PS_PASTELIST 503
#define IDC_PS_DISPLAYASICON 506
#define IDC_PS_RESULTTEXT 508

#define IDC_IO_CREATENEW 2100
#define IDC_IO_CREATEFROMFILE 2101
#define IDC_IO_LINKFILE 2102
#define IDC_IO_OBJECTTYPELIST 2103
#define IDC_IO_DISPLAYASICON 2104
#define IDC_IO_FILE 2106
#define IDC_IO_FILEDISPLAY 2107
#define IDC_IO_FILETYPE 2111
#define IDC_IO_BROWSE 2115
#define IDC_IO_RESULTTEXT 2114
