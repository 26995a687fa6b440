/*
 * Moves a cursor through a mesh net by following node links, skipping unwanted kinds until a
 * wanted node or null is reached. The row and column walks read the live node. The full walk saves
 * links each time SetCurrent runs, and Step picks the next node from them. Construction and
 * destruction adjust a counter on the net, so the net must outlive its iterators.
 */
#include "model/mesh/MeshIterator.h"

#include "model/mesh/MeshNet.h"

CMesh_Iterator::CMesh_Iterator(const CMesh_Net& net) : m_net(net)
{
    ++const_cast<CMesh_Net&>(net).m_liveIterators;
}

CMesh_Iterator::~CMesh_Iterator()
{
    --const_cast<CMesh_Net&>(m_net).m_liveIterators;
}

void CMesh_Iterator::GotoFirst()
{
    SetCurrent(m_net.GetFirst());
}

namespace {

bool Wanted(const CMesh_Node* node, bool includeControlPoints, bool includeJunctions)
{
    return node->IsJunction() ? includeJunctions : includeControlPoints;
}

} // namespace

void CMesh_IteratorRow::GotoNext(bool includeControlPoints, bool includeJunctions)
{
    do
        m_current = m_current ? m_current->GetLink(MESH_EAST) : nullptr;
    while (m_current && !Wanted(m_current, includeControlPoints, includeJunctions));
}

void CMesh_IteratorCol::GotoNext(bool includeControlPoints, bool includeJunctions)
{
    do
        m_current = m_current ? m_current->GetLink(MESH_SOUTH) : nullptr;
    while (m_current && !Wanted(m_current, includeControlPoints, includeJunctions));
}

void CMesh_IteratorAll::GotoFirst()
{
    m_nextRow = nullptr;
    CMesh_Iterator::GotoFirst();
}

void CMesh_IteratorAll::SetCurrent(CMesh_Node* node)
{
    m_current = node;
    TakeSnapshot();
}

void CMesh_IteratorAll::TakeSnapshot()
{
    if (!m_current)
        return;
    if (m_current->IsJunction()) {
        m_nextEast = m_current->GetLink(MESH_EAST);
        if (!m_current->GetLink(MESH_WEST))
            m_nextRow = m_current->NextJunction(MESH_SOUTH);
    }
    m_snapshot = *m_current;
}

CMesh_Node* CMesh_IteratorAll::Step() const
{
    CMesh_Node* south = m_snapshot.GetLink(MESH_SOUTH);
    if (!south)
        return m_snapshot.GetLink(MESH_EAST);
    // A junction to the south belongs to the next row, so this column is finished: go on east from
    // the last junction visited, or to the saved next row when there is no east link.
    if (south->IsJunction())
        return m_nextEast ? m_nextEast : m_nextRow;
    return south;
}

void CMesh_IteratorAll::GotoNext(bool includeControlPoints, bool includeJunctions)
{
    do {
        if (!m_current)
            return;
        SetCurrent(Step());
    } while (m_current && !Wanted(m_current, includeControlPoints, includeJunctions));
}
