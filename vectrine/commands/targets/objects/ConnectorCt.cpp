/*
 * Changes the routers of selected connectors and the obstructive flag of selected objects, and
 * works out the menu states for both. Each property has a pair of visitors: one tallies the
 * selection so that the state can be derived from the counts, the other records an object in an
 * undo event and then changes it. The command handlers first ask for the state and leave if
 * nothing can be changed. They then visit the selection between the BeginEdit and EndEdit hints,
 * within a command group that also takes the undo event.
 */
#include "commands/targets/objects/ConnectorCt.h"

#include "Vectrine/ShapeEditRes.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/connectors/ConnectorRouterDogLeg.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"
#include "model/objects/connectors/ConnectorRouterManual.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoEventsPages.h"

#include <memory>

IMPLEMENT_DYNAMIC(CConnectorCt, CBaseCt)

BEGIN_MESSAGE_MAP(CConnectorCt, CBaseCt)
    ON_COMMAND_RANGE(ID_CONNECTOR_AUTO, ID_CONNECTOR_RIGHT_ANGLE, &CConnectorCt::OnRouter)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CONNECTOR_AUTO, ID_CONNECTOR_RIGHT_ANGLE, &CConnectorCt::OnUpdateRouter)
    ON_COMMAND(ID_CONNECTOR_OBSTRUCTIVE, &CConnectorCt::OnObstructive)
    ON_UPDATE_COMMAND_UI(ID_CONNECTOR_OBSTRUCTIVE, &CConnectorCt::OnUpdateObstructive)
END_MESSAGE_MAP()

namespace {

// The state each command stands for, and the router kind it makes.
int RouterStateOf(UINT id) { return static_cast<int>(id - ID_CONNECTOR_AUTO) + 2; }

// The message map admits only ids from auto to right angle, so the default stands for right angle.
// RouterStateOf needs the ids to be consecutive in the order auto, custom, direct, right angle:
// custom has to be one above auto to give 1 + 2 = 3, the state GetRouterState returns for manual
// routers.
int RouterKindOf(UINT id)
{
    switch (id) {
    case ID_CONNECTOR_AUTO: return CConnectorRouter::KindGraph;
    case ID_CONNECTOR_CUSTOM: return CConnectorRouter::KindManual;
    case ID_CONNECTOR_DIRECT: return CConnectorRouter::KindStraight;
    default: return CConnectorRouter::KindDogLeg;
    }
}

// Puts each connector into exactly one of the five groups, so a group that equals the total means
// the whole selection shares that kind. Objects that are no connectors are not counted and cannot
// make the state mixed.
class CVCountRouters : public CObjectVisitor
{
public:
    int all { 0 }, fixed { 0 }, graph { 0 }, manual { 0 }, dogLeg { 0 }, straight { 0 };

    void VisitObject(CBaseDo* pObject) override
    {
        auto* pConnector = dynamic_cast<CConnectorDo*>(pObject);
        if (pConnector == nullptr)
            return;
        ++all;
        const CConnectorRouter* pRouter = pConnector->GetRouter();
        // The same test makes CVSetRouters pass a connector over, so what is counted as fixed is
        // just what the command leaves alone. The last branch is a remainder: a router class not
        // tested for above is counted as straight.
        if (pRouter == nullptr || !pRouter->IsConnectorRouter())
            ++fixed;
        else if (dynamic_cast<const CConnectorRouterGraph*>(pRouter))
            ++graph;
        else if (dynamic_cast<const CConnectorRouterManual*>(pRouter))
            ++manual;
        else if (dynamic_cast<const CConnectorRouterDogLeg*>(pRouter))
            ++dogLeg;
        else
            ++straight;
    }
};

class CVSetRouters : public CObjectVisitor
{
public:
    CVSetRouters(int kind, CUndoChangeRouter& event) : m_kind(kind), m_event(event) {}

    // Some router before or after uses the connector graph.
    bool graph { false };

    void VisitObject(CBaseDo* pObject) override
    {
        auto* pConnector = dynamic_cast<CConnectorDo*>(pObject);
        const CConnectorRouter* pPresent = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
        if (pPresent == nullptr || !pPresent->IsConnectorRouter())
            return;
        // The new router is made from the present one as well as the kind. If none can be made,
        // the connector keeps its router and stays out of the undo event.
        const std::unique_ptr<CConnectorRouter> router(CConnectorRouter::CreateFrom(m_kind, *pPresent));
        if (!router)
            return;
        // The old router counts as well as the new one, since a connector that stops using the
        // graph affects it just as one that starts to.
        graph |= pPresent->UsesGraph() || router->UsesGraph();
        // The event has to receive the connector while it still has its old router; after
        // SetRouter the state to go back to would be gone.
        m_event.AddConnector(pConnector);
        pConnector->SetRouter(router.get(), false);
    }

private:
    int m_kind;
    CUndoChangeRouter& m_event;
};

class CVCountObs : public CObjectVisitor
{
public:
    int all { 0 }, obstructive { 0 }, cannot { 0 };

