#include "app/ChildFrame.h"

#include "model/document/VectrineDoc.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

void CChildFrame::ActivateFrame(int nCmdShow)
{
    if (!m_activatedBefore) {
        m_activatedBefore = true;
        if (!OthersShownNormally())
            CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
    }
    CMDIChildWnd::ActivateFrame(nCmdShow);
}

bool CChildFrame::OthersShownNormally() const
{
    // A new window is the active one as soon as it exists, so the window that
    // was active is judged among the others: one of them maximised (only the
    // active one can be) or none at all means this one opens maximised.
    CWnd* pClient = GetParent();
    if (GetMDIFrame() == nullptr || pClient == nullptr)
        return false;
    bool others = false;
    for (CWnd* pChild = pClient->GetWindow(GW_CHILD); pChild != nullptr; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetSafeHwnd() == GetSafeHwnd() || !pChild->IsWindowVisible())
            continue;
        if (pChild->IsZoomed())
            return false;
        others = true;
    }
    return others;
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The frames show the display title (a changed document is marked) while
    // the document keeps its own title for everything else.
    auto* pDoc = dynamic_cast<CVectrineDoc*>(GetActiveDocument());
    if (pDoc == nullptr) {
        CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    const CString title = pDoc->GetTitle();
    const CString display = pDoc->GetDisplayTitle();
    if (display == title) {
        CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    pDoc->SetTitleText(display);
    CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
    pDoc->SetTitleText(title);
}
