// Walks over a mesh net: along a row, down a column, or over every node row
// by row. Each iterator counts itself on the net while it lives.
#pragma once

#include "model/mesh/MeshNode.h"

class CMesh_Net;

class CMesh_Iterator
{
public:
    explicit CMesh_Iterator(const CMesh_Net& net);
    virtual ~CMesh_Iterator();
    CMesh_Iterator(const CMesh_Iterator&) = delete;
    CMesh_Iterator& operator=(const CMesh_Iterator&) = delete;

    virtual void GotoFirst();
    // Advances at least one node, skipping the kinds not included; current
    // becomes null past the end of the walk.
    virtual void GotoNext(bool includeControlPoints = true, bool includeJunctions = true) = 0;
    virtual void SetCurrent(CMesh_Node* node) { m_current = node; }

    CMesh_Node* GetCurrent() const { return m_current; }

protected:
    const CMesh_Net& m_net;
    CMesh_Node* m_current { nullptr };
};

// Follows east links from the current node.
class CMesh_IteratorRow : public CMesh_Iterator
{
public:
    using CMesh_Iterator::CMesh_Iterator;
    void GotoNext(bool includeControlPoints = true, bool includeJunctions = true) override;
};

// Follows south links from the current node.
class CMesh_IteratorCol : public CMesh_Iterator
{
public:
    using CMesh_Iterator::CMesh_Iterator;
    void GotoNext(bool includeControlPoints = true, bool includeJunctions = true) override;
};

// Every node: each junction of a row, the control points below it, then its
// east neighbour; at the end of a row the next row's first junction. Each
// step reads only a copy of the last node, so the node just visited may be
// changed or unlinked before the next step.
class CMesh_IteratorAll : public CMesh_Iterator
{
public:
    using CMesh_Iterator::CMesh_Iterator;
    void GotoFirst() override;
    void GotoNext(bool includeControlPoints = true, bool includeJunctions = true) override;
    void SetCurrent(CMesh_Node* node) override;

private:
    void TakeSnapshot();
    CMesh_Node* Step() const;

    CMesh_Node* m_nextRow { nullptr };
    CMesh_Node* m_nextEast { nullptr };
    CMesh_Node m_snapshot;
};
