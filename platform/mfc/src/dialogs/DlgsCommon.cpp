// CCommonDialog: what the common dialogs' objects share.
#include "afxdlgs.h"

// Gives the common dialogs a base with no template of its own, empty OK and Cancel handlers, and a
// way to find the owner window.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd *pParentWnd) : CDialog(static_cast<UINT>(0), pParentWnd)
{
    m_lpszTemplateName = nullptr;
    m_nIDHelp = 0;
}

void CCommonDialog::OnOK() {}

void CCommonDialog::OnCancel() {}

HWND CCommonDialog::OwnerHwnd() const
{
    HWND hWnd = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!hWnd)
        if (CWnd *pMain = AfxGetMainWnd())
            hWnd = pMain->GetSafeHwnd();
    // The owner must be a top-level window, so a child is climbed to its root.
    return hWnd ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
}
