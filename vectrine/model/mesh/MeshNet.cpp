/*
 * Owns the nodes of a gradient mesh and covers their lifetime, copying, regular layout and archive
 * format. Nodes are reference counted: the creator's reference is released once links and the
 * first-node pointer hold the node, so teardown must cut links as well as release. Whole-net work
 * first gathers the nodes with the full iterator, then changes them. Loading builds nodes and
 * links apart from the net and adopts them through SetFirst only after the shape check passes, so
 * a refused stream leaves the net empty.
 */
#include "model/mesh/MeshNet.h"

#include "model/mesh/Mesh.h"
#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"

#include <afxarchive.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

// VERSIONABLE_SCHEMA lets MFC pass streams of another schema number on to Serialize instead of
// throwing. Objects the archive creates use the default constructor argument, so their owner is
// null.
IMPLEMENT_SERIAL(CMesh_Net, CObject, VERSIONABLE_SCHEMA | 10)

CMesh_Net::~CMesh_Net()
{
    // This still notifies the owner for each node, so an owner that was set must be alive when the
    // net is destroyed.
    RemoveAll();
}

void CMesh_Net::SetFirst(CMesh_Node* node)
{
    // The new node is referenced before the old one is released, so setting the same node again
    // cannot free it.
    if (node)
        node->AddRef();
    CMesh_Node* old = m_first;
    m_first = node;
    if (old)
        old->Release();
}

void CMesh_Net::InsertNode(CMesh_Node* node, int direction, CMesh_Node* newNode)
{
    if (!node || !newNode || !MeshIsDirection(direction))
        return;
    const bool before = direction == MESH_WEST || direction == MESH_NORTH;
    // In an empty net neither node is first yet, so whichever of the pair lies further west or
    // north is chosen.
    if (!m_first)
        SetFirst(before ? newNode : node);
    else if (node == m_first && before)
        SetFirst(newNode);
    node->InsertNode(direction, newNode);
}

void CMesh_Net::RemoveNode(CMesh_Node* node)
{
    if (!node)
        return;
    // The owner is told while the node still has its links. m_first is not adjusted here, so a
    // caller removing the first node must move it beforehand, as DeleteSpline and RemoveAll do.
    if (m_owner)
        m_owner->OnRemoveNode(node);
    node->Unlink();
}

void CMesh_Net::RemoveAll()
{
    if (!m_first)
        return;
    std::vector<CMesh_Node*> nodes;
    {
        // The inner scope ends the iterator before any node is unlinked, so the live count no
        // longer includes it when the owner is notified.
        CMesh_IteratorAll it(*this);
        for (it.GotoFirst(); it.GetCurrent(); it.GotoNext())
            nodes.push_back(it.GetCurrent());
    }
    // Held until every node is unlinked: the last nodes of a walk lose their
    // final link before their own turn comes.
    for (CMesh_Node* node : nodes)
        node->AddRef();
    // The net's own reference is kept in a local and dropped last, so the net already reports
    // itself empty while the owner is being notified.
    CMesh_Node* first = m_first;
    m_first = nullptr;
    for (CMesh_Node* node : nodes)
        RemoveNode(node);
    for (CMesh_Node* node : nodes)
        node->Release();
    first->Release();
}

int CMesh_Net::GetPatchRows() const
{
    int junctions = 0;
    for (const CMesh_Node* node = m_first; node; node = node->NextJunction(MESH_SOUTH))
        ++junctions;
    // Patches lie between junctions, so three junctions down the first column make two patch rows;
    // an empty net gives zero rather than minus one.
    return junctions > 0 ? junctions - 1 : 0;
}

int CMesh_Net::GetPatchColumns() const
{
    int junctions = 0;
    for (const CMesh_Node* node = m_first; node; node = node->NextJunction(MESH_EAST))
        ++junctions;
    return junctions > 0 ? junctions - 1 : 0;
}

