/*
 * Holds a connector's route as a list of points and draws it as a polyline through them. Data runs
 * both ways between the list and the connector: inserting or deleting a node writes the first and
 * last nodes into the connector's ends and reroutes, while OnEndsChanged writes the connector's
 * ends into those two nodes. SetNode, MoveSegment and SetNodesOnly change the list alone, so the
 * connector does not hear of the edit from them.
 */
#include "model/objects/connectors/ConnectorRouterManual.h"

#include "model/objects/connectors/ConnectorDo.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>

#include "model/base/ArrayPoint.h"

IMPLEMENT_SERIAL(CConnectorRouterManual, CConnectorRouter, VERSIONABLE_SCHEMA | 11)

namespace {
constexpr int kOldestManualSchema = 10;
constexpr int kManualSchema = 11;
} // namespace

CObjectWa* CConnectorRouterManual::CopyFrom(const CObjectWa* pOther)
{
    CConnectorRouter::CopyFrom(pOther);
    if (const auto* pManual = dynamic_cast<const CConnectorRouterManual*>(pOther))
        m_nodes = pManual->m_nodes;
    return this;
}

int CConnectorRouterManual::GetSegmentHandles(Q2DArrayPoint& points) const
{
    // Each handle is the midpoint of two neighbours, so 4 nodes give 3 handles and a single node
    // gives none.
    for (INT_PTR i = 0; i + 1 < m_nodes.GetSize(); ++i)
        points.Add((m_nodes[i].x + m_nodes[i + 1].x) / 2, (m_nodes[i].y + m_nodes[i + 1].y) / 2);
    return m_nodes.IsEmpty() ? 0 : static_cast<int>(m_nodes.GetSize()) - 1;
}

void CConnectorRouterManual::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    const INT_PTR n = m_nodes.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        points.Add(m_nodes[i]);
        if (pIndices != nullptr) {
            // Inner nodes get -1 and the outer ones their end number: 4 nodes on a connector with
            // two ends give 0, -1, -1, 1. Without a connector the last node counts as end 1.
            const int last = m_pConnector != nullptr ? m_pConnector->GetEndCount() - 1 : 1;
            pIndices->Add(i == 0 ? 0 : i == n - 1 ? last : -1);
        }
    }
}

void CConnectorRouterManual::SerializeRouter(CArchive& ar)
{
    // Stays 0 when no schema is written, which selects the older point-array record below for
    // storing as well as loading.
    int schema = 0;
    if (m_writeSchema)
        schema = QCFF::SerializeSchema(ar, kOldestManualSchema, kManualSchema);
    CConnectorRouter::SerializeRouter(ar);
    if (schema >= kManualSchema) {
        m_nodes.Serialize(ar);
        return;
    }
    // The older point-array record.
    CArrayPoint older;
    older.SetTypeTag(1);
    if (ar.IsStoring())
        for (INT_PTR i = 0; i < m_nodes.GetSize(); ++i)
            older.Add(m_nodes[i]);
    older.Serialize(ar);
    if (ar.IsLoading()) {
        m_nodes.RemoveAll();
        for (int i = 0; i < older.GetSize(); ++i)
            m_nodes.Add(older[i]);
    }
}

void CConnectorRouterManual::SetNode(int index, const CPoint& point)
{
    if (index >= 0 && index < m_nodes.GetSize())
        m_nodes[index] = point;
}

void CConnectorRouterManual::MoveSegment(int index, const CPoint& point)
{
    if (index < 0 || index + 1 >= m_nodes.GetSize())
        return;
    // The point is where the segment's middle should go. Both nodes shift by the same offset, so
    // length and direction stay: (0,0)-(10,0) moved to (5,8) becomes (0,8)-(10,8).
    const CPoint centre((m_nodes[index].x + m_nodes[index + 1].x) / 2, (m_nodes[index].y + m_nodes[index + 1].y) / 2);
    const CSize offset = point - centre;
    m_nodes[index] += offset;
    m_nodes[index + 1] += offset;
}

void CConnectorRouterManual::UpdateConnector()
{
    if (m_pConnector == nullptr || m_nodes.IsEmpty())
        return;
    m_pConnector->SetEndPoint(0, m_nodes[0]);
    m_pConnector->SetEndPoint(m_pConnector->GetEndCount() - 1, m_nodes[m_nodes.GetSize() - 1]);
    m_pConnector->UpdateEndPoints();
    m_pConnector->Reroute(false);
}

void CConnectorRouterManual::InsertNode(int index, const CPoint& point)
{
    if (index < 0)
        return;
    // An index past the end appends. Inserting at 0 makes the point the new first node, and
    // UpdateConnector then moves end 0 to it.
    if (index >= m_nodes.GetSize())
        m_nodes.Add(point);
    else
        m_nodes.InsertAt(index, point);
    UpdateConnector();
}

void CConnectorRouterManual::DeleteNode(int index)
{
    // A polyline keeps at least its two ends.
    if (index < 0 || index >= m_nodes.GetSize() || m_nodes.GetSize() <= 2)
        return;
    m_nodes.RemoveAt(index);
    UpdateConnector();
}

void CConnectorRouterManual::Route(Q2DOutline& outline, bool)
{
    AddPolyline(outline, m_nodes);
}

void CConnectorRouterManual::SetNodes(const Q2DArrayPoint& points)
{
    m_nodes = points;
    if (m_pConnector == nullptr)
        return;
    m_pConnector->UpdateEndPoints();
    m_pConnector->Reroute(false);
}

void CConnectorRouterManual::SetNodesOnly(const Q2DArrayPoint& points)
{
    m_nodes = points;
}

void CConnectorRouterManual::Transform(const Q2DLtGeneral& t)
{
    CConnectorRouter::Transform(t);
    if (m_pConnector == nullptr || m_nodes.IsEmpty())
        return;
    const int lastEnd = m_pConnector->GetEndCount() - 1;
    // A node on a glued end is left out, because its place comes from the object it is glued to.
    // With two nodes and both ends glued, first is 1 and last is 0, so the loop moves nothing.
    const INT_PTR first = m_pConnector->GetEndCount() > 0 && m_pConnector->GetAttachedObject(0) != nullptr ? 1 : 0;
    INT_PTR last = m_nodes.GetSize() - 1;
    if (lastEnd >= 0 && m_pConnector->GetAttachedObject(lastEnd) != nullptr)
        --last;
    for (INT_PTR i = first; i <= last; ++i)
        t.ApplyTo(m_nodes[i]);
    m_pConnector->UpdateEndPoints();
    m_pConnector->Reroute(false);
}

void CConnectorRouterManual::OnEndsChanged()
{
    if (m_pConnector == nullptr || m_pConnector->GetEndCount() < 2)
        return;
    const CPoint first = m_pConnector->GetEndPoint(0);
    const CPoint last = m_pConnector->GetEndPoint(m_pConnector->GetEndCount() - 1);
    // Too few nodes to hold both ends: start again with a straight line. Otherwise only the outer
    // nodes move and the user's inner nodes stay.
    if (m_nodes.GetSize() < 2) {
        m_nodes.RemoveAll();
        m_nodes.Add(first);
        m_nodes.Add(last);
        return;
    }
    m_nodes[0] = first;
    m_nodes[m_nodes.GetSize() - 1] = last;
}
