// CConnectorRouterManual: a polyline through nodes the user edits; the
// first and last nodes always sit on the connector's ends.
#pragma once

#include "model/objects/connectors/ConnectorRouter.h"

class CConnectorRouterManual : public CConnectorRouter
{
    DECLARE_SERIAL(CConnectorRouterManual)
public:
    CConnectorRouterManual() = default;

    CObjectWa* CopyFrom(const CObjectWa* pOther) override;
    int GetSegmentHandles(Q2DArrayPoint& points) const override;
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const override;
    void SerializeRouter(CArchive& ar) override;
    void SetNode(int index, const CPoint& point) override;
    void MoveSegment(int index, const CPoint& point) override;
    void InsertNode(int index, const CPoint& point) override;
    void DeleteNode(int index) override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;
    void SetNodes(const Q2DArrayPoint& points) override;
    // The nodes alone, without updating the connector.
    void SetNodesOnly(const Q2DArrayPoint& points);
    void Transform(const Q2DLtGeneral& t) override;
    void OnEndsChanged() override;
    bool HasEditableNodes() const override { return true; }

    const Q2DArrayPoint& GetNodes() const { return m_nodes; }

private:
    void UpdateConnector();

    Q2DArrayPoint m_nodes;
};
