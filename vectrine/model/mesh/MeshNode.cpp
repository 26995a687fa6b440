/*
 * Walks and rewires the links between the nodes of a mesh. A link and its reverse are set
 * separately and each holds a reference, so InsertNode and Unlink update both sides through
 * SetLink, which does the counting. The walks only read links and hand back plain pointers without
 * adding a reference.
 */
#include "model/mesh/MeshNode.h"

CMesh_Node::CMesh_Node(const CMesh_Node& other)
    : m_x(other.m_x), m_y(other.m_y), m_junction(other.m_junction), m_value(other.m_value), m_flags(other.m_flags)
{
}

void CMesh_Node::Release()
{
    // The destructor does not touch m_links, so references on neighbours are given back by SetLink
    // or Unlink, not here.
    if (--m_references == 0)
        delete this;
}

CMesh_Node* CMesh_Node::NextJunction(int direction) const
{
    // An edge holds at most two control points, so a junction is at most
    // three links away.
    CMesh_Node* node = GetLink(direction);
    for (int step = 0; node && step < 3; ++step, node = node->GetLink(direction))
        if (node->IsJunction())
            return node;
    return nullptr;
}

CMesh_Node* CMesh_Node::AdjacentControlPoint(int direction) const
{
    CMesh_Node* node = GetLink(direction);
    return node && !node->IsJunction() ? node : nullptr;
}

CMesh_Node* CMesh_Node::OwnerJunction() const
{
    // On an edge with a single control point both ends are junctions, and the order decides: the
    // east or south one wins.
    for (int direction : kMeshDirectionOrder)
        if (m_links[direction] && m_links[direction]->IsJunction())
            return m_links[direction];
    return nullptr;
}

CMesh_Node* CMesh_Node::OppositeControlPoint() const
{
    for (int direction : kMeshDirectionOrder) {
        CMesh_Node* owner = m_links[direction];
        if (owner && owner->IsJunction()) {
            // Going on in the same direction crosses the owner; null if the mesh ends there or the
            // next edge has no control point.
            CMesh_Node* beyond = owner->GetLink(direction);
            return beyond && !beyond->IsJunction() ? beyond : nullptr;
        }
    }
    return nullptr;
}

void CMesh_Node::SetLink(int direction, CMesh_Node* node)
{
    if (!MeshIsDirection(direction))
        return;
    // Adding before releasing keeps the node alive when the same one is set again.
    if (node)
        node->AddRef();
    CMesh_Node* old = m_links[direction];
    m_links[direction] = node;
    if (old)
        old->Release();
}

void CMesh_Node::InsertNode(int direction, CMesh_Node* node)
{
    if (!MeshIsDirection(direction) || !node)
        return;
    CMesh_Node* neighbour = m_links[direction];
    const int opposite = MeshOpposite(direction);
    // node takes its reference on the neighbour before this node's link lets go of it.
    node->SetLink(direction, neighbour);
    SetLink(direction, node);
    if (neighbour)
        neighbour->SetLink(opposite, node);
    node->SetLink(opposite, this);
}

void CMesh_Node::Unlink()
{
    // The neighbours' links may hold the last references; this one keeps the node alive until its
    // own links are cleared.
    AddRef();
    for (int first : { MESH_WEST, MESH_NORTH }) {
        const int second = MeshOpposite(first);
        CMesh_Node* a = m_links[first];
        CMesh_Node* b = m_links[second];
        if (a)
            a->SetLink(second, b);
        if (b)
            b->SetLink(first, a);
    }
    for (int direction = 0; direction < 4; ++direction)
        SetLink(direction, nullptr);
    Release();
}

bool CMesh_Node::IsCorner() const
{
    if (!IsJunction())
        return false;
    const int horizontal = (m_links[MESH_WEST] ? 1 : 0) + (m_links[MESH_EAST] ? 1 : 0);
    const int vertical = (m_links[MESH_NORTH] ? 1 : 0) + (m_links[MESH_SOUTH] ? 1 : 0);
    return horizontal == 1 && vertical == 1;
}

bool CMesh_Node::IsInMinimalMesh() const
{
    if (!IsJunction())
        return false;
    for (int direction : kMeshDirectionOrder) {
        CMesh_Node* first = NextJunction(direction);
        if (first && first->NextJunction(direction))
            return false;
    }
    return true;
}
