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
