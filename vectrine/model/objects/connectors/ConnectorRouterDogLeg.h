// CConnectorRouterDogLeg: one right-angle bend, a vertical leg from the
// first end and a horizontal one to the last.
#pragma once

#include "model/objects/connectors/ConnectorRouter.h"

class CConnectorRouterDogLeg : public CConnectorRouter
{
    DECLARE_SERIAL(CConnectorRouterDogLeg)
public:
    CConnectorRouterDogLeg() = default;

    int GetSegmentHandles(Q2DArrayPoint& points) const override;
    void GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const override;
    void Route(Q2DOutline& outline, bool rebuildGraph) override;

private:
    // end 0, the bend, the last end.
    void GetPoints(Q2DArrayPoint& points) const;
};
