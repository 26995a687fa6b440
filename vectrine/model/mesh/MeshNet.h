// The net of a gradient mesh: a grid of junctions of R+1 rows and C+1
// columns joined by straight or cubic edges, every link mirrored. The first
// node is the top-left junction. Edit notifications go to the owning mesh.
#pragma once

#include <afx.h>

class CMesh;
class CMesh_Node;

class CMesh_Net : public CObject
{
    DECLARE_SERIAL(CMesh_Net)
public:
    explicit CMesh_Net(CMesh* owner = nullptr) : m_owner(owner) {}
    ~CMesh_Net() override;
    CMesh_Net(const CMesh_Net&) = delete;
    CMesh_Net& operator=(const CMesh_Net&) = delete;

    CMesh* GetOwner() const { return m_owner; }
    CMesh_Node* GetFirst() const { return m_first; }
    void SetFirst(CMesh_Node* node);
    bool IsEmpty() const { return m_first == nullptr; }

    // Puts newNode next to node in the direction; a new node to the west or
    // north of the first node becomes first.
    void InsertNode(CMesh_Node* node, int direction, CMesh_Node* newNode);
    // Tells the owner, then unlinks the node.
    void RemoveNode(CMesh_Node* node);
    void RemoveAll();

    // Topology edits; each keeps the net well formed and tells the owner.
    // Splits the edge leaving node in the direction at t (0 < t < 1); the new
    // junction, or null when there is no such edge.
    CMesh_Node* InsertJunction(CMesh_Node* node, int direction, double t);
    // A whole new line of junctions across every edge parallel to the given one.
    void InsertSpline(CMesh_Node* node, int direction, double t);
    // A new junction inside the patch at (u, v): a line at u, then one at v.
    void InsertTwoSplines(CMesh_Node* node, int direction, double u, double v);
    // Removes the line of the net running through node in the direction.
    void DeleteSpline(CMesh_Node* node, int direction);
    // Removes the junction's row and column, each when the owner allows it.
    void RemoveJunction(CMesh_Node* junction);

    int GetPatchRows() const;
    int GetPatchColumns() const;
    // A copy with its own nodes.
    void CopyFrom(const CMesh_Net& other);
    // Junctions back on the regular grid, every edge a straight cubic.
    void Regularise();
    // Loading refuses (archive exception, net left empty) a stream that does
    // not describe a well-formed net.
    void Serialize(CArchive& ar) override;
    // Reads a net whose first node identifier the caller has already taken
    // from the archive (older streams that begin without a marker).
    void Load(CArchive& ar, const DWORD* firstId);

    int GetLiveIterators() const { return m_liveIterators; }

private:
    friend class CMesh_Iterator;

    CMesh* m_owner { nullptr };
    CMesh_Node* m_first { nullptr };
    LONG m_liveIterators { 0 };
};
