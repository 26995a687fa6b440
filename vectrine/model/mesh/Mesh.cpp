/*
 * Builds, copies, stores and moves the nodes of a gradient mesh, leaving links and node lifetime
 * to the net it owns. Create places the junctions first and then joins them with edges, while
 * Transform passes each node through SetNodePosition, which holds a fixed mesh to the unit square.
 */
#include "model/mesh/Mesh.h"

#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshEditorState.h"
#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"

#include <afxarchive.h>
#include <Q2DMatrix3x3.h>

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CMesh, CObject, 0)

CMesh::CMesh() : m_net(this) {}

CMesh::~CMesh()
{
    // The derived part is already destroyed, so virtual hooks called from here reach CMesh's own
    // versions and not a subclass's.
    RemoveAll();
}

void CMesh::Serialize(CArchive& ar)
{
    m_net.Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(16);
    } else {
        DWORD ignored = 0;
        ar >> ignored;
    }
}

// Mirrors the reading half of Serialize, trailing value included; the two must stay in step.
void CMesh::LoadAfter(CArchive& ar, DWORD firstValue)
{
    m_net.Load(ar, &firstValue);
    DWORD ignored = 0;
    ar >> ignored;
}

void CMesh::CopyFrom(const CMesh& other)
{
    if (&other == this)
        return;
    RemoveAll();
    m_net.CopyFrom(other.m_net);
}

void CMesh::Create(UINT rows, UINT columns)
{
    // The old net goes before the sizes are checked, so a call with zero rows or columns leaves
    // the mesh empty.
    RemoveAll();
    if (rows < 1 || columns < 1)
        return;
    // Junctions outnumber patches by one each way: 2 rows of 3 columns need 3 x 4 = 12.
    std::vector<CMesh_Node*> junctions(size_t(rows + 1) * (columns + 1));
    auto at = [&](UINT i, UINT j) { return junctions[size_t(i) * (columns + 1) + j]; };
    double y = 0;
    for (UINT i = 0; i <= rows; ++i, y += 1.0 / rows) {
        double x = 0;
        for (UINT j = 0; j <= columns; ++j, x += 1.0 / columns) {
            CMesh_Node* node = new CMesh_Node;
            node->m_x = x;
            node->m_y = y;
            junctions[size_t(i) * (columns + 1) + j] = node;
        }
    }
    const bool fixed = IsFixedToRect();
    auto addEdge = [&](CMesh_Node* from, CMesh_Node* to, int direction, bool border) {
        m_net.InsertNode(from, direction, to);
        CMesh_Curve curve;
        curve.Build(from, direction);
        // Border edges of a fixed mesh are not turned into cubics.
        if (!(fixed && border)) {
            curve.ToCubic();
            curve.WriteBack(m_net, from, direction);
        }
    };
    for (UINT i = 0; i <= rows; ++i)
        for (UINT j = 0; j < columns; ++j)
            addEdge(at(i, j), at(i, j + 1), MESH_EAST, i == 0 || i == rows);
    for (UINT j = 0; j <= columns; ++j)
        for (UINT i = 0; i < rows; ++i)
            addEdge(at(i, j), at(i + 1, j), MESH_SOUTH, j == 0 || j == columns);
    // Released only once the edges are in and the net holds the nodes itself.
    for (CMesh_Node* node : junctions)
        node->Release();
    m_changed = true;
    OnChanged();
}

void CMesh::RemoveAll()
{
    m_net.RemoveAll();
}

void CMesh::Regularise()
{
    m_net.Regularise();
    m_changed = true;
    OnChanged();
}

CMesh* CMesh::Clone() const
{
    CMesh* copy = new CMesh;
    copy->m_net.CopyFrom(m_net);
    return copy;
}

void CMesh::SetNodePosition(CMesh_Node* node, double x, double y)
{
    if (!node)
        return;
    if (node->IsJunction() && IsFixedToRect()) {
        auto hold = [](double value, bool atStart, bool atEnd) {
            if (atStart)
                return 0.0;
            if (atEnd)
                return 1.0;
            return value < 0 ? 0.0 : value >= 1 ? 1.0 : value;
        };
        // A missing link marks the side a junction lies on. One in the top row sent to (0.4, 0.2)
        // lands on (0.4, 0); inner ones are clamped to 0..1.
        x = hold(x, !node->GetLink(MESH_WEST), !node->GetLink(MESH_EAST));
        y = hold(y, !node->GetLink(MESH_NORTH), !node->GetLink(MESH_SOUTH));
    }
    node->m_x = x;
    node->m_y = y;
    m_changed = true;
}

void CMesh::Transform(const Q2DMatrix3x3& matrix)
{
    CMesh_IteratorAll it(m_net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        double x = node->m_x, y = node->m_y;
        matrix.Map(x, y);
        SetNodePosition(node, x, y);
    }
}
