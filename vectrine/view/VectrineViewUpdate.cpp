// The drawing view's answer to update hints. The order matters: tool
// feedback is suspended before anything is redrawn and resumed only after
// the tool has seen the hint.
#include "view/VectrineView.h"

#include "commands/targets/BaseCt.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/selection/Selection.h"
#include "studio/frame/StudioManager.h"
#include "tools/BaseMt.h"

namespace {

constexpr unsigned kViewActivated = 0x800;
constexpr unsigned kOther = 0x10000;
constexpr unsigned kNewContents = 0x400;
// The edits that can change an automatic connector's path.
constexpr unsigned kGraphHints = 0x47d;

} // namespace

CSelection* CVectrineView::HintSelection(CObject* pHint) const
{
    if (auto* pSelection = dynamic_cast<CSelection*>(pHint))
        return pSelection;
    return GetSelection();
}

void CVectrineView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetPageCount() == 0)
        return;
    const unsigned bits = static_cast<unsigned>(lHint);
    m_lastHint = bits;
    CStudioManager* pStudio = GetStudioManager();
    if (bits == 0) {
        if (pStudio != nullptr)
            pStudio->SetActiveView(pDoc, this);
        InvalidateClient();
        SetupScreen();
        RedrawNow();
        UpdateMouseFeedback(0x12);
        if (m_pTool != nullptr)
            m_pTool->OnDocumentUpdate(this, pSender, 0, pHint);
    } else {
        if (bits & (DocHint::BeginChange | DocHint::BeginEdit))
            SuspendToolFeedback(0);
        if (bits & (DocHint::ObjectsRemoving | DocHint::BeginEdit | DocHint::EndEdit))
            InvalidateSelection(HintSelection(pHint));
        if ((bits & kNewContents) && pStudio != nullptr)
            pStudio->SetActiveView(pDoc, this);
        if (bits & DocHint::RefreshAll)
            SetupScreen();
        if (bits & DocHint::ObjectsDeleted)
            ClearSelection(HintSelection(pHint));
        if (bits & DocHint::ObjectsAdded) {
            auto* pAdded = dynamic_cast<CSelection*>(pHint);
            SelectAdded(pAdded);
        }
        if (bits & DocHint::InvalidateArea)
            if (auto* pArea = dynamic_cast<CSpreadRect*>(pHint))
                InvalidateSpreadRect(*pArea);
        if ((bits & kViewActivated) && pSender != nullptr) {
            UpdateMouseFeedback(0x12);
            UpdateEraseColour();
            pDoc->BroadcastHint(DocHint::LayerNames);
        }
        if (bits & (DocHint::RefreshAll | DocHint::EndChange | DocHint::EndEdit))
            UpdateMouseFeedback(0x12);
        if (m_pTool != nullptr)
            m_pTool->OnDocumentUpdate(this, pSender, lHint, pHint);
        if (bits & (DocHint::EndChange | DocHint::EndEdit))
            ResumeToolFeedback(0);
        if (bits & (DocHint::CurrentLayer | DocHint::LayersChanged))
            InvalidateClient();
        if (bits & (DocHint::ColourScheme | kOther))
            RedrawNow();
        if (bits & (DocHint::RefreshAll | kNewContents))
            pDoc->GetConnectorMan().RerouteConnectors(0, GetCurrentSpreadIndex());
        CConnectorGraph& graph = pDoc->GetConnectorGraph();
        if (bits & DocHint::EndEdit) {
            // Only connectors watch objects. Where every router routes
            // through the graph, all they do on hearing of the edit is mark
            // the graph to be rerouted, which a graph marked already, or
            // rerouting now, has no need of: the objects left are not told.
            const bool onlyMarks = CConnectorRouter::AllUseGraph();
            CSelection& selection = pDoc->GetSelection();
            for (int i = 0; i < selection.GetCount(); ++i) {
                if (onlyMarks && (graph.IsDirty() || graph.IsBusy()))
                    break;
                selection.GetItem(i)->NotifyObservers(CBaseDo::NotifySelectionChanged, this);
            }
        }
        if (bits & kGraphHints)
            graph.NoteChange(bits);
        if ((bits & DocHint::PageLayout) || graph.NeedsRebuild()) {
            // A reroute of its own is one undoable step; one that answers a
            // refresh or new contents belongs to what caused it.
            const bool bracket = (bits & (DocHint::RefreshAll | kNewContents)) == 0;
            graph.RerouteAll(GetCurrentSpreadIndex(), bracket, (bits & DocHint::PageLayout) != 0);
        }
    }
    // Every command target, the last registered first.
    const std::vector<CBaseCt*> targets = m_targets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        (*it)->OnDocumentUpdate(pSender, lHint, pHint);
    if (pStudio != nullptr)
        pStudio->OnDocumentUpdate(pSender, lHint, pHint);
}
