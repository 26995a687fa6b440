// The topology edits of the mesh net: splitting edges, inserting and
// deleting whole lines of junctions.
#include "model/mesh/MeshNet.h"

#include "model/mesh/Mesh.h"
#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshNode.h"

namespace {

// Holds a node for the length of an edit, so a notification never names a
// node that the edit has already freed.
class NodeHold
{
public:
    // A null node is accepted, so callers can hold an optional neighbour without testing it first.
    explicit NodeHold(CMesh_Node* node) : m_node(node)
    {
        if (m_node)
            m_node->AddRef();
    }
    ~NodeHold()
    {
        if (m_node)
            m_node->Release();
    }
    // A copy would release the same reference twice.
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

private:
    CMesh_Node* m_node;
};

// East or south: every line is named by the direction that runs along it
// away from the first node.
int Forward(int direction)
{
    return direction == MESH_WEST || direction == MESH_NORTH ? MeshOpposite(direction) : direction;
}

} // namespace

CMesh_Node* CMesh_Net::InsertJunction(CMesh_Node* node, int direction, double t)
{
    // Written as a negated range test so that a NaN t is refused too. At 0 or 1 the new junction
    // would fall on an existing one.
    if (!node || !node->IsJunction() || !MeshIsDirection(direction) || !(t > 0 && t < 1))
        return nullptr;
    CMesh_Curve curve;
    if (!curve.Build(node, direction))
        return nullptr;
    CMesh_Curve first, second;
    curve.Split(t, first, second);
    // The far junction is looked up before the edge is taken apart, and both ends are held until
    // the owner has been notified.
    CMesh_Node* next = node->NextJunction(direction);
    NodeHold holdNode(node), holdNext(next);

    CMesh_Node* junction = new CMesh_Node;
    junction->m_flags = CMesh_Node::Smooth;
    // The curve already holds the old handle positions, so the handles can go. Removing one brings
    // the next beside node, and the loop ends when a junction or nothing is adjacent.
    while (CMesh_Node* handle = node->AdjacentControlPoint(direction))
        RemoveNode(handle);
    InsertNode(node, direction, junction);
    // Each half is written back from its own starting junction, which is why the new junction has
    // to be linked in first.
    first.WriteBack(*this, node, direction);
    second.WriteBack(*this, junction, direction);
    // A split edge no longer mirrors its handles about the old junctions.
    for (CMesh_Node* end : { node, next })
        if (end && (end->m_flags & CMesh_Node::SmoothnessMask) == CMesh_Node::Symmetric)
            end->m_flags |= CMesh_Node::Smooth;
    if (m_owner) {
        m_owner->SetChanged();
        m_owner->OnInsertJunction(node, direction, t, junction);
    }
    // The links to its neighbours now keep the junction alive, so the returned pointer carries no
    // reference for the caller to release.
    junction->Release();
    return junction;
}

void CMesh_Net::InsertSpline(CMesh_Node* node, int direction, double t)
{
    if (!node || !node->IsJunction() || !MeshIsDirection(direction) || !(t > 0 && t < 1))
        return;
    const int across = MeshCross(direction), back = MeshOpposite(across);
    NodeHold holdNode(node);
    CMesh_Node* r = node;
    // Backs up to the border so that the new line crosses the whole net, not just the part beyond
    // node. The guard bounds the walk at 1 << 24 steps.
    for (int guard = 0; r->GetLink(back) && guard < 1 << 24; ++guard)
        r = r->GetLink(back);
    CMesh_Node* s = r->NextJunction(direction);
    if (!r->IsJunction() || !s)
        return;
    CMesh_Node* p = InsertJunction(r, direction, t);
    if (!p)
        return;
    // r and s are the two sides of the strip being split and p is the last junction added. Each
    // pass moves one line across, splits the edge there at n and joins p to n; Build fails at the
    // far border and ends the loop.
    for (;;) {
        CMesh_Curve left, right;
        if (!left.Build(r, across) || !right.Build(s, across))
            break;
        // Raising both sides to cubic gives them matching handles to blend, even when one side was
        // straight.
        if (left.GetCount() != right.GetCount()) {
            left.ToCubic();
            right.ToCubic();
        }
        r = r->NextJunction(across);
        s = s->NextJunction(across);
        CMesh_Node* n = InsertJunction(r, direction, t);
        if (!n)
            break;
        InsertNode(p, across, n);
        if (left.GetCount() == 4) {
            // Handle offsets, not positions, are blended. With t = 0.25, offsets of 0.4 on the
            // left and 0.2 on the right give 0.4 * 0.75 + 0.2 * 0.25 = 0.35.
            auto blend = [t](const Q2DDblPoint& a, const Q2DDblPoint& b) { return a * (1 - t) + b * t; };
            const Q2DDblPoint out = blend(left.GetPoint(1) - left.GetPoint(0), right.GetPoint(1) - right.GetPoint(0));
            const Q2DDblPoint in = blend(left.GetPoint(2) - left.GetPoint(3), right.GetPoint(2) - right.GetPoint(3));
            CMesh_Node* g = new CMesh_Node;
            CMesh_Node* h = new CMesh_Node;
            g->m_junction = h->m_junction = 0;
            g->m_x = p->m_x + out.x, g->m_y = p->m_y + out.y;
            h->m_x = n->m_x + in.x, h->m_y = n->m_y + in.y;
            // p and n are already neighbours, so inserting g after p and h before n gives the
            // order p, g, h, n.
            InsertNode(p, across, g);
            InsertNode(n, back, h);
            g->Release();
            h->Release();
        }
        p = n;
    }
    if (m_owner) {
        m_owner->SetChanged();
        m_owner->OnInsertSpline(node, direction, t);
    }
}

