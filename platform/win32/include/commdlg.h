// Common dialogs: file names to open and save, colours, fonts, printing and
// page setup. The window layer (platform/user) shows them over Qt's dialogs;
// a test answers them without showing anything (vncommdlg.h).
#pragma once
#include "windows.h"
#include "wingdi.h"

// A forward declaration is enough here because PRINTDLGEXW holds nothing but pointers to these two
// types, so this header need not pull in the COM or property sheet headers.
struct IUnknown;
struct _PSP;

// The seven hook types share one signature, so to the compiler they are the same type: a hook
// stored in the wrong field still compiles.
typedef UINT_PTR (CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Open and save

typedef struct tagOFNW {
    // The caller sets this to sizeof the structure before the call; CDERR_STRUCTSIZE is the error
    // that reports a bad size.
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;          // pairs of "name\0pattern\0", ending with an empty name
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // Counts pairs, not strings: with "Text\0*.txt\0All\0*.*\0\0", 2 selects "All".
    DWORD nFilterIndex;           // 1-based
    LPWSTR lpstrFile;             // in: initial name; out: the chosen path (or folder\0name\0name\0\0)
    // A size in characters, not bytes, with room for the terminator. sizeof on a wide buffer would
    // overstate it.
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    // This and nFileExtension are 0-based character offsets into lpstrFile. For C:\dir\a.txt the
    // name starts at 7 and the extension, after its dot, at 9.
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void *pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW, OPENFILENAME, *LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
// lpfnHook counts only when this bit is set in Flags; filling in the field alone does not install
// the hook.
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
// Selects the explorer style: the hook then hears WM_NOTIFY with CDN_ codes instead of the
// registered messages further down, and a multiple selection comes back separated by nulls rather
// than spaces.
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// What an explorer-style hook's child dialog hears (WM_NOTIFY, lParam an OFNOTIFYW).
typedef struct _OFNOTIFYW {
    // Must stay the first member: the receiver reads lParam as an NMHDR first, looks at its code,
    // and only then treats the same address as an OFNOTIFYW.
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
} OFNOTIFYW, *LPOFNOTIFYW, OFNOTIFY, *LPOFNOTIFY;

// Unsigned on purpose, as NMHDR's code is a UINT: 0U - 601U wraps to 0xFFFFFDA7. The codes count
// down from here, so CDN_FILEOK is 0xFFFFFDA2, and a range test reads code <= CDN_FIRST && code >=
// CDN_LAST.
#define CDN_FIRST (0U - 601U)
#define CDN_LAST (0U - 699U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
#define CDN_INCLUDEITEM (CDN_FIRST - 0x0007)

// What the hook's child dialog asks of its parent, the file dialog.
#define CDM_FIRST (WM_USER + 100)
// Unlike the CDN_ codes these count upwards, so CDM_FIRST is the lower bound of a range test and
// this the upper.
#define CDM_LAST (WM_USER + 200)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_GETFOLDERIDLIST (CDM_FIRST + 0x0003)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// In these macros d is the file dialog itself, which is the parent of the hook's child window. The
// size m is in characters and travels in WPARAM, the buffer s in LPARAM, the reverse of the
// macro's argument order. The cast to int keeps a negative failure result negative.
#define CommDlg_OpenSave_GetSpec(d, s, m) ((int)SendMessageW((d), CDM_GETSPEC, (WPARAM)(m), (LPARAM)(s)))
#define CommDlg_OpenSave_GetFilePath(d, s, m) ((int)SendMessageW((d), CDM_GETFILEPATH, (WPARAM)(m), (LPARAM)(s)))
#define CommDlg_OpenSave_GetFolderPath(d, s, m) ((int)SendMessageW((d), CDM_GETFOLDERPATH, (WPARAM)(m), (LPARAM)(s)))
// The cast to LPARAM accepts any pointer, so an 8-bit string passed as text compiles without a
// word; it has to be wide.
#define CommDlg_OpenSave_SetControlText(d, id, text) ((void)SendMessageW((d), CDM_SETCONTROLTEXT, (WPARAM)(id), (LPARAM)(text)))
#define CommDlg_OpenSave_HideControl(d, id) ((void)SendMessageW((d), CDM_HIDECONTROL, (WPARAM)(id), 0))
#define CommDlg_OpenSave_SetDefExt(d, ext) ((void)SendMessageW((d), CDM_SETDEFEXT, 0, (LPARAM)(ext)))

// Control identifiers of the file dialog: dlgs.h.

// Registered message names of the old-style hooks.
#define LBSELCHSTRINGW L"commdlg_LBSelChangedNotify"
// These are names, not message numbers. RegisterWindowMessageW turns one into a number at run
// time, so a window procedure compares against a stored variable and cannot use a case label.
#define SHAREVISTRINGW L"commdlg_ShareViolation"
#define FILEOKSTRINGW L"commdlg_FileNameOK"
#define COLOROKSTRINGW L"commdlg_ColorOK"
#define SETRGBSTRINGW L"commdlg_SetRGBColor"
#define HELPMSGSTRINGW L"commdlg_help"
#define FILEOKSTRING FILEOKSTRINGW
#define LBSELCHSTRING LBSELCHSTRINGW
#define SETRGBSTRING SETRGBSTRINGW
#define COLOROKSTRING COLOROKSTRINGW

// FALSE means either that the user cancelled or that the call failed; CommDlgExtendedError tells
// them apart. The same holds for the other dialogs here that return BOOL.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
// Not a BOOL: 0 is success, a positive result is the buffer size needed in characters, and a
// negative one means the name is invalid.
short GetFileTitleW(LPCWSTR lpszFile, LPWSTR Buf, WORD cchSize);
// Being macros, these rename every later use of the plain word, including a class method called
// GetOpenFileName, in each file that includes this header.
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define GetFileTitle GetFileTitleW

// ---------------------------------------------------------------------------
// Colours

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    // Declared HWND, as in the Windows structure, so a module handle needs a cast to go in.
    HWND hInstance;
    // Receives the chosen colour; it also supplies the initial one, but only with CC_RGBINIT.
    COLORREF rgbResult;
    COLORREF *lpCustColors;       // 16 custom colours, kept between calls by the caller
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW, CHOOSECOLOR, *LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

BOOL ChooseColorW(LPCHOOSECOLORW lpcc);
#define ChooseColor ChooseColorW

// ---------------------------------------------------------------------------
// Fonts

typedef struct tagCHOOSEFONTW {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    // Receives the chosen font. Its contents also preselect one when CF_INITTOLOGFONTSTRUCT is
    // set.
    LPLOGFONTW lpLogFont;
    INT iPointSize;               // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    WORD wReserved;
    // The size limits are in whole points and apply with CF_LIMITSIZE, while iPointSize is in
    // tenths: a limit of 12 matches an iPointSize of 120. A maximum below the minimum has its own
    // error, CFERR_MAXLESSTHANMIN.
    INT nSizeMin;
    INT nSizeMax;
} CHOOSEFONTW, *LPCHOOSEFONTW, CHOOSEFONT, *LPCHOOSEFONT;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
// Two bits, value 3. Flags & CF_BOTH is also nonzero when just one of them is set, so a test for
// both must compare the result with CF_BOTH.
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_ENABLETEMPLATE 0x00000010
#define CF_ENABLETEMPLATEHANDLE 0x00000020
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
#define CF_SCRIPTSONLY CF_ANSIONLY
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOOEMFONTS CF_NOVECTORFONTS
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_WYSIWYG 0x00008000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000
#define CF_SELECTSCRIPT 0x00400000
#define CF_NOSCRIPTSEL 0x00800000
#define CF_NOVERTFONTS 0x01000000

// Bits for nFontType that combine where the font came from with its style: a bold italic screen
// font is 0x2000 | 0x0100 | 0x0200 = 0x2300. All of them fit its WORD.
#define SIMULATED_FONTTYPE 0x8000
#define PRINTER_FONTTYPE 0x4000
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

BOOL ChooseFontW(LPCHOOSEFONTW lpcf);
#define ChooseFont ChooseFontW

// ---------------------------------------------------------------------------
// Printing. hDevMode holds a DEVMODEW (wingdi.h) and hDevNames a DEVNAMES,
// both in movable global memory owned by the caller; the dialog frees and
// replaces them when it changes printer.

// Offsets are in characters from the structure's start.
typedef struct tagDEVNAMES {
    // Lock the global block, cast its address to LPCWSTR and then add the offset. Adding to a
    // DEVNAMES pointer would step by whole structures instead of characters.
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

typedef struct tagPDW {
    DWORD lStructSize;
    HWND hwndOwner;
    // Read both handles back from the structure after the call. A copy taken before it may name a
    // block the dialog has already freed.
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    // Filled in when PD_RETURNDC or PD_RETURNIC is set; the caller then owns it and releases it
    // with DeleteDC.
    HDC hDC;
    DWORD Flags;
    // The range is inclusive and counts when PD_PAGENUMS is set. As a WORD it cannot go past page
    // 65535; PRINTPAGERANGE uses DWORD.
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGW, *LPPRINTDLGW, PRINTDLG, *LPPRINTDLG;

// Zero, so Flags & PD_ALLPAGES is never true. All pages is what remains when PD_SELECTION,
// PD_PAGENUMS and PD_CURRENTPAGE are all clear.
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
// The same bit as the next name, so the two cannot be told apart in Flags.
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000
#define PD_CURRENTPAGE 0x00400000
#define PD_NOCURRENTPAGE 0x00800000
#define PD_EXCLUSIONFLAGS 0x01000000
#define PD_USELARGETEMPLATE 0x10000000

typedef struct tagPRINTPAGERANGE {
    // Both ends belong to the range: 3 to 5 is three pages.
    DWORD nFromPage;
    DWORD nToPage;
} PRINTPAGERANGE, *LPPRINTPAGERANGE;

typedef struct tagPDEXW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    DWORD Flags2;
    DWORD ExclusionFlags;
    // The number of ranges in use in lpPageRanges, whereas nMaxPageRanges is the array's capacity,
    // which the caller allocates.
    DWORD nPageRanges;
    DWORD nMaxPageRanges;
    LPPRINTPAGERANGE lpPageRanges;
    DWORD nMinPage;
    DWORD nMaxPage;
    DWORD nCopies;
    HINSTANCE hInstance;
    LPCWSTR lpPrintTemplateName;
    struct IUnknown *lpCallback;
    DWORD nPropertyPages;
    struct _PSP **lphPropertyPages;
    DWORD nStartPage;
    // Says how the dialog was closed. A successful return from PrintDlgExW does not mean print,
    // because cancelling succeeds too and leaves PD_RESULT_CANCEL here.
    DWORD dwResultAction;
} PRINTDLGEXW, *LPPRINTDLGEXW, PRINTDLGEX, *LPPRINTDLGEX;

#define START_PAGE_GENERAL 0xffffffff
#define PD_RESULT_CANCEL 0
#define PD_RESULT_PRINT 1
// The user applied changes and then closed without printing: keep the new settings, but start no
// job.
#define PD_RESULT_APPLY 2
#define PD_EXCL_COPIESANDCOLLATE (DM_COPIES | DM_COLLATE)

typedef struct tagPSDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    // A4 is 21000 by 29700 with PSD_INHUNDREDTHSOFMILLIMETERS and about 8268 by 11693 with
    // PSD_INTHOUSANDTHSOFINCHES.
    POINT ptPaperSize;            // in the units the flags name
    RECT rtMinMargin;
    // Four widths rather than a rectangle: each member is the distance from its own edge of the
    // paper, so right minus left means nothing. It supplies the initial margins only with
    // PSD_MARGINS.
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPAGESETUPHOOK lpfnPageSetupHook;
    LPPAGEPAINTHOOK lpfnPagePaintHook;
    LPCWSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGW, *LPPAGESETUPDLGW, PAGESETUPDLG, *LPPAGESETUPDLG;

// This and the next name are both 0 and describe the default; test for the nonzero flags instead.
#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INWININIINTLMEASURE 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEMARGINS 0x00000010
// Not interchangeable with the PD_ flags even where the names look alike: 0x00000020 here disables
// a button, but in PRINTDLGW it is PD_PRINTTOFILE.
#define PSD_DISABLEPRINTER 0x00000020
#define PSD_NOWARNING 0x00000080
#define PSD_DISABLEORIENTATION 0x00000100
#define PSD_DISABLEPAPER 0x00000200
#define PSD_RETURNDEFAULT 0x00000400
#define PSD_SHOWHELP 0x00000800
#define PSD_ENABLEPAGESETUPHOOK 0x00002000
#define PSD_ENABLEPAGESETUPTEMPLATE 0x00008000
#define PSD_ENABLEPAGESETUPTEMPLATEHANDLE 0x00020000
#define PSD_ENABLEPAGEPAINTHOOK 0x00040000
#define PSD_DISABLEPAGEPAINTING 0x00080000
#define PSD_NONETWORKBUTTON 0x00200000

BOOL PrintDlgW(LPPRINTDLGW pPD);
// Returns an HRESULT, where success is S_OK, which is 0. Testing it like the BOOL of PrintDlgW
// would invert the meaning; use SUCCEEDED or FAILED.
HRESULT PrintDlgExW(LPPRINTDLGEXW pPD);
BOOL PageSetupDlgW(LPPAGESETUPDLGW ppsd);
#define PrintDlg PrintDlgW
#define PrintDlgEx PrintDlgExW
#define PageSetupDlg PageSetupDlgW

// ---------------------------------------------------------------------------
// Errors (CommDlgExtendedError; 0 when the user cancelled)

#define CDERR_DIALOGFAILURE 0xFFFF
// The top hex digit gives the family: 0 general, 1 printing, 2 fonts, 3 files, 5 colours.
// FNERR_BUFFERTOOSMALL, 0x3003, is thus a file error. CDERR_DIALOGFAILURE, 0xFFFF, fits no family
// and needs its own test.
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_DEFAULTDIFFERENT 0x100C
#define CFERR_NOFONTS 0x2001
#define CFERR_MAXLESSTHANMIN 0x2002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CCERR_CHOOSECOLORCODES 0x5000

// Ask straight after the dialog returns, since a later common dialog call replaces the value.
DWORD CommDlgExtendedError();

// Not Windows: the simplest answer of every file dialog, kept for callers
// that only need a name. The hook fills lpstrFile and returns whether a name
// was chosen; nothing is checked and no notification is sent. Tests that
// drive a dialog's notifications use the answers of vncommdlg.h instead.
typedef BOOL (*VN_FILEDIALOG_HOOK)(LPOPENFILENAMEW lpofn, BOOL bOpen);
// One hook serves both directions and tells them apart by bOpen. It has to keep within nMaxFile
// itself when it writes the name. The type carries no context argument, so any state the hook
// needs must be reachable from a plain function.
VN_FILEDIALOG_HOOK VnSetFileDialogHook(VN_FILEDIALOG_HOOK pfnHook);
