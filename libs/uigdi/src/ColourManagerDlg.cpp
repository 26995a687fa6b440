/*
 * Modal list of colours with buttons to add, edit and delete. The list itself is reached through
 * FillColourGrid, AddColour, ReplaceColour and RemoveColour, while this code handles the selection
 * and the editor dialog. After each change the grid is rebuilt from the list, so the cells do not
 * have to be patched one by one.
 */
#include <QuarnUiGdi/ColourManagerDlg.h>

#include "DialogTemplate.h"

#include <QuarnUiGdi/ColourDlg.h>
#include <QuarnUiGdi/ColourGridCell.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <QuarnGDI/colour/Colour.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CColourManagerDlg, CDialog)

namespace {

CColourManagerDlg::Answer& ManagerAnswer()
{
    // Shared by all dialogs of this class until SetAnswer replaces it.
    static CColourManagerDlg::Answer answer;
    return answer;
}

} // namespace

CColourManagerDlg::CColourManagerDlg(CWnd* pParent) : CDialog()
{
    m_pParentWnd = pParent;
}

CColourManagerDlg::~CColourManagerDlg() = default;

void CColourManagerDlg::SetAnswer(Answer answer)
{
    ManagerAnswer() = std::move(answer);
}

INT_PTR CColourManagerDlg::DoModal()
{
    const CDialogTemplate dialog(L"Colour Manager", 200, 160);
    InitModalIndirect(dialog.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CColourManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    SetWindowPos(nullptr, 0, 0, 300 + window.Width() - client.Width(), 260 + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pGrid = std::make_unique<CGridCtrl>();
    m_pGrid->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(8, 8, 200, 252), this, IdGrid, CGridCtrl::ListStyle);
    m_pGrid->SetCellSize(18);
    const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    m_add.Create(L"Add...", button, CRect(208, 8, 292, 32), this, IdAdd);
    m_edit.Create(L"Edit...", button, CRect(208, 40, 292, 64), this, IdEdit);
    m_delete.Create(L"Delete", button, CRect(208, 72, 292, 96), this, IdDelete);
    // Close carries IDOK, so CDialog ends the dialog without a handler here.
    m_close.Create(L"Close", button | BS_DEFPUSHBUTTON, CRect(208, 228, 292, 252), this, IDOK);
    for (CButton* pButton : { &m_add, &m_edit, &m_delete, &m_close })
        pButton->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    Refill();
    if (Answer answer = ManagerAnswer()) {
        const int result = answer(*this);
        // A result of 0 leaves the dialog open for the user. Any other value becomes the result of
        // DoModal.
        if (result != 0)
            EndDialog(result);
    }
    return TRUE;
}

void CColourManagerDlg::Refill()
{
    const int selected = m_pGrid->GetCurSel();
    m_pGrid->RemoveAll();
    // A cell's position is later passed to ReplaceColour and RemoveColour as the colour's index,
    // so the cells have to be added in that same order.
    FillColourGrid();
    // The old position is selected again if it still exists. Deleting the last cell leaves nothing
    // selected.
    m_pGrid->SetCurSel(selected < m_pGrid->GetCount() ? selected : -1);
}

void CColourManagerDlg::AddNew()
{
    std::unique_ptr<CColourDlg> editor(CreateColourEditor(nullptr));
    // The editor is owned here and may be null, in which case nothing is added. Its colour is read
    // before the editor is destroyed at the end of the function.
    if (editor && editor->DoModal() == IDOK && editor->GetColour() != nullptr) {
        AddColour(*editor->GetColour());
        Refill();
    }
}

void CColourManagerDlg::EditSelected()
{
    const int index = m_pGrid->GetCurSel();
    const auto* pCell = dynamic_cast<const CColourGridCell*>(m_pGrid->GetCell(index));
    // Nothing is edited when there is no cell or the cell is not a colour cell.
    if (pCell == nullptr)
        return;
    std::unique_ptr<CColourDlg> editor(CreateColourEditor(&pCell->GetColour()));
    if (editor && editor->DoModal() == IDOK && editor->GetColour() != nullptr) {
        ReplaceColour(index, *editor->GetColour());
        // Refill empties the grid, so pCell must not be used after this.
        Refill();
    }
}

void CColourManagerDlg::DeleteSelected()
{
    const int index = m_pGrid->GetCurSel();
    if (index < 0)
        return;
    RemoveColour(index);
    Refill();
}

BOOL CColourManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IdAdd: AddNew(); return TRUE;
    case IdEdit: EditSelected(); return TRUE;
    case IdDelete: DeleteSelected(); return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

} // namespace QuarnUiGdi
