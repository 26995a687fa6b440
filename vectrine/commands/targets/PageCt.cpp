#include "commands/targets/PageCt.h"

#include "Vectrine/ViewRes.h"
#include "core/VectrineDoc.h"
#include "core/document/VnDocModel.h"
#include "dialogs/PageManager.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNAMIC(CPageCt, CBaseCt)

BEGIN_MESSAGE_MAP(CPageCt, CBaseCt)
    ON_COMMAND(ID_PAGE_MANAGER, &CPageCt::OnPageManager)
    ON_COMMAND(ID_PAGE_COUNTER, &CPageCt::OnPageManager)
    ON_COMMAND(ID_PAGE_INSERT, &CPageCt::OnInsertPages)
    ON_UPDATE_COMMAND_UI(ID_PAGE_INSERT, &CPageCt::OnUpdateInsertPages)
    ON_COMMAND(ID_PAGE_NEXT, &CPageCt::OnNextPage)
    ON_UPDATE_COMMAND_UI(ID_PAGE_NEXT, &CPageCt::OnUpdateNextPage)
END_MESSAGE_MAP()

void CPageCt::RunPageManager(int mode)
{
    if (m_pView == nullptr || m_pDoc == nullptr || m_pDoc->GetPageCount() == 0)
        return;
    CPageManager manager(m_pView, mode);
    manager.DoModal();
}

bool CPageCt::IsOnLastSpread() const
{
    return m_pView != nullptr && m_pDoc != nullptr && m_pView->GetCurrentSpreadIndex() >= m_pDoc->GetSpreadCount() - 1;
}

bool CPageCt::CanAddPages() const { return m_pDoc != nullptr && m_pDoc->GetDocModel().CanAddPages(); }

void CPageCt::OnPageManager() { RunPageManager(CPageManager::TabAll); }

void CPageCt::OnInsertPages() { RunPageManager(CPageManager::TabInsert); }

void CPageCt::OnUpdateInsertPages(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pView != nullptr && CanAddPages()); }

void CPageCt::OnNextPage()
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    // Past the last spread the user may add pages first.
    if (IsOnLastSpread()) {
        if (CanAddPages())
            RunPageManager(CPageManager::TabInsert);
        if (IsOnLastSpread())
            return;
    }
    m_pView->GoToSpread(m_pView->GetCurrentSpreadIndex() + 1);
}

void CPageCt::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pView != nullptr && m_pDoc != nullptr && (!IsOnLastSpread() || CanAddPages()));
}
