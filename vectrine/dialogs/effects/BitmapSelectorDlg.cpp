/*
 * Lets the user choose a bitmap by category and swatch, and keeps the choice as indexes and a file
 * path. OnControlsReady puts a grid in the template's placeholder, lists the categories and
 * restores the last choice from the profile; ShowCategory refills the grid whenever the category
 * changes. OnOK captures the choice while the controls still exist, so LoadChosenBitmap can work
 * from m_file after the dialog has closed.
 */
#include "dialogs/effects/BitmapSelectorDlg.h"

#include "Vectrine/AttributesRes.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/FillSharedBitmap.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnUiGdi/GridFillCell.h>

#include <memory>

namespace {

constexpr int kRows = 3;
constexpr int kColumns = 3;

} // namespace

BEGIN_MESSAGE_MAP(CBitmapSelectorDlg, CAnsweredDialog)
    ON_LBN_SELCHANGE(IDC_SELECTOR_CATEGORIES, &CBitmapSelectorDlg::OnCategoryChanged)
END_MESSAGE_MAP()

CBitmapSelectorDlg::CBitmapSelectorDlg(bool transparency, UINT templateId, CWnd* pParent)
    : CAnsweredDialog(templateId, pParent), m_transparency(transparency)
{
}

CBitmapSelectorDlg::~CBitmapSelectorDlg() = default;

void CBitmapSelectorDlg::OnControlsReady()
{
    // The grid takes over the placeholder's rectangle and control id. The rectangle is read before
    // the window is destroyed and converted, since GetWindowRect gives screen coordinates and
    // Create expects the dialog's.
    if (CWnd* pPlaceholder = GetDlgItem(IDC_SELECTOR_GRID)) {
        CRect rect;
        pPlaceholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pPlaceholder->DestroyWindow();
        m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this, IDC_SELECTOR_GRID);
    }
    const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    for (int i = 0; i < table.GetCount(); ++i)
        SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(table.GetCategoryName(i).GetString()));
    CWinApp* pApp = AfxGetApp();
    int category = pApp->GetProfileInt(RegistrySection, L"LastBitmapCat", 0);
    // A category that has gone since falls back to the first.
    if (category < 0 || category >= table.GetCount())
        category = 0;
    SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_SETCURSEL, category, 0);
    // Called directly because LB_SETCURSEL sends no selection-change notification. It must come
    // before the swatch is restored, as the saved item is checked against the number of cells now
    // in the grid.
    ShowCategory(category);
    const int item = pApp->GetProfileInt(RegistrySection, L"LastBitmapItem", -1);
    if (m_grid.m_hWnd != nullptr)
        m_grid.SetCurSel(item >= 0 && item < m_grid.GetCount() ? item : -1);
}

void CBitmapSelectorDlg::OnCategoryChanged()
{
    // With no selection this passes -1, which ShowCategory shows as an empty, disabled grid.
    ShowCategory(static_cast<int>(SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_GETCURSEL, 0, 0)));
}

// The category's swatches, the grid disabled for a category without any.
// A swatch whose picture cannot be read is left out.
void CBitmapSelectorDlg::ShowCategory(int index)
{
    if (m_grid.m_hWnd == nullptr)
        return;
    // Drawing is held back while the cells are replaced; it must be turned on again, and the grid
    // invalidated, for the new cells to appear.
    m_grid.SetRedraw(FALSE);
    m_grid.RemoveAll();
    CRect client;
    m_grid.GetClientRect(&client);
    // Cells are square, sized by the tighter direction: a client area of 300 by 240 gives min(100,
    // 80) = 80. The lower bound of 1 covers a grid too small to divide.
    m_grid.SetCellSize(std::max(1, std::min(client.Width() / kColumns, client.Height() / kRows)));
    const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    const int count = index >= 0 && index < table.GetCount() ? table.GetBitmapCount(index) : 0;
    m_grid.EnableWindow(count > 0);
    for (int n = 0; n < count; ++n) {
        const std::unique_ptr<CFillSharedBitmap> fill(table.CreateFill(index, n));
        if (fill == nullptr)
            continue;
        CString tip;
        tip.Format(QCResString(IDS_SELECTOR_TIP), n + 1, table.GetBitmapName(index, n).GetString());
        m_grid.AddCell(new QuarnUiGdi::CGridFillCell(*fill, tip));
    }
    m_grid.SetRedraw(TRUE);
    m_grid.Invalidate();
}

// Clears m_file first, so that without a category or swatch no earlier path remains. The source
// picture is preferred, with the thumbnail's path standing in when there is none.
void CBitmapSelectorDlg::Capture()
{
    m_category = static_cast<int>(SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_GETCURSEL, 0, 0));
    m_item = m_grid.m_hWnd != nullptr ? m_grid.GetCurSel() : -1;
    m_file.Empty();
    if (m_category < 0 || m_item < 0)
        return;
    const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
    m_file = table.GetSourcePath(m_category, m_item);
    if (m_file.IsEmpty())
        m_file = table.GetThumbnailPath(m_category, m_item);
}

void CBitmapSelectorDlg::OnOK()
{
    Capture();
    CWinApp* pApp = AfxGetApp();
    // A missing choice is stored as -1, which the range checks in OnControlsReady turn into the
    // first category and no swatch.
    pApp->WriteProfileInt(RegistrySection, L"LastBitmapCat", m_category);
    pApp->WriteProfileInt(RegistrySection, L"LastBitmapItem", m_item);
    CAnsweredDialog::OnOK();
}

Kernel::CPtr<QuarnGDI::CLtBitmap> CBitmapSelectorDlg::LoadChosenBitmap() const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap);
    // An empty path is not loaded at all and ends like a failed load, with the message and a null
    // result.
    if (!m_file.IsEmpty() && bitmap->Load(m_file, -1))
        return bitmap;
    CString message;
    AfxFormatString1(message, IDS_SELECTOR_LOAD_FAILED, m_file);
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    return nullptr;
}
