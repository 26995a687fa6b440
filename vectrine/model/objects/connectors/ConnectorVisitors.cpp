/*
 * Walks the objects of a spread to find connectors, test their boxes or reroute them. Each visitor
 * asks its own CConnectorKinds what an object is, goes down into containers and acts on the
 * connectors it meets. The two searching visitors also replace the layer walk, so that it ends as
 * soon as the answer is known.
 */
#include "model/objects/connectors/ConnectorVisitors.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"

#include "model/document/Layer.h"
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

const CConnectorKinds::Kind& CConnectorKinds::KindOf(const CBaseDo& object)
{
    // Classes are told apart by the address of their type_info. Should one class have two such
    // addresses, it merely gets a second entry with the same answers. The last hit is tried first,
    // since neighbours in a layer are often of one class.
    const std::type_info* pType = &typeid(object);
    if (m_last < m_kinds.size() && m_kinds[m_last].type == pType)
        return m_kinds[m_last];
    for (size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].type == pType) {
            m_last = i;
            return m_kinds[i];
        }
    m_kinds.push_back({ pType, dynamic_cast<const CConnectorDo*>(&object) != nullptr,
                        dynamic_cast<const CContainerDo*>(&object) != nullptr });
    m_last = m_kinds.size() - 1;
    return m_kinds.back();
}

CConnectorDo* CConnectorKinds::Connector(CBaseDo* pObject)
{
    // The static_cast relies on KindOf having found the class to be a connector with dynamic_cast.
    return pObject != nullptr && KindOf(*pObject).connector ? static_cast<CConnectorDo*>(pObject) : nullptr;
}

CContainerDo* CConnectorKinds::Container(CBaseDo* pObject)
{
    return pObject != nullptr && KindOf(*pObject).container ? static_cast<CContainerDo*>(pObject) : nullptr;
}

bool CConnectorKinds::IsAutomatic(const CBaseDo* pObject)
{
    return UsesAutomaticRouter(Connector(pObject));
}

namespace {

// Visits the layer's objects from its last to its first, as the plain walk
// does, until done says to stop.
template <typename Done>
void VisitLayerUntil(CObjectVisitor& visitor, CLayer* pLayer, Done&& done)
{
    if (pLayer == nullptr)
        return;
    for (int i = pLayer->GetCount() - 1; i >= 0 && !done(); --i)
        if (CBaseDo* pObject = pLayer->GetAt(i))
            pObject->AcceptVisitorLeaf(visitor);
}

} // namespace

void CVFindConnector::VisitLayer(CLayer* pLayer)
{
    // Stops at the first connector, not after a call on every object left.
    VisitLayerUntil(*this, pLayer, [this] { return m_found; });
}

void CVFindConnector::VisitObject(CBaseDo* pObject)
{
    if (m_found || pObject == nullptr)
        return;
    if (m_kinds.Connector(pObject) != nullptr) {
        m_found = true;
        return;
    }
    if (m_kinds.Container(pObject) != nullptr)
        VisitChildrenOf(pObject);
}

void CVTestBboxes::VisitLayer(CLayer* pLayer)
{
    // When collecting, the walk goes on after a hit, as the union needs the remaining boxes too.
    VisitLayerUntil(*this, pLayer, [this] { return m_found && !m_collecting; });
}

void CVTestBboxes::VisitObject(CBaseDo* pObject)
{
    // Once found, a test that collects nothing has no more to learn.
    if (m_found && !m_collecting)
        return;
    if (auto* pContainer = m_kinds.Container(pObject)) {
        VisitChildrenOf(pContainer);
        return;
    }
    auto* pConnector = m_kinds.Connector(pObject);
    if (!UsesAutomaticRouter(pConnector))
        return;
    const CRect& box = pConnector->GetBoundsRect(2);
    // The box joins the union before the test, so connectors that miss the rectangle count in it
    // as well.
    UniteBox(m_union, box);
    CRect meet;
    if (meet.IntersectRect(box, m_test))
        m_found = true;
}

void CVRerouteConnectors::VisitObject(CBaseDo* pObject)
{
    if (auto* pContainer = m_kinds.Container(pObject)) {
        VisitChildrenOf(pContainer);
        return;
    }
    auto* pConnector = m_kinds.Connector(pObject);
    if (pConnector == nullptr || pConnector->GetParent() == nullptr || pConnector->GetRouter() == nullptr)
        return;
    const bool usesGraph = pConnector->GetRouter()->UsesGraph();
    if (!(m_mode == 2 || (m_mode == 1 && usesGraph) || (m_mode == 0 && !usesGraph)))
        return;
    // A copy taken before the reroute: the area to redraw must cover both the old path, to erase
    // it, and the new one. A box from 0 to 100 that becomes 50 to 180 redraws 0 to 180.
    CRect box = pConnector->GetBoundsRect(2);
    pConnector->Reroute(false);
    box.UnionRect(box, pConnector->GetBoundsRect(2));
    if (m_pDoc != nullptr)
        UndoDoc::InvalidateSpreadRect(m_pDoc, m_spread, box);
}
