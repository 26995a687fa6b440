#include "model/objects/connectors/ConnectorVisitors.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"

#include "model/objects/ConnectorMan.h"
#include "model/objects/ContainerDo.h"
#include "model/undo/UndoDoc.h"

namespace {

bool UsesAutomaticRouter(const CConnectorDo* pConnector)
{
    return pConnector != nullptr && dynamic_cast<CConnectorRouterGraph*>(pConnector->GetRouter()) != nullptr;
}

void UniteBox(CRect& box, const CRect& rect)
{
    if (box.IsRectEmpty())
        box = rect;
    else if (!rect.IsRectEmpty())
        box.UnionRect(box, rect);
}

} // namespace

void CVFindConnector::VisitLayer(CLayer* pLayer)
{
    if (!m_found)
        CObjectVisitor::VisitLayer(pLayer);
}

void CVFindConnector::VisitObject(CBaseDo* pObject)
{
    if (m_found || pObject == nullptr)
        return;
    if (dynamic_cast<CConnectorDo*>(pObject) != nullptr) {
        m_found = true;
        return;
    }
    if (dynamic_cast<CContainerDo*>(pObject) != nullptr)
        VisitChildrenOf(pObject);
}

void CVTestBboxes::VisitLayer(CLayer* pLayer)
{
    if (m_found && !m_collecting)
        return;
    CObjectVisitor::VisitLayer(pLayer);
}

void CVTestBboxes::VisitObject(CBaseDo* pObject)
{
    if (auto* pContainer = dynamic_cast<CContainerDo*>(pObject)) {
        VisitChildrenOf(pContainer);
        return;
    }
    auto* pConnector = dynamic_cast<CConnectorDo*>(pObject);
    if (!UsesAutomaticRouter(pConnector))
        return;
    const CRect& box = pConnector->GetBoundsRect(2);
    UniteBox(m_union, box);
    CRect meet;
    if (meet.IntersectRect(box, m_test))
        m_found = true;
}

void CVRerouteConnectors::VisitObject(CBaseDo* pObject)
{
    if (auto* pContainer = dynamic_cast<CContainerDo*>(pObject)) {
        VisitChildrenOf(pContainer);
        return;
    }
    auto* pConnector = dynamic_cast<CConnectorDo*>(pObject);
    if (pConnector == nullptr || pConnector->GetParent() == nullptr || pConnector->GetRouter() == nullptr)
        return;
    const bool usesGraph = pConnector->GetRouter()->UsesGraph();
    if (!(m_mode == 2 || (m_mode == 1 && usesGraph) || (m_mode == 0 && !usesGraph)))
        return;
    CRect box = pConnector->GetBoundsRect(2);
    pConnector->Reroute(false);
    box.UnionRect(box, pConnector->GetBoundsRect(2));
    if (m_pDoc != nullptr)
        UndoDoc::InvalidateSpreadRect(m_pDoc, m_spread, box);
}
