/*
 * Puts the context-toolbar controls of a lone selected QuickShape in place and fills them. Both
 * toolbar overrides first narrow the view's selection to one shape through GetSingleQShapeDo and
 * then pass it to a static helper: one lists command ids, the other writes the kind and the label
 * texts into the main frame's controls. Both helpers accept null, which is what an empty, multiple
 * or other selection gives them. Both also stop at four handles, and the two limits have to stay
 * equal.
 */
#include "tools/QuickShapeSelectMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "app/MainFrame.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNCREATE(CQuickShapeSelectMt, CSelectMt)

CQShapeDo* CQuickShapeSelectMt::GetSingleQShapeDo(CSelection* pSelection)
{
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return nullptr;
    return dynamic_cast<CQShapeDo*>(pSelection->GetItem(0));
}

void CQuickShapeSelectMt::FillQuickShapeIds(const CQShapeDo* pShape, std::vector<UINT>& ids)
{
    if (pShape != nullptr)
        for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_QS_RESET, ID_CONTEXT_QS_KIND, 0u })
            ids.push_back(id);
    for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_LINE_COLOUR, ID_CONTEXT_LINE_WIDTH, 0u, ID_CONTEXT_LINE_STYLE })
        ids.push_back(id);
    const int handles = pShape != nullptr ? pShape->GetHandleCount() : 0;
    for (int i = 0; i < handles && i < 4; ++i) {
        if (i == 0)
            ids.push_back(0);
        // The ids are computed from the handle index, so each series must run without gaps in the
        // resource header. A shape with two handles adds 0, then label and value for handle 0,
        // then label and value for handle 1.
        ids.push_back(ID_CONTEXT_QS_LABEL1 + i);
        ids.push_back(ID_CONTEXT_QS_VALUE1 + i);
    }
}

void CQuickShapeSelectMt::UpdateQuickShapeControls(const CQShapeDo* pShape)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (pFrame == nullptr || pShape == nullptr)
        return;
    // The controls are the context toolbar's; a bar without them is left
    // as it is.
    if (CComboBox* pKinds = pFrame->GetContextCombo(ID_CONTEXT_QS_KIND)) {
        if (pKinds->GetCount() == 0)
            CMainFrame::FillQuickShapeCombo(*pKinds);
        const int index = CMainFrame::QuickShapeFlyoutIndex(pShape->GetKind());
        if (pKinds->GetCurSel() != index)
            pKinds->SetCurSel(index);
    }
    for (int i = 0; i < pShape->GetHandleCount() && i < 4; ++i) {
        CWnd* pLabel = pFrame->GetDescendantWindow(ID_CONTEXT_QS_LABEL1 + i, FALSE);
        if (pLabel == nullptr || pLabel->GetSafeHwnd() == nullptr)
            continue;
        CString name;
        pShape->GetHandleLabel(name, i);
        pLabel->SetWindowText(name);
        // A new client DC carries the system font, so the label's own font is selected before
        // measuring; otherwise the width would not fit the text drawn.
        CClientDC dc(pLabel);
        CFont* pOld = dc.SelectObject(pLabel->GetFont());
        const CSize extent = dc.GetTextExtent(name);
        dc.SelectObject(pOld);
        CRect rect;
        pLabel->GetWindowRect(rect);
        pLabel->SetWindowPos(nullptr, 0, 0, extent.cx + 10, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes after the loop because the labels have only now got their new widths.
    pFrame->RecalcLayout();
}

void CQuickShapeSelectMt::FillContextToolbarIds()
{
    std::vector<UINT> ids;
    FillQuickShapeIds(GetSingleQShapeDo(m_pView != nullptr ? m_pView->GetSelection() : nullptr), ids);
    for (UINT id : ids)
        AddContextToolbarId(id);
}

void CQuickShapeSelectMt::UpdateContextControls()
{
    UpdateQuickShapeControls(GetSingleQShapeDo(m_pView != nullptr ? m_pView->GetSelection() : nullptr));
}

void CQuickShapeSelectMt::OnEscape(CVectrineView* pView)
{
    // The QuickShape commands drop a parameter typed but not yet entered.
    SendCommand(ID_QS_ABANDON_EDIT);
    CSelectMt::OnEscape(pView);
}
