/*
 * Decides whether a tip may appear, shows it in a modal dialog and records the answer. One shared
 * CTipMan holds two switches and the list of tips already fired. ShowTip tests them, fills the
 * dialog's check boxes, runs it and writes the result back to memory only. LoadFrom and SaveTo
 * move that state from and to the user's registry, so changes last only if SaveTo is called.
 */
#include "dialogs/TipMan.h"

#include "Vectrine/ViewRes.h"

#include <Common/AppRegistry.h>
#include <Common/ResString.h>

#include <memory>

namespace {

const wchar_t kAllEventTipsEnabled[] = L"All EventTips Enabled";
const wchar_t kEventTipsEnabled[] = L"EventTips Enabled";
const wchar_t kEventTipsFired[] = L"EventTips Fired";

} // namespace

CTipMan* GetTipMan()
{
    static const std::unique_ptr<CTipMan> tipMan(new CTipMan);
    return tipMan.get();
}

void CTipMan::LoadFrom(LPCTSTR key)
{
    auto& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // A switch missing from the registry counts as on.
    m_bAllEventTipsEnabled = registry.GetBool(key, kAllEventTipsEnabled, true);
    m_bEventTipsEnabled = registry.GetBool(key, kEventTipsEnabled, true);
    m_fired.RemoveAll();
    // A missing or damaged list counts as empty and is written out so.
    if (!registry.Get(key, kEventTipsFired, m_fired)) {
        m_fired.RemoveAll();
        registry.Set(key, kEventTipsFired, m_fired);
    }
}

void CTipMan::SaveTo(LPCTSTR key)
{
    auto& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    registry.SetBool(key, kAllEventTipsEnabled, m_bAllEventTipsEnabled != FALSE);
    registry.SetBool(key, kEventTipsEnabled, m_bEventTipsEnabled != FALSE);
    registry.Set(key, kEventTipsFired, m_fired);
}

bool CTipMan::IsFired(UINT tip) const
{
    // Tips are stored as WORDs and compared by their low 16 bits, so 65537 would match 1.
    for (INT_PTR i = 0; i < m_fired.GetSize(); ++i)
        if (m_fired[i] == static_cast<WORD>(tip))
            return true;
    return false;
}

void CTipMan::SetFired(UINT tip, bool fired)
{
    // Looks for an existing entry before adding, which keeps this method from storing a tip twice.
    for (INT_PTR i = 0; i < m_fired.GetSize(); ++i) {
        if (m_fired[i] == static_cast<WORD>(tip)) {
            if (!fired)
                m_fired.RemoveAt(i);
            return;
        }
    }
    if (fired)
        m_fired.Add(static_cast<WORD>(tip));
}

bool CTipMan::ShowTip(UINT tip, bool bExplicit, bool respectSwitches, CWnd* pParent)
{
    // With only the second switch off, an event's tip is held back but an explicit request still
    // shows. A fired tip is held back either way, unless respectSwitches is false.
    const bool suppressed = !m_bAllEventTipsEnabled || IsFired(tip) || (!m_bEventTipsEnabled && !bExplicit);
    // Never in the middle of a drag.
    if ((suppressed && respectSwitches) || ::GetCapture() != nullptr)
        return false;
    // Mode 1 offers just the box for this tip, 0 offers both boxes and 2 neither.
    const int mode = bExplicit ? 1 : (respectSwitches ? 0 : 2);
    CTipDialog dialog(tip, mode, pParent);
    dialog.m_bNoMoreTips = !m_bAllEventTipsEnabled;
    // Starts ticked for an event's tip, so closing it untouched marks it as fired. An explicit one
    // starts clear, and left so it takes the tip off the list.
    dialog.m_bNotThisTip = !bExplicit;
    dialog.DoModal();
    SetFired(tip, dialog.m_bNotThisTip != FALSE);
    if (!bExplicit)
        m_bEventTipsEnabled = !dialog.m_bNoMoreTips;
    return true;
}

CTipDialog::CTipDialog(UINT tip, int mode, CWnd* pParent) : CAnsweredDialog(IDD_TIP, pParent), m_nTip(tip), m_nMode(mode) {}

void CTipDialog::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TIP_THIS_TIP, m_bNotThisTip);
    DDX_Check(pDX, IDC_TIP_ANY_MORE, m_bNoMoreTips);
}

void CTipDialog::OnControlsReady()
{
    // The text: the title on its own line, then the body.
    const CString text = QCResString(m_nTip);
    // "A\nB\nC" gives the title A and the body "B\nC"; text without a line break is all title.
    const int split = text.Find(L'\n');
    const CString title = split < 0 ? text : text.Left(split);
    const CString body = split < 0 ? CString() : text.Mid(split + 1);
    SetDlgItemText(IDC_TIP_TITLE, title);
    SetDlgItemText(IDC_TIP_TEXT, body);
    if (m_nMode == 1) {
        if (CWnd* pBox = GetDlgItem(IDC_TIP_ANY_MORE))
            pBox->ShowWindow(SW_HIDE);
        SetWindowText(QCResString(IDS_TIP_EXPLANATION));
    } else if (m_nMode == 2) {
        for (UINT id : { IDC_TIP_ANY_MORE, IDC_TIP_THIS_TIP })
            if (CWnd* pBox = GetDlgItem(id))
                pBox->ShowWindow(SW_HIDE);
    }
}
