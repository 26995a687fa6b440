/*
 * Moves a typed name between an edit control and m_strName for two small dialogs.
 */
#include "dialogs/document/NameDialogs.h"

#include "Vectrine/ObjectDialogsRes.h"

CAddCategoryDlg::CAddCategoryDlg(CWnd* pParent) : CAnsweredDialog(IDD_ADD_CATEGORY, pParent) {}

void CAddCategoryDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CATEGORY_NAME, m_strName);
    // Must directly follow the DDX call for the same control, which a failed check returns the
    // focus to.
    DDV_MaxChars(pDX, m_strName, kMaxName);
}

CAddInstantEffectDlg::CAddInstantEffectDlg(CWnd* pParent) : CAnsweredDialog(IDD_ADD_INSTANT_EFFECT, pParent) {}

void CAddInstantEffectDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INSTANT_EFFECT_NAME, m_strName);
}