    void VisitObject(CBaseDo* pObject) override
    {
        // An object that could be obstructive but is not raises only the total, which is how
        // GetObstructiveState notices it.
        ++all;
        if (!pObject->IsConnectable())
            ++cannot;
        else if (pObject->CanConnect())
            ++obstructive;
    }
};

class CVSetObs : public CObjectVisitor
{
public:
    CVSetObs(bool on, CUndoEdit& event) : m_on(on), m_event(event) {}

    void VisitObject(CBaseDo* pObject) override
    {
        // Recorded before the flag changes, so that the event meets the object in its old state.
        m_event.Add(pObject);
        pObject->SetCanConnect(m_on);
    }

private:
    bool m_on;
    CUndoEdit& m_event;
};

} // namespace

int CConnectorCt::GetRouterState() const
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->FindFirstOfClass(RUNTIME_CLASS(CConnectorDo)) == nullptr)
        return 0;
    CVCountRouters count;
    count.VisitSelection(pSelection);
    // Tested first because it also catches a total of zero, where all the comparisons below would
    // hold too. A fixed connector among others makes the state mixed: two graph routers and one
    // fixed give 3 against 2, and the result is 1.
    if (count.all == count.fixed)
        return 0;
    if (count.all == count.manual)
        return 3;
    if (count.all == count.graph)
        return 2;
    if (count.all == count.straight)
        return 4;
    if (count.all == count.dogLeg)
        return 5;
    return 1;
}

int CConnectorCt::GetObstructiveState() const
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return 0;
    CVCountObs count;
    count.VisitSelection(pSelection);
    // Also true for a selection without objects, 0 against 0. Of five objects with two that cannot
    // connect, three obstructive ones give 2 + 3 = 5 and state 1; two obstructive ones give 4 and
    // state 2.
    if (count.cannot == count.all)
        return 0;
    return count.cannot + count.obstructive == count.all ? 1 : 2;
}

void CConnectorCt::OnUpdateRouter(CCmdUI* pCmdUI)
{
    const int state = GetRouterState();
    // The commands' states start at 2, so a mixed selection, state 1, ticks no item yet leaves all
    // of them enabled.
    pCmdUI->SetCheck(state == RouterStateOf(pCmdUI->m_nID) ? 1 : 0);
    pCmdUI->Enable(state != 0);
}

void CConnectorCt::OnRouter(UINT id)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || GetRouterState() == 0)
        return;
    m_pDoc->OpenCmdGroup();
    auto* pEvent = new CUndoChangeRouter(m_pDoc, pSelection->GetSpreadIndex());
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    CVSetRouters set(RouterKindOf(id), *pEvent);
    set.VisitSelection(pSelection);
    // The graph is marked once after the walk, and only if some router involved uses it.
    if (set.graph)
        m_pDoc->GetConnectorGraph().SetDirty();
    const CString description = CResourceString(IDS_CMD_CHANGE_ROUTER).Get();
    UndoDoc::AddUndoEvent(m_pDoc, pEvent, &description);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->CloseCmdGroup();
}

void CConnectorCt::OnUpdateObstructive(CCmdUI* pCmdUI)
{
    m_nObstructiveState = GetObstructiveState();
    pCmdUI->Enable(m_nObstructiveState != 0);
    pCmdUI->SetCheck(m_nObstructiveState == 1 ? 1 : 0);
}

void CConnectorCt::OnObstructive()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // The state the menu showed decides: all obstructive clears, else sets.
    m_nObstructiveState = GetObstructiveState();
    if (m_nObstructiveState == 0)
        return;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    auto* pEvent = new CUndoEdit(m_pDoc, pSelection->GetSpreadIndex());
    // State 2 switches the flag on and state 1 switches it off, so a partly obstructive selection
    // first becomes wholly obstructive and a second use clears it.
    CVSetObs set(m_nObstructiveState == 2, *pEvent);
    set.VisitSelection(pSelection);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    UndoDoc::AddUndoEvent(m_pDoc, pEvent, nullptr);
    m_pDoc->CloseCmdGroup();
}
