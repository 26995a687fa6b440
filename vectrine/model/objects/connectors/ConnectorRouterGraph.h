// CConnectorRouterGraph: the automatic router. Each glued end leaves its
// object square to the side it sits on, a standoff away; the path between
// is searched on the connector graph, and a half-circle bridge marks where it
// crosses another automatic route.
#pragma once

#include "model/objects/connectors/ConnectorRouter.h"

#include <vector>

class CConnectorGraph;
class CConnectorGraphNode;

class CConnectorRouterGraph : public CConnectorRouter
{
    DECLARE_SERIAL(CConnectorRouterGraph)
public:
    CConnectorRouterGraph() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    bool UsesGraph() const override { return true; }
    int GetSegmentHandles(Q2DArrayPoint& points) const override;
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const override;
    void OnObservedChange(CBaseDo* pSender, int code, void* pOther) override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    void AddExtraOutline(Q2DOutline& outline) override;
    void Transform(const Q2DLtGeneral& t) override;
    void OnEndsChanged() override;

    // Null: the document's graph.
    void SetGraph(CConnectorGraph* pGraph) { m_pGraph = pGraph; }
    CConnectorGraph* GetGraph() const;
    void SetSpread(int spread) { m_nSpread = spread; }
    CPoint GetStub(int end) const { return end == 0 ? m_stub0 : m_stub1; }
    // The point where the end leaves its object's grown box.
    CPoint StubPoint(int end) const;

private:
    bool IsCrossing(int n, const std::vector<CConnectorGraphNode*>& path) const;
    int SpreadIndex() const;
    void AddBridge(Q2DArrayPoint& line, const std::vector<CConnectorGraphNode*>& path, int& n) const;

    CConnectorGraph* m_pGraph { nullptr };
    int m_nSpread { -1 };
    Q2DArrayPoint m_handles;
    Q2DArrayPoint m_middles;
    CPoint m_end0 { 0, 0 };
    CPoint m_end1 { 0, 0 };
    CPoint m_stub0 { 0, 0 };
    CPoint m_stub1 { 0, 0 };
    CLiveCount<CountGraph> m_live;
};