void CMesh_Net::CopyFrom(const CMesh_Net& other)
{
    if (&other == this)
        return;
    RemoveAll();
    // The map translates old nodes to copies, while the vector keeps walk order for the linking
    // and release passes.
    std::map<const CMesh_Node*, CMesh_Node*> copies;
    std::vector<std::pair<const CMesh_Node*, CMesh_Node*>> order;
    {
        CMesh_IteratorAll it(other);
        for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
            CMesh_Node* copy = new CMesh_Node(*it.GetCurrent());
            copies[it.GetCurrent()] = copy;
            order.emplace_back(it.GetCurrent(), copy);
        }
    }
    if (other.m_first)
        SetFirst(copies[other.m_first]);
    // Linking waits until every copy exists, because a link may lead to a node that comes later in
    // the walk.
    for (auto& [old, copy] : order)
        for (int direction : kMeshDirectionOrder) {
            auto found = copies.find(old->GetLink(direction));
            // A null link is never a key in the map, so missing links at the border are simply
            // passed over.
            if (found != copies.end())
                copy->SetLink(direction, found->second);
        }
    // Drops the creation reference; from here the copies live by their links and by m_first.
    for (auto& entry : order)
        entry.second->Release();
}

void CMesh_Net::Regularise()
{
    const int rows = GetPatchRows(), columns = GetPatchColumns();
    if (rows < 1 || columns < 1)
        return;
    std::vector<CMesh_Node*> junctions;
    double y = 0;
    // Coordinates run evenly from 0 to 1: with two patch rows, the three junction rows get y = 0,
    // 0.5 and 1.
    for (CMesh_Node* start = m_first; start; start = start->NextJunction(MESH_SOUTH), y += 1.0 / rows) {
        double x = 0;
        for (CMesh_Node* node = start; node; node = node->NextJunction(MESH_EAST), x += 1.0 / columns) {
            node->m_x = x;
            node->m_y = y;
            // Clears the low three flag bits and leaves the others as they were.
            node->m_flags &= ~DWORD(0x7);
            junctions.push_back(node);
        }
    }
    // Edges are rebuilt only after all junctions have moved, since each curve is built from its
    // end positions. Going east and south from every junction covers each edge once.
    for (int direction : { MESH_EAST, MESH_SOUTH })
        for (CMesh_Node* node : junctions) {
            CMesh_Curve curve;
            // Build fails where no edge leaves in this direction, as at the east and south
            // borders.
            if (!curve.Build(node, direction))
                continue;
            curve.ToLine();
            curve.ToCubic();
            curve.WriteBack(*this, node, direction);
        }
}

