// Not Windows: answers for the common dialogs, so that a test (or an
// automation run) can answer them without showing anything. One answer per
// kind of dialog; setting one returns the previous. Without an answer and
// without a display, a dialog is cancelled at once.
#pragma once
#include "commdlg.h"

// ---------------------------------------------------------------------------
// Open and save. The answer runs while the dialog exists: its window
// (hwndDialog, the parent of a hook's child dialog, which has had
// WM_INITDIALOG and CDN_INITDONE) is driven as a person would drive it. If the
// answer returns with the dialog still open, the dialog is cancelled.
typedef void (*VN_FILEDIALOG_ANSWER)(HWND hwndDialog, const OPENFILENAMEW *lpofn, BOOL bOpen);
VN_FILEDIALOG_ANSWER VnSetFileDialogAnswer(VN_FILEDIALOG_ANSWER pfnAnswer);

// Goes to a folder (CDN_FOLDERCHANGE).
BOOL VnFileDialogSetFolder(HWND hwndDialog, LPCWSTR lpszFolder);
// Selects names, relative to the folder or absolute (CDN_SELCHANGE). Several
// names count only with OFN_ALLOWMULTISELECT.
BOOL VnFileDialogSelect(HWND hwndDialog, const LPCWSTR *lpszNames, int nCount);
// Chooses a file type, 1-based as nFilterIndex (CDN_TYPECHANGE).
BOOL VnFileDialogSetType(HWND hwndDialog, DWORD nFilterIndex);
// Presses OK: the checks of the flags (OFN_FILEMUSTEXIST, OFN_OVERWRITEPROMPT
// ask through message boxes), then CDN_FILEOK. TRUE when the dialog closed
// with the names; FALSE when it stays open (a check or the hook refused).
BOOL VnFileDialogOK(HWND hwndDialog);
void VnFileDialogCancel(HWND hwndDialog);
// The dialog's control text set by CDM_SETCONTROLTEXT (IDOK, stc3...), or
// null; and whether CDM_HIDECONTROL hid it.
LPCWSTR VnFileDialogControlText(HWND hwndDialog, int nID);
BOOL VnFileDialogControlHidden(HWND hwndDialog, int nID);
// The hook's child dialog (made from the template or empty), or null.
HWND VnFileDialogChild(HWND hwndDialog);

// ---------------------------------------------------------------------------
// Colours. The answer sees the colour and the 16 custom colours the dialog
// opens with, changes them as a person would, and returns TRUE for OK.
typedef struct tagVNCOLORANSWER {
    COLORREF rgbResult;
    COLORREF custColors[16];
    DWORD Flags;
} VNCOLORANSWER;
typedef BOOL (*VN_CHOOSECOLOR_ANSWER)(VNCOLORANSWER *pAnswer);
VN_CHOOSECOLOR_ANSWER VnSetChooseColorAnswer(VN_CHOOSECOLOR_ANSWER pfnAnswer);

// ---------------------------------------------------------------------------
// Fonts. The answer sees the CHOOSEFONTW as given (its LOGFONT filled when
// CF_INITTOLOGFONTSTRUCT), changes the LOGFONT and rgbColors, and returns
// TRUE for OK; the point size and font type follow from the LOGFONT.
typedef BOOL (*VN_CHOOSEFONT_ANSWER)(LPCHOOSEFONTW lpcf);
VN_CHOOSEFONT_ANSWER VnSetChooseFontAnswer(VN_CHOOSEFONT_ANSWER pfnAnswer);

// ---------------------------------------------------------------------------
// Printing and page setup. The answer sees the settings the dialog opens
// with (from the caller's DEVNAMES and DEVMODE, or the default printer),
// changes them and returns TRUE for OK (PrintDlgEx: Print). The device
// L"PDF" is always offered; it prints into a PDF file (szOutput, or the
// DOCINFO's file).
typedef struct tagVNPRINTANSWER {
    WCHAR szDevice[64];
    WCHAR szOutput[260];          // print to file: the file
    DWORD Flags;                  // PD_ALLPAGES, PD_PAGENUMS, PD_SELECTION, PD_CURRENTPAGE, PD_COLLATE, PD_PRINTTOFILE
    DWORD nFromPage;
    DWORD nToPage;
    DWORD nCopies;
    short dmOrientation;          // DMORIENT_
    short dmPaperSize;            // DMPAPER_
    RECT rtMargin;                // page setup: in the units of the PSD_ flags
} VNPRINTANSWER;
// bSetup: the print setup or page setup form rather than the print form.
typedef BOOL (*VN_PRINTDLG_ANSWER)(VNPRINTANSWER *pAnswer, BOOL bSetup);
VN_PRINTDLG_ANSWER VnSetPrintDlgAnswer(VN_PRINTDLG_ANSWER pfnAnswer);

// ---------------------------------------------------------------------------
// Folders (shlobj.h's SHBrowseForFolder). The answer sees the title and the
// folder the dialog opens on (pszFolder, MAX_PATH characters), writes the
// chosen one there, and returns TRUE for OK.
typedef BOOL (*VN_BROWSEFOLDER_ANSWER)(LPCWSTR lpszTitle, LPWSTR pszFolder);
VN_BROWSEFOLDER_ANSWER VnSetBrowseFolderAnswer(VN_BROWSEFOLDER_ANSWER pfnAnswer);
