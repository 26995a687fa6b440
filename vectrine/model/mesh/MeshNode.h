// One node of a gradient mesh's net: a junction where a row and a column
// cross, or a control point (bezier handle) on the edge between two
// junctions. Links are indexed by direction; each non-null link holds one
// reference on the node it points to.
#pragma once

#include <afx.h>

enum MeshDirection : int {
    MESH_WEST = 0,
    MESH_EAST = 1,
    MESH_NORTH = 2,
    MESH_SOUTH = 3,
};

// The order in which every walk over the four directions goes.
inline constexpr int kMeshDirectionOrder[4] = { MESH_EAST, MESH_SOUTH, MESH_WEST, MESH_NORTH };

inline int MeshOpposite(int direction) { return direction ^ 1; }
// The other axis on the same side: west <-> north, east <-> south.
inline int MeshCross(int direction) { return direction ^ 2; }
// Turned clockwise: west -> north, east -> south, north -> east, south -> west.
inline int MeshClockwise(int direction)
{
    static constexpr int turned[4] = { MESH_NORTH, MESH_SOUTH, MESH_EAST, MESH_WEST };
    return direction >= 0 && direction < 4 ? turned[direction] : direction;
}
inline bool MeshIsDirection(int direction) { return direction >= 0 && direction < 4; }

class CMesh_Node
{
public:
    static constexpr DWORD FlagSelected = 0x1;
    static constexpr DWORD SmoothnessMask = 0x6;
    static constexpr DWORD Symmetric = 0x0;
    static constexpr DWORD Smooth = 0x2;
    static constexpr DWORD Sharp = 0x4;

    // One reference, held by the creator.
    CMesh_Node() = default;
    ~CMesh_Node() = default;
    // Position, junction byte, value and flags; no links, one reference.
    CMesh_Node(const CMesh_Node& other);
    // Every field, links and count included: only for iterator snapshots,
    // which never release what they copied.
    CMesh_Node& operator=(const CMesh_Node& other) = default;
    // Equal junction bytes and exactly equal coordinates.
    bool operator==(const CMesh_Node& other) const { return m_junction == other.m_junction && m_x == other.m_x && m_y == other.m_y; }

    void AddRef() { ++m_references; }
    void Release();

    bool IsJunction() const { return m_junction != 0; }
    CMesh_Node* GetLink(int direction) const { return MeshIsDirection(direction) ? m_links[direction] : nullptr; }
    // The first junction reached along the direction, past its control points.
    CMesh_Node* NextJunction(int direction) const;
    CMesh_Node* AdjacentControlPoint(int direction) const;
    // For a control point: the first linked junction (east, south, west, north).
    CMesh_Node* OwnerJunction() const;
    // For a control point: the control point beyond its owner junction.
    CMesh_Node* OppositeControlPoint() const;

    void SetLink(int direction, CMesh_Node* node);
    // Puts node between this node and its neighbour in the direction.
    void InsertNode(int direction, CMesh_Node* node);
    // Joins the neighbours on either side to each other and drops every link.
    void Unlink();

    bool IsCorner() const;
    bool IsInMinimalMesh() const;

    CMesh_Node* m_links[4] {};  // west, east, north, south
    double m_x { 0 };
    double m_y { 0 };
    BYTE m_junction { 1 };
    LONG m_value { 0 };
    DWORD m_flags { 0 };
    LONG m_references { 1 };
};
