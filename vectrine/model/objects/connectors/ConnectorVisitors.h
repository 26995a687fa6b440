// The walks the connector graph and manager make over a spread: finding
// connectors, testing boxes against the automatic connectors, rerouting.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <atltypes.h>

#include <typeinfo>
#include <vector>

class CConnectorDo;
class CContainerDo;
class CLayer;

// Whether objects are connectors or containers, answered by class: a walk
// meets few classes among many objects, and a dynamic_cast of each costs
// more than the rest of the walk (across libraries it compares the types'
// names). Each class is asked with dynamic_cast once; its answers then hold
// for every object of it.
class CConnectorKinds
{
public:
    CConnectorDo* Connector(CBaseDo* pObject);
    const CConnectorDo* Connector(const CBaseDo* pObject) { return Connector(const_cast<CBaseDo*>(pObject)); }
    CContainerDo* Container(CBaseDo* pObject);
    // A connector routed through the graph.
    bool IsAutomatic(const CBaseDo* pObject);

private:
    struct Kind {
        const std::type_info* type;
        bool connector;
        bool container;
    };
    const Kind& KindOf(const CBaseDo& object);

    std::vector<Kind> m_kinds;
    size_t m_last { 0 };
};

// Whether the walk meets any connector, in a container or not.
class CVFindConnector : public CObjectVisitor
{
public:
    void VisitLayer(CLayer* pLayer) override;
    void VisitObject(CBaseDo* pObject) override;

    bool m_found { false };

private:
    CConnectorKinds m_kinds;
};

// Whether an automatic connector's box meets the rectangle; collects the
// union of those boxes when asked.
class CVTestBboxes : public CObjectVisitor
{
public:
    CVTestBboxes(const CRect& test, bool collecting) : m_test(test), m_collecting(collecting) {}

    void VisitLayer(CLayer* pLayer) override;
    void VisitObject(CBaseDo* pObject) override;

    CRect m_union { 0, 0, 0, 0 };
    bool m_found { false };

private:
    CRect m_test;
    bool m_collecting;
    CConnectorKinds m_kinds;
};

// Reroutes connectors: mode 0 those that do not use the graph, 1 those that
// do, 2 all.
class CVRerouteConnectors : public CObjectVisitor
{
public:
    CVRerouteConnectors(int mode, CVectrineDoc* pDoc, int spreadIndex)
        : m_mode(mode), m_pDoc(pDoc), m_spread(spreadIndex)
    {
    }

    void VisitObject(CBaseDo* pObject) override;

private:
    int m_mode;
    CVectrineDoc* m_pDoc;
    int m_spread;
    CConnectorKinds m_kinds;
};