namespace {

constexpr double kMaxCoordinate = 1000.0;

// The net's shape rules: a grid of at least 2 x 2 junctions, rows joined
// east-west and columns north-south, each edge straight or carrying exactly
// two control points, every link mirrored, no node outside the grid, and
// positions within reach of the unit square.
bool IsWellFormed(CMesh_Node* first, const std::vector<CMesh_Node*>& nodes)
{
    // A stream without nodes is valid as an empty net, provided it names no first node.
    if (nodes.empty())
        return first == nullptr;
    if (!first || !first->IsJunction() || first->GetLink(MESH_WEST) || first->GetLink(MESH_NORTH))
        return false;
    const std::set<const CMesh_Node*> known(nodes.begin(), nodes.end());
    for (const CMesh_Node* node : nodes) {
        // Meshes live on the unit square; handles stray a little beyond it.
        if (!(std::fabs(node->m_x) <= kMaxCoordinate) || !(std::fabs(node->m_y) <= kMaxCoordinate))
            return false;
        for (int direction = 0; direction < 4; ++direction) {
            const CMesh_Node* link = node->GetLink(direction);
            if (!link)
                continue;
            // Checking the mirror link here lets the grid walk below follow east and south links
            // without testing the way back.
            if (link == node || !known.count(link) || link->GetLink(MeshOpposite(direction)) != node)
                return false;
        }
        if (!node->IsJunction()) {
            // Along one axis only, with a neighbour on both sides.
            const bool horizontal = node->GetLink(MESH_WEST) && node->GetLink(MESH_EAST);
            const bool vertical = node->GetLink(MESH_NORTH) && node->GetLink(MESH_SOUTH);
            // Equal values mean the node is joined through on both axes or on neither, and a
            // control point may be neither.
            if (horizontal == vertical)
                return false;
            if (horizontal ? (node->GetLink(MESH_NORTH) || node->GetLink(MESH_SOUTH))
                           : (node->GetLink(MESH_WEST) || node->GetLink(MESH_EAST)))
                return false;
        }
    }
    // Each edge leaving a junction: straight, or two control points and a junction.
    auto edgeEnd = [](const CMesh_Node* junction, int direction) -> const CMesh_Node* {
        // Null can mean either no edge or a badly formed one, so the grid walk tests the link
        // itself before calling this.
        const CMesh_Node* next = junction->GetLink(direction);
        if (!next || next->IsJunction())
            return next;
        const CMesh_Node* second = next->GetLink(direction);
        if (!second || second->IsJunction())
            return nullptr;
        const CMesh_Node* end = second->GetLink(direction);
        return end && end->IsJunction() ? end : nullptr;
    };
    std::vector<std::vector<const CMesh_Node*>> grid;
    std::set<const CMesh_Node*> seen;
    for (const CMesh_Node* start = first; start;) {
        std::vector<const CMesh_Node*> row;
        for (const CMesh_Node* node = start; node;) {
            // A node met twice means the links form a loop; refusing it also guarantees that the
            // walk ends.
            if (!seen.insert(node).second)
                return false;
            row.push_back(node);
            if (!node->GetLink(MESH_EAST))
                break;
            node = edgeEnd(node, MESH_EAST);
            if (!node)
                return false;
        }
        // Every row must match the first in length, which makes the grid[i + 1][j] lookups below
        // valid.
        if (row.size() < 2 || (!grid.empty() && row.size() != grid.front().size()))
            return false;
        grid.push_back(std::move(row));
        if (!start->GetLink(MESH_SOUTH))
            break;
        start = edgeEnd(start, MESH_SOUTH);
        if (!start)
            return false;
    }
    if (grid.size() < 2)
        return false;
    const size_t rows = grid.size(), columns = grid.front().size();
    // Only east and south edges are counted, so none counts twice. A 2 x 2 grid with four cubic
    // edges has 4 junctions and 8 control points, and must therefore have 12 nodes.
    size_t controlPoints = 0;
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns; ++j) {
            const CMesh_Node* node = grid[i][j];
            // A link must be present exactly where the grid has a neighbour: none to the west in
            // column 0, none to the east in the last column, and likewise north and south.
            if ((node->GetLink(MESH_WEST) != nullptr) != (j > 0) || (node->GetLink(MESH_EAST) != nullptr) != (j + 1 < columns) ||
                (node->GetLink(MESH_NORTH) != nullptr) != (i > 0) || (node->GetLink(MESH_SOUTH) != nullptr) != (i + 1 < rows))
                return false;
            if (j + 1 < columns) {
                if (edgeEnd(node, MESH_EAST) != grid[i][j + 1])
                    return false;
                controlPoints += node->GetLink(MESH_EAST)->IsJunction() ? 0 : 2;
            }
            if (i + 1 < rows) {
                if (edgeEnd(node, MESH_SOUTH) != grid[i + 1][j])
                    return false;
                controlPoints += node->GetLink(MESH_SOUTH)->IsJunction() ? 0 : 2;
            }
        }
    // Every node read is a grid junction or a control point of one of its edges.
    return rows * columns + controlPoints == nodes.size();
}

// Links are cut first because linked nodes keep each other alive. The list is then cleared, since
// the throw lands in Load's catch block, which would otherwise release the same nodes again.
[[noreturn]] void RefuseNet(std::vector<CMesh_Node*>& nodes)
{
    for (CMesh_Node* node : nodes)
        for (int direction = 0; direction < 4; ++direction)
            node->SetLink(direction, nullptr);
    for (CMesh_Node* node : nodes)
        node->Release();
    nodes.clear();
    AfxThrowArchiveException(CArchiveException::badIndex);
}

} // namespace

