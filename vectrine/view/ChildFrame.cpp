/*
 * Titles a document window with the document's display title plus, for a positive window number, a
 * suffix such as ":2", and leaves other cases to MFC.
 */
#include "view/ChildFrame.h"

#include "core/VectrineDoc.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    auto* pDoc = dynamic_cast<CVectrineDoc*>(GetActiveDocument());
    if (!pDoc || !bAddToTitle) {
        CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    CString title = pDoc->GetDisplayTitle();
    if (m_nWindow > 0) {
        CString number;
        number.Format(L":%d", m_nWindow);
        title += number;
    }
    CString current;
    GetWindowText(current);
    // An unchanged title is not set again, which avoids redrawing the caption.
    if (current != title)
        SetWindowText(title);
}
