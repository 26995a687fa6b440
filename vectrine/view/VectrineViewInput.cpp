// The drawing view's tool, command routing and selection changes: every
// change of the selection made through the view is bracketed so that the
// tool's feedback and handles stay consistent.
#include "view/VectrineView.h"

#include "Vectrine/ViewRes.h"
#include "commands/BaseCt.h"
#include "core/Preferences.h"
#include "core/VectrineDoc.h"
#include "core/document/Layer.h"
#include "core/document/Spread.h"
#include "tools/BaseMt.h"
#include "view/Selection.h"
#include "view/SelectionBox.h"

void CVectrineView::SetTool(CBaseMt* pTool)
{
    m_pToolSet = pTool;
    if (m_pTool != nullptr) {
        SuspendToolFeedback(0);
        m_pTool->Deactivate(this);
    }
    m_pTool = pTool;
    if (m_pTool != nullptr)
        m_pTool->Activate(this);
    ResumeToolFeedback(0);
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        UpdateMouseFeedback(0x1F);
}

void CVectrineView::SuspendToolFeedback(int reason)
{
    if (m_nFeedbackSuspend++ == 0) {
        m_nFeedbackReason = reason;
        if (m_pTool != nullptr)
            m_pTool->RedrawFeedback(this, true);
        m_nFeedbackReason = 0;
    }
}

void CVectrineView::ResumeToolFeedback(int)
{
    // Resumes without a matching suspend (the first tool) stop at 0.
    if (m_nFeedbackSuspend <= 0)
        return;
    if (m_nFeedbackSuspend-- == 1) {
        if (m_pTool != nullptr)
            m_pTool->RedrawFeedback(this, false);
        m_nFeedbackReason = 0;
    }
}

BOOL CVectrineView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pTool != nullptr && m_pTool->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The targets registered last come first.
    const std::vector<CBaseCt*> targets = m_targets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if ((*it)->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return Q2DScrollView32::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

template <typename Change> void CVectrineView::ChangeSelection(Change change, bool autoLayer)
{
    SuspendToolFeedback(0);
    if (m_pTool != nullptr)
        m_pTool->Deactivate(this);
    change();
    if (m_pTool != nullptr) {
        m_pTool->AdaptToSelection(this);
        m_pTool->Activate(this);
    }
    CSelection* pSelection = GetSelection();
    const CPreferences* pPreferences = CPreferences::Instance();
    if (autoLayer && pSelection != nullptr && pSelection->GetCount() > 0 && pPreferences != nullptr &&
        pPreferences->IsAutoSelectLayer()) {
        if (CSpread* pSpread = GetCurrentSpread()) {
            int index = -1;
            const int layer = pSpread->FindLayerIndexOfObject(pSelection->GetItem(0), index);
            if (layer >= 0 && layer < pSpread->GetLayerCount())
                pSpread->SetCurrentLayer(layer);
        }
    }
    ResumeToolFeedback(0);
}

void CVectrineView::SetSelection(const CBaseDoVector& objects, int spread, bool replace)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return;
    ChangeSelection(
        [&] {
            if (replace)
                pSelection->SetObjects(objects, spread);
            else
                pSelection->AddObjects(objects, spread);
        },
        true);
}

void CVectrineView::SelectObject(CBaseDo* pObject, int spread, bool single)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return;
    ChangeSelection(
        [&] {
            if (single)
                pSelection->SetSingle(pObject, spread);
            else
                pSelection->Add(pObject, spread);
        },
        true);
}

void CVectrineView::ReplaceSelection(const CSelection& selection)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection == &selection)
        return;
    ChangeSelection([&] { *pSelection = selection; }, true);
}

bool CVectrineView::ClearSelection(CSelection* pSelection)
{
    CSelection* pOwn = GetSelection();
    if (pSelection == nullptr)
        pSelection = pOwn;
    if (pSelection == nullptr || pOwn == nullptr || pSelection->GetCount() == 0)
        return false;
    ChangeSelection([&] { pOwn->RemoveAll(); }, false);
    return true;
}

void CVectrineView::SelectAdded(CSelection* pSelection)
{
    if (pSelection != nullptr && pSelection->GetCount() > 0)
        ReplaceSelection(*pSelection);
    InvalidateSelection(pSelection);
}

void CVectrineView::UpdateMouseFeedback(int flags)
{
    if ((flags & 0x10) != 0)
        if (CSelection* pSelection = GetSelection())
            pSelection->SetupSelectionBox(*m_pSelectionBox, nullptr);
}

bool CVectrineView::CheckCurrentLayerEditable(int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (index < 0)
        index = GetCurrentSpreadIndex();
    const CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(index) : nullptr;
    const CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    if (pLayer != nullptr && (pLayer->GetFlags() & 0x1) == 0 && (pLayer->GetFlags() & 0x4) != 0)
        return true;
    AfxMessageBox(IDS_LAYER_NOT_EDITABLE, MB_ICONEXCLAMATION);
    return false;
}
