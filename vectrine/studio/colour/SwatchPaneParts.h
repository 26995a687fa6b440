// What the Swatches and Transparency panes build alike: their category
// buttons, the menus of bitmap categories and of named menu items, and the
// message of a picture that would not load.
#pragma once

#include <QuarnUiGdi/FlexiDlgButton.h>

#include <afxwin.h>

#include <initializer_list>

struct PaneButton {
    QuarnUiGdi::FlexiDlgButton& button;
    UINT id;
    int image;
    const wchar_t* tip;
};

// Each button made with its image of the strip and its tooltip; false when one cannot be made.
bool CreatePaneButtons(CWnd* pParent, CBitmap& images, std::initializer_list<PaneButton> buttons);
// A separator, then the items of the named menu.
void AppendNamedMenuItems(HMENU hMenu, LPCTSTR name);
// One item per bitmap category (command firstId + i, "&" doubled), the
// current one checked; the user's categories after a separator when asked.
void AppendBitmapCategories(CMenu& menu, int current, bool separateUser, UINT firstId, int maxListed);
// Shows a pane's options menu where the grid was right-clicked, then destroys it.
void TrackOptionsMenu(CWnd* pOwner, HMENU hMenu, CPoint screen);
// A user bitmap category named in the naming dialog, made current; false
// when none was made (cancelled, or the name is taken: said so).
bool AddUserBitmapCategory(CWnd* pParent, int& category);
// The current user category with its pictures, after a question Left Ctrl
// skips; the first category is current afterwards. False when none went.
bool DeleteUserBitmapCategory(int& category);
// "Failed to load <path>."
void ReportUnloadablePicture(const CString& path);
// Pictures chosen in the file dialog ("Add Image To Gallery") become
// thumbnails of the user category; a picture that does not load is named
// and skipped. The number added.
int AddBitmapsToCategory(CWnd* pParent, int category);
