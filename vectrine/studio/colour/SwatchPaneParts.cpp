/*
 * Supplies helpers for swatch panes: creating the buttons, building and tracking menus, and
 * changing the user's bitmap categories. The category functions work on the shared
 * CBitmapCategoryTable and take the pane's current category, by reference where they may change
 * it. Their results tell the caller whether anything changed, so that it can refresh.
 */
#include "studio/colour/SwatchPaneParts.h"

#include "model/bitmaps/BitmapCategoryTable.h"
#include "importexport/FilterRegistry.h"
#include "studio/frame/StudioConfirm.h"
#include "studio/panes/PortfolioCategoryDlg.h"
#include "dialogs/controls/VNProgress.h"

#include "Vectrine/StudioCollectionsRes.h"

#include <Common/ResString.h>

#include <QUI/MenuMgr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <afxdlgs.h>

#include <vector>

// Stops at the first button that fails. The size is a placeholder until the pane lays itself out,
// and the images must outlive the buttons, which are given their address.
bool CreatePaneButtons(CWnd* pParent, CBitmap& images, std::initializer_list<PaneButton> buttons)
{
    const CRect none(0, 0, 10, 10);
    for (const PaneButton& b : buttons) {
        if (!b.button.Create(none, pParent, b.id))
            return false;
        b.button.SetImage(&images, b.image);
        b.button.SetTooltip(b.tip);
    }
    return true;
}

// Copies text and command of each item of the named menu behind a separator, then destroys the
// source menu. If there is no such menu, hMenu doesn't even get the separator.
void AppendNamedMenuItems(HMENU hMenu, LPCTSTR name)
{
    HMENU hItems = QUIMenuMgr::Instance().GetDefaultMenu(name);
    if (hItems == nullptr)
        return;
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < ::GetMenuItemCount(hItems); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(hItems, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        ::AppendMenuW(hMenu, MF_STRING, ::GetMenuItemID(hItems, i), text);
    }
    ::DestroyMenu(hItems);
}

void AppendBitmapCategories(CMenu& menu, int current, bool separateUser, UINT firstId, int maxListed)
{
    const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    // Starting as true suppresses the separator for callers that don't want one.
    bool separated = !separateUser;
    // The limit keeps the commands inside the id range that the caller reserved for categories.
    for (int i = 0; i < table.GetCount() && i < maxListed; ++i) {
        // The user's own categories after a separator.
        if (table.IsUserCategory(i) && !separated && i > 0) {
            menu.AppendMenu(MF_SEPARATOR);
            separated = true;
        }
        CString name = table.GetCategoryName(i);
        // A single ampersand in a menu marks the next letter as a shortcut; doubled, it shows as
        // itself, so "Black & White" reads correctly.
        name.Replace(L"&", L"&&");
        menu.AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), firstId + static_cast<UINT>(i), name);
    }
}

// Takes over the menu: the CMenu destroys it once tracking ends. A null handle fails to attach and
// shows nothing.
void TrackOptionsMenu(CWnd* pOwner, HMENU hMenu, CPoint screen)
{
    CMenu menu;
    if (menu.Attach(hMenu))
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, pOwner);
}

void ReportUnloadablePicture(const CString& path)
{
    CString text;
    text.Format(L"Failed to load %s.", path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Returns the number of pictures added, 0 when the category isn't the user's own or the dialog is
// cancelled.
int AddBitmapsToCategory(CWnd* pParent, int category)
{
    CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    if (category < 0 || category >= table.GetCount() || !table.IsUserCategory(category))
        return 0;
    CString filters;
    GetFilterRegistry().BuildRasterImportFilterString(filters);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, filters,
                       pParent);
    dialog.m_ofn.lpstrTitle = L"Add Image To Gallery";
    if (dialog.DoModal() != IDOK)
        return 0;
    CWaitCursor wait;
    // The paths are gathered first because the progress range needs their number.
    std::vector<CString> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
        paths.push_back(dialog.GetNextPathName(pos));
    // One step a picture that joins the category.
    VNProgress progress(0, static_cast<int>(paths.size()), 1);
    progress.ShowCaption(AfxGetMainWnd(), IDS_IMPORTING_BITMAP_FILLS);
    progress.Restart();
    int added = 0;
    for (const CString& path : paths) {
        QuarnGDI::CLtBitmap picture;
        // A file that can't be loaded is reported and skipped, and the rest still go in.
        if (!picture.Load(path, 24)) {
            ReportUnloadablePicture(path);
            continue;
        }
        if (table.AddBitmap(path, category, picture)) {
            ++added;
            progress.Step();
        }
    }
    // Skipped files make no step, so five paths with one failure stop at four; this finishes the
    // bar.
    progress.Complete();
    // Rescanning and notifying once after the loop spares doing so for each picture.
    if (added > 0) {
        table.Rescan(category);
        table.Notify(category);
    }
    return added;
}

bool AddUserBitmapCategory(CWnd* pParent, int& category)
{
    PortfolioCategoryDlg dialog(CString(), CString(), false, true, QCResString(IDS_ADD_CATEGORY), L"New Category Name",
                                pParent);
    if (dialog.DoModal() != IDOK)
        return false;
    CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
    // Taken before the call because a new category joins at the end: with six present, the new one
    // is number 6.
    const int index = categories.GetCount();
    if (!categories.NewCategory(dialog.GetName())) {
        AfxMessageBox(IDS_CATEGORY_EXISTS);
        return false;
    }
    category = index;
    return true;
}

// Refuses -1 and any category that isn't the user's own, then asks before deleting.
bool DeleteUserBitmapCategory(int& category)
{
    CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
    if (category < 0 || !categories.IsUserCategory(category))
        return false;
    CString prompt;
    prompt.Format(QCResString(IDS_DELETE_CATEGORY), static_cast<LPCWSTR>(categories.GetCategoryName(category)));
    if (!ConfirmStudioDelete(prompt))
        return false;
    categories.DeleteCategory(category);
    // The old index may now be another category or past the end, so the choice returns to the
    // first one, or to -1 when none is left.
    category = categories.GetCount() > 0 ? 0 : -1;
    return true;
}
