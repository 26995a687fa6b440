// The shell's drop calls: the file lists that WM_DROPFILES and the CF_HDROP
// clipboard format carry. An HDROP is global memory holding a DROPFILES
// record followed by the names, each with its terminator, and an empty name
// at the end; fWide says whether the names are wide (wchar_t) or 8-bit
// (the ANSI code page).
#pragma once
#include "windef.h"

typedef struct _DROPFILES {
    DWORD pFiles;  // offset of the first name from the record's start
    POINT pt;      // where the drop happened
    BOOL fNC;      // pt in the non-client area (screen coordinates), else client coordinates
    BOOL fWide;
} DROPFILES, *LPDROPFILES;

// iFile 0xFFFFFFFF: the number of names. Otherwise the name's length in
// characters (without the terminator) when lpszFile is null, else the
// characters copied (at most cch - 1, terminated). 0 for a bad handle or index.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
// Where the drop happened; TRUE when in the client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
// Frees the drop's memory.
void DragFinish(HDROP hDrop);
// Whether the window takes files dropped on it (WS_EX_ACCEPTFILES).
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
#define DragQueryFile DragQueryFileW

// Opening a document, folder or address with the program the desktop
// associates with it (its opener, started with an argument vector). Only
// the verbs "open" and none are known. The result is above 32 when the
// opener was started; else SE_ERR_FNF for a missing file or folder,
// SE_ERR_NOASSOC for another verb or when the desktop has no opener.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
#define ShellExecute ShellExecuteW
