// CConnectorGraphNode: one crossing of the connector graph's grid lines, with
// the edges routes have taken and the search's state.
#pragma once

#include <atltypes.h>

#include <vector>

class CConnectorGraphNode
{
public:
    // Directions: 0 up (smaller y), 1 left, 2 right, 3 down; the opposite of
    // d is 3 - d. Masks have bit d for direction d.
    enum { Up = 0, Left = 1, Right = 2, Down = 3, AllDirs = 15 };

    explicit CConnectorGraphNode(int index) : m_index(index) {}

    int m_index;
    int m_usedEdges { 0 };
    int m_allowedDirs { AllDirs };
    bool m_isStub { false };
    int m_direction { Right };
    int m_state { 0 };  // 0 unvisited, 1 queued, 2 expanded
    // The node the current search came from (valid while m_state is not 0).
    CConnectorGraphNode* m_pPredecessor { nullptr };
    // Start and end points of the searches whose paths ran through the node.
    std::vector<CPoint> m_passedBy;

    bool HasUsed(int dir) const { return (m_usedEdges & (1 << dir)) != 0; }
    bool Allows(int dir) const { return (m_allowedDirs & (1 << dir)) != 0; }
    bool WasPassedBy(const CPoint& point) const;
};
