/*
 * Moves the studio's layout flag and pane order between the studio manager and the page's
 * controls. Opening the page lists each pane's title with the pane's pointer as item data, and the
 * buttons then reorder the list alone. Nothing reaches the studio until OK, which sets the flag
 * and numbers the panes by their place in the list, so every entry must keep its pointer.
 */
#include "dialogs/options/StudioOptionPage.h"

#include "studio/frame/StudioManager.h"
#include "Vectrine/OptionsRes.h"

#include <afxframe.h>

BEGIN_MESSAGE_MAP(CStudioOptionPage, OptionsManagerPage)
    ON_BN_CLICKED(IDC_STUDIO_MOVE_UP, &CStudioOptionPage::OnMoveUp)
    ON_BN_CLICKED(IDC_STUDIO_MOVE_DOWN, &CStudioOptionPage::OnMoveDown)
    ON_LBN_SELCHANGE(IDC_STUDIO_ORDER, &CStudioOptionPage::OnSelChange)
END_MESSAGE_MAP()

CStudioOptionPage::CStudioOptionPage(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_STUDIO, pDoc, pManager)
{
}

CListBox& CStudioOptionPage::List() { return *static_cast<CListBox*>(GetDlgItem(IDC_STUDIO_ORDER)); }

BOOL CStudioOptionPage::OnInitDialog()
{
    CStudioManager* pStudio = GetStudioManager();
    // Set before the base class call, whose first exchange copies it to the check box.
    if (pStudio != nullptr)
        m_bAutoOptimise = !pStudio->GetFarm().GetIgnoreFixedSize();
    const BOOL result = OptionsManagerPage::OnInitDialog();
    CListBox& list = List();
    list.ResetContent();
    for (int i = 0; pStudio != nullptr && i < pStudio->GetPaneCount(); ++i) {
        VNDockPane* pPane = pStudio->GetPane(i);
        if (pPane == nullptr)
            continue;
        // InsertString refuses an index beyond the present count; the pane then goes in through
        // AddString.
        int at = list.InsertString(pPane->GetCollapseOrder(), pPane->GetTitle());
        if (at < 0)
            at = list.AddString(pPane->GetTitle());
        list.SetItemDataPtr(at, pPane);
    }
    list.SetCurSel(0);
    UpdateButtons();
    return result;
}

void CStudioOptionPage::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_STUDIO_AUTO_OPTIMISE, m_bAutoOptimise);
}

void CStudioOptionPage::OnMoveUp() { Move(-1); }
void CStudioOptionPage::OnMoveDown() { Move(1); }
void CStudioOptionPage::OnSelChange() { UpdateButtons(); }

void CStudioOptionPage::Move(int by)
{
    CListBox& list = List();
    const int from = list.GetCurSel();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= list.GetCount())
        return;
    CString text;
    // DeleteString discards the entry's text and pointer, so both are taken first.
    list.GetText(from, text);
    void* pData = list.GetItemDataPtr(from);
    list.DeleteString(from);
    list.InsertString(to, text);
    list.SetItemDataPtr(to, pData);
    list.SetCurSel(to);
    UpdateButtons();
}

void CStudioOptionPage::UpdateButtons()
{
    CListBox& list = List();
    const int selected = list.GetCurSel();
    GetDlgItem(IDC_STUDIO_MOVE_UP)->EnableWindow(selected > 0);
    // With no selection the index is -1 and both buttons are disabled. Of three entries, index 2
    // is not below 2, so Down is disabled there.
    GetDlgItem(IDC_STUDIO_MOVE_DOWN)->EnableWindow(selected >= 0 && selected < list.GetCount() - 1);
}

void CStudioOptionPage::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (CStudioManager* pStudio = GetStudioManager()) {
        QUI::Dock::Farm& farm = pStudio->GetFarm();
        // The box is the flag's opposite, so equal values mean a change: ticked while fixed sizes
        // are ignored clears the flag and lays out again.
        if ((m_bAutoOptimise != FALSE) == farm.GetIgnoreFixedSize()) {
            farm.SetIgnoreFixedSize(!m_bAutoOptimise);
            farm.UpdateLayout();
            if (CFrameWnd* pFrame = pStudio->GetMainFrame())
                pFrame->RecalcLayout();
        }
    }
    CListBox& list = List();
    for (int i = 0; i < list.GetCount(); ++i)
        static_cast<VNDockPane*>(list.GetItemDataPtr(i))->SetCollapseOrder(i);
    QUIPageDlg::OnOK();
}
