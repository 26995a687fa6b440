/*
 * Leads the user down the category tree one level at a time: activation lists the sub-categories
 * of the wizard's current path on the radio buttons, and Next appends the chosen name to that
 * path. The path lives in the wizard, so the same page serves level after level and Back only has
 * to shorten it. A level without sub-categories hands over to the file page.
 */
#include "browser/wizards/DataWzCategoryQ.h"

#include "model/base/KArrayG.h"

#include "Vectrine/WizardsRes.h"

IMPLEMENT_DYNAMIC(CDataWzCategoryQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzCategoryQ, CDataWzPage)
    ON_CONTROL_RANGE(BN_CLICKED, FirstButton, FirstButton + ButtonCount - 1, &CDataWzCategoryQ::OnCategoryButton)
END_MESSAGE_MAP()

CDataWzCategoryQ::CDataWzCategoryQ() : CDataWzPage(DataWizardPages::Category)
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

BOOL CDataWzCategoryQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    const bool first = m_pWizard->IsAtRoot() && m_pWizard->GetFirstPageTemplate() < 1;
    SetWizardButtons(first ? PSWIZB_NEXT : (PSWIZB_BACK | PSWIZB_NEXT));
    const CString path = m_pWizard->GetCurrentPath();
    m_pWizard->ListSubcategories(path, m_names);
    SortStringArray(m_names);
    // This must follow the sort, as the index counts in button order. A name that is not found
    // gives 0, so the first button is then checked.
    m_selected = IndexOfNameNoCase(m_names, m_pWizard->GetRememberedChild());

    CString prompt;
    if (m_pWizard->IsAtRoot())
        prompt = CDataWizard::GetCategoryText(path);
    else
        prompt.LoadString(IDS_WIZARD_CHOOSE_SUBCATEGORY);
    SetDlgItemText(DataWizardControls::Prompt, prompt);
    for (int i = 0; i < ButtonCount; ++i) {
        CWnd* pButton = GetDlgItem(FirstButton + i);
        if (pButton == nullptr)
            continue;
        if (i < m_names.GetSize()) {
            // The leading # is dropped from the label only; m_names keeps it, because the paths
            // built from it need the real key name.
            CString name = m_names[i];
            if (!name.IsEmpty() && name[0] == L'#')
                name = name.Mid(1);
            pButton->SetWindowText(CDataWizard::DoubleAmpersands(name));
            pButton->ShowWindow(SW_SHOW);
        } else {
            pButton->ShowWindow(SW_HIDE);
        }
    }
    CheckRadioButton(FirstButton, FirstButton + ButtonCount - 1, FirstButton + m_selected);
    // Checking a button by code sends no BN_CLICKED, so the hint and the remembered path are
    // brought up to date by a direct call.
    OnCategoryClicked();
    return TRUE;
}

void CDataWzCategoryQ::OnCategoryButton(UINT) { OnCategoryClicked(); }

void CDataWzCategoryQ::OnCategoryClicked()
{
    for (int i = 0; i < ButtonCount; ++i)
        if (IsDlgButtonChecked(FirstButton + i) == BST_CHECKED)
            m_selected = i;
    if (m_selected < m_names.GetSize()) {
        const CString child = m_pWizard->GetCurrentPath() + L"\\" + m_names[m_selected];
        m_pWizard->RememberPath(child);
        SetDialogItemText(this, DataWizardControls::Hint, CDataWizard::GetCategoryText(child), nullptr);
    }
}

LRESULT CDataWzCategoryQ::OnWizardBack()
{
    if (m_pWizard->IsAtRoot()) {
        m_pWizard->SetQuestion(DataWizardPosition::FirstPage);
    } else {
        m_pWizard->SetCurrentPath(CDataWizard::ParentOf(m_pWizard->GetCurrentPath()));
        m_pWizard->SetQuestion(DataWizardPosition::CategoryPage);
    }
    return m_pWizard->GetPageTemplate();
}

LRESULT CDataWzCategoryQ::OnWizardNext()
{
    if (m_selected < m_names.GetSize())
        m_pWizard->SetCurrentPath(m_pWizard->GetCurrentPath() + L"\\" + m_names[m_selected]);
    // The path has already moved down, so this asks for the children of the choice, not for the
    // names on the buttons.
    m_pWizard->ListSubcategories(m_pWizard->GetCurrentPath(), m_names);
    m_pWizard->SetQuestion(m_names.GetSize() > 0 ? DataWizardPosition::CategoryPage : DataWizardPosition::FilePage);
    return m_pWizard->GetPageTemplate();
}
