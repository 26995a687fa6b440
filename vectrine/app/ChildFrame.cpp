#include "app/ChildFrame.h"

#include "model/document/VectrineDoc.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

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
