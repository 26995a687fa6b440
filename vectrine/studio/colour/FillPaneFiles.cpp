// The Swatches pane's commands on what it keeps on disk: the palette files
// and the user's bitmap categories.
#include "studio/colour/FillPane.h"

#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/colour/AppPalettes.h"
#include "studio/colour/PaletteNameDlg.h"
#include "studio/colour/SwatchPaneParts.h"
#include "studio/frame/CollectionNames.h"
#include "studio/frame/StudioConfirm.h"

#include "Vectrine/StudioCollectionsRes.h"

#include <Common/ResString.h>
#include <QUI/MenuMgr.h>

#include <Kernel/Ptr.h>

// The base menu is extended by what the grid shows: bitmap categories and palette files add their
// own commands, while the document palette and the gradients leave it as it comes.
HMENU FillPane::GetContextMenu()
{
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatch");
    if (hMenu == nullptr)
        return nullptr;
    if (m_category == CategoryBitmap) {
        AppendNamedMenuItems(hMenu, L"VectrineStudioBitmapCategory");
        // The command that deletes a category is greyed unless the category shown is one of the
        // user's.
        if (!CBitmapCategoryTable::Instance().IsUserCategory(m_bitmapCategory))
            ::EnableMenuItem(hMenu, ID_SWATCH_DELETE_CATEGORY, MF_BYCOMMAND | MF_GRAYED);
    } else if (m_category == CategoryPalettes) {
        AppendNamedMenuItems(hMenu, L"VectrineStudioPaletteCategory");
    }
    return hMenu;
}

// True means the id was one of these four, even if the user then cancelled or the command failed;
// false leaves the id to the caller.
bool FillPane::OnFileCommand(UINT id)
{
    switch (id) {
    case ID_SWATCH_ADD_PALETTE: AddNewPalette(); return true;
    case ID_SWATCH_DELETE_PALETTE: DeletePalette(); return true;
    case ID_SWATCH_ADD_CATEGORY: AddBitmapCategory(); return true;
    case ID_SWATCH_DELETE_CATEGORY: DeleteBitmapCategory(); return true;
    default: return false;
    }
}

void FillPane::AddNewPalette()
{
    CPaletteNameDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString name = dialog.GetName();
    // The name is checked without its extension, which is added further down, so the user types
    // "Warm" and gets "Warm.plt".
    const CollectionNameProblem problem = CheckCollectionName(name, L".plt");
    if (problem == CollectionNameProblem::Empty) {
        AfxMessageBox(IDS_PALETTE_NAME_EMPTY);
        return;
    }
    // Nothing that would leave the palettes folder or not fit a file name.
    if (problem != CollectionNameProblem::None) {
        CString message;
        message.Format(QCResString(CollectionNameMessage(problem)), kCollectionNameForbidden);
        AfxMessageBox(message);
        return;
    }
    const CString fileName = name + L".plt";
    Kernel::CPtr<CColourTableVnUser> palette(new CColourTableVnUser(fileName));
    if (palette->GetPath().IsEmpty())
        return;
    // This test must come before SaveToFile, so that a new palette does not take the place of a
    // file that already has its name.
    if (::GetFileAttributesW(palette->GetPath().GetPathName()) != INVALID_FILE_ATTRIBUTES) {
        AfxMessageBox(IDS_PALETTE_EXISTS);
        return;
    }
    if (!palette->SaveToFile()) {
        AfxMessageBox(IDS_PALETTE_NOT_SAVED);
        return;
    }
    CAppPalettes& palettes = GetAppPalettes();
    // The list has to be read again before the search, since the new file is known by its index
    // there. Index 3 is then shown through command 2024 + 3 = 2027.
    palettes.RescanPaletteFiles();
    const int index = palettes.FindPaletteFile(fileName);
    if (index >= 0)
        SendMessage(WM_COMMAND, IdPaletteFirst + static_cast<UINT>(index));
}

void FillPane::DeletePalette()
{
    CAppPalettes& palettes = GetAppPalettes();
    // The last palette file stays.
    if (palettes.GetFileCount() == 1 || m_paletteIndex < 0 || m_paletteIndex >= palettes.GetFileCount())
        return;
    // The prompt drops the four characters of ".plt", so "Warm.plt" is asked about as "Warm".
    const CString fileName = palettes.GetFileName(m_paletteIndex);
    CString prompt;
    prompt.Format(QCResString(IDS_DELETE_PALETTE), static_cast<LPCWSTR>(fileName.Left(fileName.GetLength() - 4)));
    if (!ConfirmStudioDelete(prompt))
        return;
    const CColourTableVnUser file(fileName);
    // The file goes first and the list entry after it: when the deletion fails, the list and the
    // shown index stay as they were.
    if (file.GetPath().IsEmpty() || !::DeleteFileW(file.GetPath().GetPathName()))
        return;
    palettes.RemovePaletteFile(m_paletteIndex);
    // The old index now means another palette or lies past the end, so the pane returns to the
    // first one, command 2024.
    m_paletteIndex = 0;
    SendMessage(WM_COMMAND, IdPaletteFirst);
}

void FillPane::AddBitmapCategory()
{
    // The other panes and views are told only when the helper reports success.
    if (AddUserBitmapCategory(this, m_bitmapCategory))
        NotifyColours();
}

void FillPane::DeleteBitmapCategory()
{
    if (DeleteUserBitmapCategory(m_bitmapCategory))
        NotifyColours();
}
