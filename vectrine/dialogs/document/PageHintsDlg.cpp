/*
 * Shows, edits, steps through and deletes the page hints of a list, or makes a single new hint
 * when no list is given. A null m_pHints is what selects the second mode throughout. Controls are
 * written back by Store, which runs before each step and on OK, and Show loads them again from the
 * hint at m_nIndex. Edits go straight into the list's hints, so there is no copy to throw away,
 * and m_bChanged tells the caller that something was altered.
 */
#include "dialogs/document/PageHintsDlg.h"

#include "Vectrine/PagesRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/document/PageHint.h"
#include "model/document/PageHints.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "view/VectrineView.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CPageHintsDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_PAGE_HINT_PREVIOUS, &CPageHintsDlg::OnPrevious)
    ON_BN_CLICKED(IDC_PAGE_HINT_NEXT, &CPageHintsDlg::OnNext)
    ON_BN_CLICKED(IDC_PAGE_HINT_VIEW, &CPageHintsDlg::OnViewEdit)
    ON_BN_CLICKED(IDC_PAGE_HINT_DELETE, &CPageHintsDlg::OnDelete)
    ON_BN_CLICKED(IDC_PAGE_HINT_DELETE_ALL, &CPageHintsDlg::OnDeleteAll)
END_MESSAGE_MAP()

CPageHintsDlg::CPageHintsDlg(CVectrineView* pView, int spread, CPageHints* pHints, int index)
    : CAnsweredDialog(IDD_PAGE_HINTS, pView), m_pView(pView), m_nSpread(spread), m_pHints(pHints), m_nIndex(index)
{
}

CPageHint* CPageHintsDlg::Current() const
{
    // Null covers both a missing list and an index outside it, so callers need one test.
    return m_pHints != nullptr && m_nIndex >= 0 && m_nIndex < m_pHints->GetCount() ? m_pHints->GetAt(m_nIndex) : nullptr;
}

