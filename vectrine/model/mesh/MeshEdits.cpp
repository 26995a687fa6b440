// The mesh's node edits: which lines and junctions may go, handle coupling
// and reshaping an edge by dragging a point on it.
#include "model/mesh/Mesh.h"

#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshNode.h"

#include <cmath>

// The line runs along direction, so its neighbours are looked up across it, on both sides of the
// node. A line with a neighbour on each side lies inside the mesh and may go.
bool CMesh::CanDeleteSpline(const CMesh_Node* node, int direction) const
{
    if (!node || !MeshIsDirection(direction))
        return false;
    const int across = MeshCross(direction), before = MeshOpposite(across);
    const CMesh_Node* p = node->NextJunction(across);
    const CMesh_Node* q = node->NextJunction(before);
    if (p && q)
        return true;
    if (IsFixedToRect())
        return false;
    // A border line may go only if another line lies beyond its one neighbour. Of three lines two
    // then remain; of two, neither can be deleted.
    return (p && p->NextJunction(across)) || (q && q->NextJunction(before));
}

bool CMesh::CanDeleteNode(const CMesh_Node* junction) const
{
    if (!junction || !junction->IsJunction())
        return false;
    return !junction->IsCorner() || (!IsFixedToRect() && !junction->IsInMinimalMesh());
}

// Moving a junction leaves its handles where they are: a caller that wants them to follow must
// move them too. Moving a handle may also move the one opposite it, as the junction's smoothness
// says.
void CMesh::SetControlPointPosition(CMesh_Node* node, double x, double y)
{
    if (!node)
        return;
    SetNodePosition(node, x, y);
    if (node->IsJunction())
        return;
    CMesh_Node* opposite = node->OppositeControlPoint();
    CMesh_Node* junction = node->OwnerJunction();
    if (!opposite || !junction)
        return;
    const double dx = node->m_x - junction->m_x, dy = node->m_y - junction->m_y;
    switch (junction->m_flags & CMesh_Node::SmoothnessMask) {
    case CMesh_Node::Symmetric:
        SetNodePosition(opposite, junction->m_x - dx, junction->m_y - dy);
        break;
    case CMesh_Node::Smooth: {
        // A handle on its junction gives no direction: the other one stays.
        const double length = std::hypot(dx, dy);
        if (length == 0)
            break;
        // The opposite handle keeps its length and only turns. With this handle at (3, 4) from the
        // junction and the other 10 away, keep is 10 / 5 = 2 and the other goes to (-6, -8).
        const double keep = std::hypot(opposite->m_x - junction->m_x, opposite->m_y - junction->m_y) / length;
        SetNodePosition(opposite, junction->m_x - keep * dx, junction->m_y - keep * dy);
        break;
    }
    default:
        break;
    }
}

void CMesh::DragCurvePoint(CMesh_Node* node, int direction, double t, const Q2DDblPoint startHandles[2], const Q2DDblPoint& delta)
{
    CMesh_Curve curve;
    if (!node || !startHandles || !curve.Build(node, direction) || curve.GetCount() != 4)
        return;
    // At the ends the point is a junction: no handle can move it.
    if (!(t > 0 && t < 1))
        return;
    const double c = 1 - t;
    // A cubic weighs its handles by 3c²t and 3ct². Moving them by k·c and k·t shifts the point by
    // 3ct(c² + t²)·k, which this k makes equal to delta. At t = 0.5 the divisor is 0.375 and each
    // handle moves by 4/3 of delta.
    const Q2DDblPoint k = delta * (1.0 / (3 * c * t * (t * t + c * c)));
    CMesh_Node* first = node->GetLink(direction);
    CMesh_Node* second = first->GetLink(direction);
    const Q2DDblPoint a = startHandles[0] + k * c, b = startHandles[1] + k * t;
    SetControlPointPosition(first, a.x, a.y);
    SetControlPointPosition(second, b.x, b.y);
}