void CMesh_Net::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        std::map<const CMesh_Node*, DWORD> ids;
        std::vector<CMesh_Node*> order;
        {
            CMesh_IteratorAll it(*this);
            for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
                // The right side is evaluated before the map entry is created, so identifiers
                // start at 1. Zero stays free to mean no link and to end the node list.
                ids[it.GetCurrent()] = DWORD(ids.size() + 1);
                order.push_back(it.GetCurrent());
            }
        }
        auto idOf = [&](const CMesh_Node* node) {
            auto found = ids.find(node);
            return found == ids.end() ? DWORD(0) : found->second;
        };
        // Each record holds the identifier, junction mark, position, value, flags without the
        // selection bit, and four link identifiers in kMeshDirectionOrder. Load must read them in
        // the same order.
        for (CMesh_Node* node : order) {
            ar << idOf(node) << node->m_junction << node->m_x << node->m_y << DWORD(node->m_value)
               << DWORD(node->m_flags & ~CMesh_Node::FlagSelected);
            for (int direction : kMeshDirectionOrder)
                ar << idOf(node->GetLink(direction));
        }
        ar << DWORD(0) << idOf(m_first);
        return;
    }

    Load(ar, nullptr);
}

void CMesh_Net::Load(CArchive& ar, const DWORD* firstId)
{
    RemoveAll();
    std::map<DWORD, CMesh_Node*> byId;
    std::vector<CMesh_Node*> nodes;
    std::vector<DWORD> links;
    try {
        // Only the first pass may use the caller's identifier; later ones come from the archive. A
        // zero ends the list, even when it was the one given.
        for (bool given = firstId != nullptr;; given = false) {
            DWORD id = 0;
            if (given)
                id = *firstId;
            else
                ar >> id;
            if (id == 0)
                break;
            CMesh_Node* node = new CMesh_Node;
            // Listed before its fields are read, so a stream that ends in the middle of a record
            // still gets this node released.
            nodes.push_back(node);
            DWORD value = 0, flags = 0;
            ar >> node->m_junction >> node->m_x >> node->m_y >> value >> flags;
            node->m_value = LONG(value);
            node->m_flags = flags & ~CMesh_Node::FlagSelected;
            for (int i = 0; i < 4; ++i) {
                DWORD link = 0;
                ar >> link;
                // Links may name nodes not read yet, so raw identifiers are stored, four per node,
                // and resolved later: node 2's links are entries 8 to 11.
                links.push_back(link);
            }
            if (!byId.emplace(id, node).second)
                RefuseNet(nodes);
        }
        DWORD firstId = 0;
        ar >> firstId;
        CMesh_Node* first = nullptr;
        if (firstId != 0) {
            auto found = byId.find(firstId);
            if (found == byId.end())
                RefuseNet(nodes);
            first = found->second;
        }
        for (size_t n = 0; n < nodes.size(); ++n)
            for (int i = 0; i < 4; ++i) {
                const DWORD link = links[n * 4 + i];
                if (link == 0)
                    continue;
                auto found = byId.find(link);
                if (found == byId.end())
                    RefuseNet(nodes);
                nodes[n]->SetLink(kMeshDirectionOrder[i], found->second);
            }
        if (!IsWellFormed(first, nodes))
            RefuseNet(nodes);
        // The net takes the nodes only now, after every check that can throw.
        SetFirst(first);
    } catch (CException*) {
        // A short stream: drop what was read so far.
        for (CMesh_Node* node : nodes)
            for (int direction = 0; direction < 4; ++direction)
                node->SetLink(direction, nullptr);
        for (CMesh_Node* node : nodes)
            node->Release();
        throw;
    }
    for (CMesh_Node* node : nodes)
        node->Release();
}