void CPageHintsDlg::OnControlsReady()
{
    // The kinds list is reached by its messages: the dialog's control has no
    // combo box object of its own.
    for (UINT id : { IDS_PAGE_HINT_KIND_0, IDS_PAGE_HINT_KIND_1, IDS_PAGE_HINT_KIND_2, IDS_PAGE_HINT_KIND_3 }) {
        CString name;
        name.LoadString(id);
        SendDlgItemMessage(IDC_PAGE_HINT_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    }
    // Stepping needs a list to step through.
    for (UINT id : { IDC_PAGE_HINT_PREVIOUS, IDC_PAGE_HINT_NEXT })
        if (CWnd* pButton = GetDlgItem(id))
            pButton->EnableWindow(m_pHints != nullptr && m_pHints->GetCount() > 1);
    // With a list, edits are already stored while stepping, so OK is relabelled as a close button
    // and Cancel is hidden.
    const bool editing = m_pHints != nullptr;
    for (UINT id : { IDC_PAGE_HINT_NEXT, IDC_PAGE_HINT_DELETE, IDC_PAGE_HINT_DELETE_ALL })
        if (CWnd* pButton = GetDlgItem(id))
            pButton->ShowWindow(editing ? SW_SHOW : SW_HIDE);
    if (editing) {
        CString close;
        close.LoadString(IDS_PAGE_HINT_CLOSE);
        SetDlgItemText(IDOK, close);
        if (CWnd* pCancel = GetDlgItem(IDCANCEL))
            pCancel->ShowWindow(SW_HIDE);
        GotoDlgCtrl(GetDlgItem(IDOK));
        // A hint of the list is first shown, not edited.
        OnViewEdit();
    } else {
        GotoDlgCtrl(GetDlgItem(IDC_PAGE_HINT_NOTE));
    }
    Show();
}

void CPageHintsDlg::OnViewEdit()
{
    CWnd* pNote = GetDlgItem(IDC_PAGE_HINT_NOTE);
    if (pNote == nullptr)
        return;
    // The edit control's own style holds the state, so no member has to be kept in step with it.
    // The button is labelled with the opposite action: a note just made read-only offers editing.
    const bool editable = (pNote->GetStyle() & ES_READONLY) == 0;
    pNote->SendMessage(EM_SETREADONLY, editable ? TRUE : FALSE);
    CString text;
    text.LoadString(editable ? IDS_PAGE_HINT_EDIT : IDS_PAGE_HINT_VIEW);
    SetDlgItemText(IDC_PAGE_HINT_VIEW, text);
}

// Deleting is not undoable; the dialog ends as cancelled.
void CPageHintsDlg::OnDelete()
{
    if (Current() == nullptr)
        return;
    // The repaint needs the hint and its index, so it has to come before the removal.
    if (m_pView != nullptr && m_nSpread >= 0)
        m_pView->InvalidatePageHint(m_nSpread, *m_pHints, m_nIndex);
    m_pHints->RemoveAt(m_nIndex);
    // The dialog result will be IDCANCEL, so this flag is how the caller learns of the deletion.
    // Ending this way also skips OnOK, and with it a Store into a hint that is gone.
    m_bChanged = true;
    EndDialog(IDCANCEL);
}

void CPageHintsDlg::OnDeleteAll()
{
    if (m_pHints == nullptr)
        return;
    CVectrineDoc* pDoc = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    // Repaints are requested for the hints of each spread in the document while they can still be
    // reached by index.
    for (int s = 0; pDoc != nullptr && s < pDoc->GetSpreadCount(); ++s) {
        CPageHints& hints = pDoc->GetSpread(s)->GetPageHints();
        for (int i = 0; i < hints.GetCount(); ++i)
            m_pView->InvalidatePageHint(s, hints, i);
    }
    m_pHints->RemoveAll();
    m_bChanged = true;
    EndDialog(IDCANCEL);
}

int CPageHintsDlg::SelectedKind() const
{
    const LRESULT selected = SendDlgItemMessage(IDC_PAGE_HINT_KIND, CB_GETCURSEL);
    // No selection counts as kind 0, and the result stays within 0 to 3.
    return std::clamp(selected == CB_ERR ? 0 : static_cast<int>(selected), 0, kKinds - 1);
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
    // A hint kind outside the list is shown as the nearest row, for example 7 as row 3.
    SendDlgItemMessage(IDC_PAGE_HINT_KIND, CB_SETCURSEL,
                       static_cast<WPARAM>(pHint != nullptr ? std::clamp(pHint->GetKind(), 0, kKinds - 1) : 0));
}

bool CPageHintsDlg::Store()
{
    CString text;
    GetDlgItemText(IDC_PAGE_HINT_NOTE, text);
    const int kind = SelectedKind();
    CPageHint* pHint = Current();
    if (pHint == nullptr)
        return false;
    // Writing only on a difference keeps m_bChanged false when the user merely looks through the
    // hints.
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
    // The index still names the hint on screen here; storing after the move would put its text
    // into the neighbour.
    Store();
    const int count = m_pHints->GetCount();
    // Wraps at both ends. The extra + count is needed because % keeps the sign: from index 0 of 3,
    // a step of -1 gives (-1 + 3) % 3 = 2.
    m_nIndex = ((m_nIndex + by) % count + count) % count;
    Show();
}

void CPageHintsDlg::OnPrevious() { Step(-1); }

void CPageHintsDlg::OnNext() { Step(1); }

void CPageHintsDlg::OnOK()
{
    if (m_pHints == nullptr) {
        // m_pNew holds the new hint, which is not put into any list here.
        m_pNew = new CPageHint;
        CString text;
        GetDlgItemText(IDC_PAGE_HINT_NOTE, text);
        m_pNew->SetText(text);
        m_pNew->SetKind(SelectedKind());
    } else {
        Store();
    }
    CAnsweredDialog::OnOK();
}