void CMesh_Net::InsertTwoSplines(CMesh_Node* node, int direction, double u, double v)
{
    if (!node || !MeshIsDirection(direction))
        return;
    NodeHold hold(node);
    InsertSpline(node, direction, u);
    // After the first insertion the next junction along the edge is the new one at u, and the
    // second line starts from there.
    if (CMesh_Node* next = node->NextJunction(direction))
        InsertSpline(next, MeshClockwise(direction), v);
}

void CMesh_Net::DeleteSpline(CMesh_Node* node, int direction)
{
    if (!node || !MeshIsDirection(direction))
        return;
    direction = Forward(direction);
    const int back = MeshOpposite(direction), across = MeshCross(direction), before = MeshOpposite(across);
    NodeHold holdNode(node);
    // The owner is told before anything changes, while the whole line can still be walked.
    if (m_owner)
        m_owner->PreDeleteSpline(node, direction);
    CMesh_Node* start = node;
    while (start->GetLink(back))
        start = start->GetLink(back);
    for (CMesh_Node* at = start; at;) {
        // The next node is read first, because at is unlinked before the loop moves on.
        CMesh_Node* following = at->GetLink(direction);
        NodeHold holdFollowing(following);
        if (at->IsJunction()) {
            CMesh_Node* r = at->AdjacentControlPoint(before);
            CMesh_Node* s = at->AdjacentControlPoint(across);
            // A crossing edge keeps its outer handles only when both of its
            // halves were cubic; otherwise it becomes straight.
            if (r) {
                // With handles a, b before the junction and c, d after it, b and c go while a and
                // d stay as the merged edge's handles. If only one side has handles, both of them
                // go.
                CMesh_Node* beyond = s ? nullptr : r->AdjacentControlPoint(before);
                RemoveNode(r);
                if (beyond)
                    RemoveNode(beyond);
            }
            if (s) {
                CMesh_Node* beyond = r ? nullptr : s->AdjacentControlPoint(across);
                RemoveNode(s);
                if (beyond)
                    RemoveNode(beyond);
            }
            // When the line holds the first node, the neighbouring line takes over that role. This
            // has to happen before at loses its links.
            if (at == m_first)
                SetFirst(at->NextJunction(across));
        }
        RemoveNode(at);
        at = following;
    }
    if (m_owner) {
        m_owner->SetChanged();
        m_owner->OnDeleteSpline(node, direction);
    }
}

void CMesh_Net::RemoveJunction(CMesh_Node* junction)
{
    if (!junction || !junction->IsJunction() || !m_owner)
        return;
    CMesh_Node* north = junction->NextJunction(MESH_NORTH);
    CMesh_Node* south = junction->NextJunction(MESH_SOUTH);
    CMesh_Node* west = junction->NextJunction(MESH_WEST);
    NodeHold holdJunction(junction), holdNorth(north), holdSouth(south), holdWest(west);
    // Both answers are taken before either deletion, so the owner judges the row and the column on
    // the unchanged net.
    const bool row = m_owner->CanDeleteSpline(junction, MESH_EAST);
    const bool column = m_owner->CanDeleteSpline(junction, MESH_SOUTH);
    if (row)
        DeleteSpline(west ? west : junction, MESH_EAST);
    if (column) {
        // Deleting the row takes the junction with it, so the column is reached through a
        // neighbour to the north or south, which is still in the net.
        CMesh_Node* on = north ? north : south;
        DeleteSpline(on ? on : junction, MESH_SOUTH);
    }
}
