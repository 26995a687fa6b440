// The shell's folder picker and item identifier lists, as far as the program
// uses them. An item identifier list of ours holds one folder's path; it is
// task memory (CoTaskMemFree or ILFree frees it).
#pragma once
#include "windows.h"

#pragma pack(push, 1)
typedef struct _SHITEMID {
    USHORT cb;                    // the item's size, cb itself included
    BYTE abID[1];
} SHITEMID, *LPSHITEMID;
typedef const SHITEMID *LPCSHITEMID;

typedef struct _ITEMIDLIST {
    SHITEMID mkid;                // items follow each other; a zero cb ends the list
} ITEMIDLIST, *LPITEMIDLIST;
#pragma pack(pop)
typedef const ITEMIDLIST *LPCITEMIDLIST;
typedef ITEMIDLIST *PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST *PCIDLIST_ABSOLUTE;

// The file dialog's shell browser, the answer of its window to WM_USER+7
// (both parameters 0): BrowseObject shows the folder of an item list (flags
// 0). It lives as long as the dialog; no reference is counted.
#define VN_FILEDIALOG_GETSHELLBROWSER (WM_USER + 7)
struct IShellBrowser {
    virtual HRESULT STDMETHODCALLTYPE BrowseObject(PCIDLIST_ABSOLUTE pidl, UINT wFlags) = 0;

protected:
    ~IShellBrowser() = default;
};

typedef int (CALLBACK *BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName;        // MAX_PATH characters: the chosen folder's name
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *PBROWSEINFOW, *LPBROWSEINFOW, BROWSEINFO, *PBROWSEINFO, *LPBROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080
#define BIF_UAHINT 0x00000100
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_NOTRANSLATETARGETS 0x00000400
#define BIF_BROWSEFORCOMPUTER 0x00001000
#define BIF_BROWSEFORPRINTER 0x00002000
#define BIF_BROWSEINCLUDEFILES 0x00004000
#define BIF_SHAREABLE 0x00008000

// What the callback hears, and what it may send back to the dialog's window.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDW 4
#define BFFM_IUNKNOWN 5
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_SETOKTEXT (WM_USER + 105)
#define BFFM_SETEXPANDED (WM_USER + 106)
#define BFFM_VALIDATEFAILED BFFM_VALIDATEFAILEDW
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW

// Null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
// pszPath holds MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
// The list of a folder's path (task memory), or null.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath);
void ILFree(PIDLIST_ABSOLUTE pidl);
UINT ILGetSize(PCIDLIST_ABSOLUTE pidl);
// Bytes from outside (a stored value) taken for an item list: the size of the
// whole list at their start, its ending empty item included, or 0 when they
// hold none: an item shorter than its own count, an item running past the
// bytes, or no ending item within them. Only bytes that pass are handed to
// the functions above.
UINT VnCheckIDList(const void *bytes, size_t size);
#define SHBrowseForFolder SHBrowseForFolderW
#define SHGetPathFromIDList SHGetPathFromIDListW
#define ILCreateFromPath ILCreateFromPathW

// The user's special folders. The profile is the home folder; the roaming and
// the local application data are both the XDG data folder, since nothing
// roams here. CSIDL_FLAG_CREATE makes the folder when it is missing.
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// pszPath holds MAX_PATH characters and gets the folder in the program's
// form, without a trailing backslash. E_INVALIDARG for a folder not known
// here; E_FAIL when the user has no home (see vnfolders.h) or the folder
// cannot be made; HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) when the
// path is too long.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
#define SHGetFolderPath SHGetFolderPathW
