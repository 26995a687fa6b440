#include "commands/targets/BaseCt.h"

#include "core/VectrineDoc.h"
#include "core/undo/DocChangeScope.h"
#include "objects/BaseDo.h"
#include "view/Selection.h"
#include "view/VectrineView.h"

#include <Common/Cmd.h>

IMPLEMENT_DYNAMIC(CBaseCt, CCmdTarget)

void CBaseCt::Bind(CVectrineDoc* pDoc, CVectrineView* pView)
{
    m_pDoc = pDoc;
    m_pView = pView;
    OnCreated();
}

CSelection* CBaseCt::GetSelection() const { return m_pDoc != nullptr ? &m_pDoc->GetSelection() : nullptr; }

CSpread* CBaseCt::GetCurrentSpread() const { return m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr; }

int CBaseCt::GetCurrentSpreadIndex() const { return m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : 0; }

void CBaseCt::DoCmd(const Kernel::CPtr<QCCmd>& cmd)
{
    const Kernel::CPtr<QCCmd> hold = cmd;
    if (m_pDoc != nullptr)
        m_pDoc->DoCmd(hold);
}

void CBaseCt::SelectAtPoint(const CPoint& screen)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    CPoint client = screen;
    m_pView->ScreenToClient(&client);
    const CPoint layout = m_pView->WindowToLayout(client);
    CBaseDoVector hits;
    const int spread = m_pView->HitTestPoint(layout, false, hits);
    {
        CDocChangeScope scope(*m_pDoc);
        CSelection& selection = m_pDoc->GetSelection();
        selection.RemoveAll();
        if (!hits.empty())
            selection.SetSingle(hits.front().Get(), spread);
    }
    m_pView->UpdateMouseFeedback(31);
}

void CBaseCt::EnableAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
