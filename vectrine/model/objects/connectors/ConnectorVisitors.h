// The walks the connector graph and manager make over a spread: finding
// connectors, testing boxes against the automatic connectors, rerouting.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <atltypes.h>

class CLayer;

// Whether the walk meets any connector, in a container or not.
class CVFindConnector : public CObjectVisitor
{
public:
    void VisitLayer(CLayer* pLayer) override;
    void VisitObject(CBaseDo* pObject) override;

    bool m_found { false };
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
};
