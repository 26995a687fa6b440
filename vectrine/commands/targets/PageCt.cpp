#include "commands/targets/PageCt.h"

#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ViewRes.h"
#include "dialogs/document/PageManager.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "view/VectrineView.h"

#include <QuarnUiGdi/DocModel.h>

IMPLEMENT_DYNAMIC(CPageCt, CBaseCt)

BEGIN_MESSAGE_MAP(CPageCt, CBaseCt)
    ON_COMMAND(ID_PAGE_MANAGER, &CPageCt::OnPageManager)
    ON_COMMAND(ID_PAGE_INDICATOR, &CPageCt::OnPageManager)
    ON_UPDATE_COMMAND_UI(ID_PAGE_INDICATOR, &CPageCt::OnUpdatePageCounter)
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

CString CPageCt::GetNameForSpread(const QuarnUiGdi::CDocModel& model, int spreadId)
{
    CString text;
    const int first = model.GetFirstPageIdForSpreadId(spreadId);
    if (first < 0) {
        text.Format(L"0 of %d", model.GetPageCount());
        return text;
    }
    const int count = model.GetPageCountForSpreadId(spreadId);
    if (count > 1)
        text.Format(L"%d-%d of %d", first + 1, first + count, model.GetPageCount());
    else
        text.Format(L"%d of %d", first + 1, model.GetPageCount());
    return text;
}

void CPageCt::OnUpdatePageCounter(CCmdUI* pCmdUI)
{
    CVectrineView* pView = GetView();
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return;
    pCmdUI->SetText(GetNameForSpread(pDoc->GetDocModel(), pView->GetCurrentSpreadIndex()));
}
