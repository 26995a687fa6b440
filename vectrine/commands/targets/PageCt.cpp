#include "commands/targets/PageCt.h"

#include "Vectrine/StatusBarRes.h"
#include "core/VectrineDoc.h"
#include "core/document/VnDocModel.h"
#include "view/VectrineView.h"

#include <QuarnUiGdi/DocModel.h>

IMPLEMENT_DYNAMIC(CPageCt, CBaseCt)

BEGIN_MESSAGE_MAP(CPageCt, CBaseCt)
    ON_UPDATE_COMMAND_UI(ID_PAGE_INDICATOR, &CPageCt::OnUpdatePageCounter)
END_MESSAGE_MAP()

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
