/*
 * Edits the hints of a list one at a time, with m_nIndex as the position in the list. Show loads
 * the current hint into the controls and Store writes the controls back; both stepping and OK go
 * through Store, so edits are kept as the user moves on. When there is no list, OK leaves a newly
 * made hint in m_pNew instead.
 */
#include "dialogs/PageHintsDlg.h"

#include "Vectrine/PagesRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "core/document/PageHint.h"
#include "core/document/PageHints.h"
#include "view/VectrineView.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CPageHintsDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_PAGE_HINT_PREVIOUS, &CPageHintsDlg::OnPrevious)
    ON_BN_CLICKED(IDC_PAGE_HINT_NEXT, &CPageHintsDlg::OnNext)
END_MESSAGE_MAP()

CPageHintsDlg::CPageHintsDlg(CVectrineView* pView, int spread, CPageHints* pHints, int index)
    : CAnsweredDialog(IDD_PAGE_HINTS, pView), m_pView(pView), m_nSpread(spread), m_pHints(pHints), m_nIndex(index)
{
}

// Null when there is no list or the index is outside it, such as index 3 in a list of three; Show
// and Store both rely on that test.
CPageHint* CPageHintsDlg::Current() const
{
    return m_pHints != nullptr && m_nIndex >= 0 && m_nIndex < m_pHints->GetCount() ? m_pHints->GetAt(m_nIndex) : nullptr;
}

void CPageHintsDlg::OnControlsReady()
{
    if (auto* pKinds = static_cast<CComboBox*>(GetDlgItem(IDC_PAGE_HINT_KIND))) {
        // The position in the combo is used as the hint's kind, so the names are added in kind
        // order.
        for (UINT id : { IDS_PAGE_HINT_KIND_0, IDS_PAGE_HINT_KIND_1, IDS_PAGE_HINT_KIND_2, IDS_PAGE_HINT_KIND_3 }) {
            CString name;
            name.LoadString(id);
            pKinds->AddString(name);
        }
    }
    // Stepping needs a list to step through.
    for (UINT id : { IDC_PAGE_HINT_PREVIOUS, IDC_PAGE_HINT_NEXT })
        if (CWnd* pButton = GetDlgItem(id))
            pButton->EnableWindow(m_pHints != nullptr && m_pHints->GetCount() > 1);
    Show();
}

void CPageHintsDlg::Show()
{
    const CPageHint* pHint = Current();
    CString text;
    if (pHint != nullptr)
        text = pHint->GetText();
    else
        text.LoadString(IDS_PAGE_HINT_TEXT);
    SetDlgItemText(IDC_PAGE_HINT_NOTE, text);
    if (auto* pKinds = static_cast<CComboBox*>(GetDlgItem(IDC_PAGE_HINT_KIND)))
        pKinds->SetCurSel(pHint != nullptr ? std::clamp(pHint->GetKind(), 0, kKinds - 1) : 0);
}

// True means that there was a hint to write to, not that it changed. The hint is touched,
// m_bChanged set and the view redrawn only when the text or the kind differs.
bool CPageHintsDlg::Store()
{
    CString text;
    GetDlgItemText(IDC_PAGE_HINT_NOTE, text);
    auto* pKinds = static_cast<CComboBox*>(GetDlgItem(IDC_PAGE_HINT_KIND));
    // No selection reads as -1, which the clamp turns into kind 0.
    const int kind = std::clamp(pKinds != nullptr ? pKinds->GetCurSel() : 0, 0, kKinds - 1);
    CPageHint* pHint = Current();
    if (pHint == nullptr)
        return false;
    if (pHint->GetText() != text || pHint->GetKind() != kind) {
        pHint->SetText(text);
        pHint->SetKind(kind);
        m_bChanged = true;
        if (m_pView != nullptr && m_nSpread >= 0)
            m_pView->InvalidatePageHint(m_nSpread, *m_pHints, m_nIndex);
    }
    return true;
}

void CPageHintsDlg::Step(int by)
{
    if (m_pHints == nullptr || m_pHints->GetCount() == 0)
        return;
    // Has to come before the index moves, because Store writes to the hint that the index names.
    Store();
    const int count = m_pHints->GetCount();
    // The remainder of a negative number is negative in C++, hence the added count: from 0 back by
    // 1 in a list of 5 gives -1, then 4.
    m_nIndex = ((m_nIndex + by) % count + count) % count;
    Show();
}

void CPageHintsDlg::OnPrevious() { Step(-1); }

void CPageHintsDlg::OnNext() { Step(1); }

void CPageHintsDlg::OnOK()
{
    if (m_pHints == nullptr) {
        m_pNew = new CPageHint;
        CString text;
        GetDlgItemText(IDC_PAGE_HINT_NOTE, text);
        auto* pKinds = static_cast<CComboBox*>(GetDlgItem(IDC_PAGE_HINT_KIND));
        m_pNew->SetText(text);
        m_pNew->SetKind(std::clamp(pKinds != nullptr ? pKinds->GetCurSel() : 0, 0, kKinds - 1));
    } else {
        Store();
    }
    CAnsweredDialog::OnOK();
}
