/*
 * Turns mouse actions on parts of the mesh into selection changes, moved nodes and redraw lists,
 * leaving the geometry and the drawing to CMesh. A drag runs on what GetDragItem returns:
 * OnDragStart records where things are, OnDrag applies the whole movement since then, and
 * OnDragCancel puts the net or the rubber band back. Selection works in two steps,
 * GetSelectionItems collecting the nodes and SetSelected setting their flags. Lists pass calls on
 * to their members and drop duplicates by IsEqual, so an edge or patch has to be named the same
 * way wherever an item for it is made.
 */
#include "model/mesh/MeshItems.h"

#include "model/mesh/Mesh.h"
#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/MeshPatch.h"

#include <cmath>

namespace {

// The 9 x 9 pixel square around a window point.
CRect ItemAround(const CPoint& p) { return CRect(p.x - 4, p.y - 4, p.x + 5, p.y + 5); }

// An empty rectangle adds nothing, so the undrawn items of a list do not stretch its area to the
// window's origin.
CRect ItemUnion(const CRect& a, const CRect& b)
{
    if (a.IsRectEmpty())
        return b;
    if (b.IsRectEmpty())
        return a;
    CRect u;
    u.UnionRect(&a, &b);
    return u;
}

// A null node counts as not selected, so the result of NextJunction can be passed straight in at
// the border of the mesh.
bool ItemIsSelected(const CMesh_Node* node) { return node && (node->m_flags & CMesh_Node::FlagSelected); }
// A null junction counts as not sharp. Callers then go on to the opposite handle, and
// ItemAddHandle ignores that one if it is null.
bool ItemIsSharp(const CMesh_Node* junction) { return junction && (junction->m_flags & CMesh_Node::Sharp); }

// The edge through a control point, named from its west or north junction.
std::unique_ptr<CMesh_Item> ItemEdgeOf(CMesh* mesh, const CMesh_Node* handle)
{
    // In a row J, a, b, K the walk west from b reaches J in two steps and from a in one, so both
    // handles give the edge (J, east) and AddUnique keeps it once. The step limit ends the walk
    // where no junction turns up.
    for (int direction : { MESH_WEST, MESH_NORTH }) {
        const CMesh_Node* at = handle;
        for (int step = 0; at && !at->IsJunction() && step < 3; ++step)
            at = at->GetLink(direction);
        // The handle must be linked both ways along this axis; otherwise the edge does not run
        // through it in this direction and the other axis is tried.
        if (at && at->IsJunction() && handle->GetLink(direction) && handle->GetLink(MeshOpposite(direction)))
            return std::make_unique<CMesh_CurveItem>(mesh, const_cast<CMesh_Node*>(at), MeshOpposite(direction));
    }
    return nullptr;
}

// A handle's tangent and edge, into the list.
void ItemAddHandle(CMesh_ListItem& list, CMesh* mesh, CMesh_Node* handle)
{
    if (!handle)
        return;
    list.AddUnique(std::make_unique<CMesh_NodeItem>(mesh, handle));
    if (CMesh_Node* owner = handle->OwnerJunction())
        list.AddUnique(std::make_unique<CMesh_TangentItem>(mesh, owner, handle));
    // ItemEdgeOf may find no edge; AddUnique ignores the null.
    list.AddUnique(ItemEdgeOf(mesh, handle));
}

} // namespace

// The reference is taken here and given back in the destructor, so node pointers read through Get
// stay valid while the item lives, even if an edit takes the node out of the net.
CMesh_NodeRef::CMesh_NodeRef(CMesh_Node* node) : m_node(node)
{
    if (m_node)
        m_node->AddRef();
}

CMesh_NodeRef::~CMesh_NodeRef()
{
    if (m_node)
        m_node->Release();
}

// ---- base

std::unique_ptr<CMesh_Item> CMesh_Item::GetFeedbackItems(int mode) const
{
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    // The clone of a list goes in as one nested item, because AddUnique does not flatten. Affected
    // items are added one by one through AddAll, which also accepts the null of an item that
    // affects nothing.
    list->AddUnique(Clone());
    if (mode != 0)
        list->AddAll(GetAffectedItems(mode));
    return list;
}

// A press drops the insertion target unless the item overrides this.
void CMesh_Item::OnPress(UINT, int, int)
{
    m_mesh->ClearTarget();
}

// ---- nothing

std::unique_ptr<CMesh_Item> CMesh_NoneItem::GetDragItem() const
{
    // In transform mode neither a drag nor a click on empty ground does anything, so the selection
    // that the quadrilateral moves is not changed from here.
    if (m_mesh->IsTransformMode())
        return nullptr;
    return std::make_unique<CMesh_BoxItem>(m_mesh);
}

void CMesh_NoneItem::OnClick(UINT, int x, int y)
{
    if (!m_mesh->IsTransformMode())
        m_mesh->SelectPatchAt(x, y);
}

// ---- box

CRect CMesh_BoxItem::GetRect() const
{
    CRect band(m_band->start, m_band->current);
    // The mouse may go up or left of the start. A drag from (50, 40) to (10, 20) gives right <
    // left until this turns it into (10, 20, 50, 40).
    band.NormalizeRect();
    return band;
}

void CMesh_BoxItem::Draw(HDC dc, int) const
{
    const CRect band = GetRect();
    if (!band.IsRectEmpty())
        m_mesh->DrawBox(dc, band);
}

// Selecting collects the junctions inside the band with the handles of their edges, wherever those
// handles lie. Deselecting ignores the band and collects each selected node of the net.
std::unique_ptr<CMesh_Item> CMesh_BoxItem::GetSelectionItems(bool select) const
{
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    const CRect band = GetRect();
    CMesh_IteratorAll it(m_mesh->GetNet());
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        if (!select) {
            if (ItemIsSelected(node))
                list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, node));
            continue;
        }
        const CPoint p = m_mesh->MeshToWindow(Q2DDblPoint(node->m_x, node->m_y));
        // PtInRect leaves out the right and bottom sides, so a band without width or height
        // catches no junction.
        if (!node->IsJunction() || !band.PtInRect(p))
            continue;
        list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, node));
        for (int direction = 0; direction < 4; ++direction) {
            CMesh_Node* handle = node->AdjacentControlPoint(direction);
            // Walks the handles of one edge outwards from the junction, two at the most. The walk
            // ends sooner where AdjacentControlPoint gives null, as on an edge without handles.
            for (int n = 0; handle && n < 2; ++n, handle = handle->AdjacentControlPoint(direction))
                list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, handle));
        }
    }
    return list;
}

// The items have to be collected before the band is collapsed, because GetSelectionItems reads the
// band. Collapsing it to the release point leaves nothing to draw, for the clones too. With Shift
// the old selection stays and the new items join it.
void CMesh_BoxItem::OnDragEnd(const CMesh_Item*, UINT flags, const CPoint& point, const CSize&)
{
    m_band->current = point;
    auto items = GetSelectionItems(true);
    m_band->start = m_band->current = point;
    m_mesh->ClearTarget();
    if (!(flags & MK_SHIFT))
        m_mesh->DeselectAll();
    if (items)
        items->SetSelected(true);
    m_mesh->SetChanged();
}

// ---- nodes

CMesh_NodeItem::CMesh_NodeItem(CMesh* mesh, CMesh_Node* node) : CMesh_Item(mesh), m_node(node) {}

// The kind is read from the node at each call, not stored. A null node reports a control point.
int CMesh_NodeItem::GetType() const
{
    return m_node.Get() && m_node.Get()->IsJunction() ? TypeJunction : TypeControlPoint;
}

bool CMesh_NodeItem::IsEqual(const CMesh_Item& other) const
{
    // Equal means the same node, not the same place: two nodes at one position stay two items. The
    // type test comes first because the cast is valid only for node items.
    return other.GetType() == GetType() && static_cast<const CMesh_NodeItem&>(other).GetNode() == GetNode();
}

Q2DDblPoint CMesh_NodeItem::GetPoint() const
{
    return Q2DDblPoint(GetNode()->m_x, GetNode()->m_y);
}

CRect CMesh_NodeItem::GetRect() const
{
    // A handle shows only while selected, so otherwise it takes up no area. Junctions have a
    // square either way.
    if (GetType() == TypeControlPoint && !ItemIsSelected(GetNode()))
        return CRect();
    return ItemAround(m_mesh->MeshToWindow(GetPoint()));
}

void CMesh_NodeItem::Draw(HDC dc, int mode) const
{
    m_mesh->DrawNode(dc, GetNode(), mode);
}

// For a junction these are the edges that meet there and its tangents. For a handle they are the
// handle itself, its tangent and its edge, and the same for the opposite handle where the junction
// is not sharp.
std::unique_ptr<CMesh_Item> CMesh_NodeItem::GetAffectedItems(int) const
{
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    CMesh_Node* node = GetNode();
    if (node->IsJunction()) {
        // A corner held to the rectangle does not move.
        if (m_mesh->IsFixedToRect() && node->IsCorner())
            return nullptr;
        for (int direction : { MESH_EAST, MESH_SOUTH, MESH_WEST, MESH_NORTH }) {
            // Edges are named from their west or north end. The edge going west from this node
            // therefore starts at the next junction to the west and runs east, which makes it
            // equal to the item that junction would create itself.
            CMesh_Node* from = direction == MESH_EAST || direction == MESH_SOUTH ? node : node->NextJunction(direction);
            if (from && node->GetLink(direction))
                list->AddUnique(std::make_unique<CMesh_CurveItem>(m_mesh, from, direction == MESH_WEST ? MESH_EAST : direction == MESH_NORTH ? MESH_SOUTH : direction));
            if (CMesh_Node* handle = node->AdjacentControlPoint(direction))
                list->AddUnique(std::make_unique<CMesh_TangentItem>(m_mesh, node, handle));
        }
        return list;
    }
    ItemAddHandle(*list, m_mesh, node);
    CMesh_Node* owner = node->OwnerJunction();
    // SetControlPointPosition may turn or mirror the opposite handle, so what hangs on that one
    // changes as well.
    if (!ItemIsSharp(owner))
        ItemAddHandle(*list, m_mesh, node->OppositeControlPoint());
    return list;
}

// A handle is dragged alone, a junction together with the whole selection. The list goes by the
// flags as OnPress left them: a junction that Shift has just deselected is not in it, and the list
// may be empty.
std::unique_ptr<CMesh_Item> CMesh_NodeItem::GetDragItem() const
{
    if (!GetNode()->IsJunction())
        return Clone();
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    CMesh_IteratorAll it(m_mesh->GetNet());
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* junction = it.GetCurrent();
        if (!junction->IsJunction() || !ItemIsSelected(junction))
            continue;
        // The junction goes in before its handles, and lists drag in order.
        // SetControlPointPosition places an opposite handle relative to the junction, so the
        // junction must already be at its new place when the handles follow.
        list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, junction));
        for (int direction = 0; direction < 4; ++direction)
            if (CMesh_Node* handle = junction->AdjacentControlPoint(direction))
                list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, handle));
    }
    return list;
}

// Handles are not selected on their own, hence null for a control point. A junction brings both
// handles of each edge that meets it, including the one at the far end.
std::unique_ptr<CMesh_Item> CMesh_NodeItem::GetSelectionItems(bool select) const
{
    CMesh_Node* node = GetNode();
    if (!node->IsJunction())
        return nullptr;
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    list->AddUnique(Clone());
    for (int direction = 0; direction < 4; ++direction) {
        CMesh_Node* first = node->AdjacentControlPoint(direction);
        if (!first)
            continue;
        // Deselecting keeps the handles of edges whose other end stays selected.
        if (!select && ItemIsSelected(node->NextJunction(direction)))
            continue;
        list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, first));
        if (CMesh_Node* second = first->AdjacentControlPoint(direction))
            list->AddUnique(std::make_unique<CMesh_NodeItem>(m_mesh, second));
    }
    return list;
}

// A plain press on a junction already selected leaves the selection alone, so a group can be
// dragged by any of its junctions. On an unselected one it makes that junction the whole
// selection. Shift toggles the junction and keeps the others.
void CMesh_NodeItem::OnPress(UINT flags, int, int)
{
    m_mesh->ClearTarget();
    CMesh_Node* node = GetNode();
    if (!node->IsJunction())
        return;
    if (flags & MK_SHIFT) {
        // The flag is read for the last time before SetSelected runs, so the list collected and
        // the state set belong to the same toggle.
        if (auto items = GetSelectionItems(!ItemIsSelected(node)))
            items->SetSelected(!ItemIsSelected(node));
    } else if (!ItemIsSelected(node)) {
        m_mesh->DeselectAll();
        if (auto items = GetSelectionItems(true))
            items->SetSelected(true);
    }
}

void CMesh_NodeItem::OnDragStart(const CMesh_Item*, UINT, const CPoint&)
{
    m_start = GetPoint();
}

void CMesh_NodeItem::OnDrag(const CMesh_Item*, UINT, const CPoint&, const CSize& delta)
{
    CMesh_Node* node = GetNode();
    // A corner held to the rectangle stays put, also when it is part of a dragged group.
    if (node->IsJunction() && node->IsCorner() && m_mesh->IsFixedToRect())
        return;
    // The movement is added to the position at the start, not to the current one. Repeated calls
    // do not add up, and moving the mouse back to its start brings the node back.
    const Q2DDblPoint to = m_start + m_mesh->WindowDeltaToMesh(delta);
    m_mesh->SetControlPointPosition(node, to.x, to.y);
}

void CMesh_NodeItem::OnDragCancel(const CMesh_Item*, UINT, const CPoint&)
{
    m_mesh->RestoreFromSaved();
}

// Changes this one node's flag. Spreading to handles is left to GetSelectionItems.
void CMesh_NodeItem::SetSelected(bool selected)
{
    if (selected)
        GetNode()->m_flags |= CMesh_Node::FlagSelected;
    else
        GetNode()->m_flags &= ~CMesh_Node::FlagSelected;
}

// ---- curves

CMesh_CurveItem::CMesh_CurveItem(CMesh* mesh, CMesh_Node* junction, int direction)
    : CMesh_Item(mesh), m_junction(junction), m_direction(direction)
{
}

bool CMesh_CurveItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypeCurve)
        return false;
    const auto& curve = static_cast<const CMesh_CurveItem&>(other);
    // The same edge named from its far end would compare unequal. The items made in ItemEdgeOf and
    // GetAffectedItems therefore start at the west or north junction.
    return curve.GetJunction() == GetJunction() && curve.m_direction == m_direction;
}

CRect CMesh_CurveItem::GetRect() const
{
    CMesh_Curve curve;
    if (!curve.Build(GetJunction(), m_direction))
        return CRect();
    const Q2DDblRect bounds = curve.GetBounds(1e-6);
    CRect rect(m_mesh->MeshToWindow(Q2DDblPoint(bounds.left, bounds.top)),
               m_mesh->MeshToWindow(Q2DDblPoint(bounds.right, bounds.bottom)));
    // The mapping to the window may reverse an axis, so the two corners can arrive in the wrong
    // order.
    rect.NormalizeRect();
    // The right and bottom sides of a rectangle are exclusive. A level edge from (10, 20) to (50,
    // 20) would be empty and vanish from ItemUnion; one more pixel makes it (10, 20, 51, 21).
    rect.InflateRect(0, 0, 1, 1);
    return rect;
}

void CMesh_CurveItem::Draw(HDC dc, int) const
{
    m_mesh->DrawCurve(dc, GetJunction(), m_direction);
}

// ---- curve points

CMesh_CurvePointItem::CMesh_CurvePointItem(const CMesh_CurveItem& curve, double t)
    : CMesh_Item(curve.GetMesh()), m_curve(curve), m_t(t)
{
}

bool CMesh_CurvePointItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypeCurvePoint)
        return false;
    const auto& point = static_cast<const CMesh_CurvePointItem&>(other);
    // The tolerance is so small that in practice t has to be identical: 0.5 and 0.5001 are
    // different points.
    return point.m_curve.IsEqual(m_curve) && std::fabs(point.m_t - m_t) < 1e-100;
}

// Worked out from the net as it is now, so the point follows its edge while that is being
// reshaped. If the edge can't be built, a default point comes back.
Q2DDblPoint CMesh_CurvePointItem::GetPoint() const
{
    CMesh_Curve curve;
    return curve.Build(m_curve.GetJunction(), m_curve.GetDirection()) ? curve.Evaluate(m_t) : Q2DDblPoint();
}

CRect CMesh_CurvePointItem::GetRect() const
{
    return ItemAround(m_mesh->MeshToWindow(GetPoint()));
}

void CMesh_CurvePointItem::Draw(HDC dc, int mode) const
{
    m_mesh->DrawCurvePoint(dc, GetPoint(), mode);
}

std::unique_ptr<CMesh_Item> CMesh_CurvePointItem::GetAffectedItems(int) const
{
    CMesh_Node* junction = m_curve.GetJunction();
    CMesh_Node* first = junction->AdjacentControlPoint(m_curve.GetDirection());
    // An edge without handles can't be reshaped, as DragCurvePoint needs four points, so nothing
    // changes with it.
    if (!first)
        return nullptr;
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    // Dragging the point moves both handles of the edge, and each may take the handle opposite it,
    // on a neighbouring edge, along.
    for (CMesh_Node* handle : { first, first->AdjacentControlPoint(m_curve.GetDirection()) }) {
        if (!handle)
            continue;
        ItemAddHandle(*list, m_mesh, handle);
        if (!ItemIsSharp(handle->OwnerJunction()))
            ItemAddHandle(*list, m_mesh, handle->OppositeControlPoint());
    }
    return list;
}

void CMesh_CurvePointItem::OnPress(UINT, int, int)
{
    m_mesh->ClearTarget();
}

// Keeps the two inner points of a cubic as they were at the start. On any other edge nothing is
// recorded, and DragCurvePoint then does nothing either.
void CMesh_CurvePointItem::OnDragStart(const CMesh_Item*, UINT, const CPoint&)
{
    CMesh_Curve curve;
    if (curve.Build(m_curve.GetJunction(), m_curve.GetDirection()) && curve.GetCount() == 4) {
        m_handles[0] = curve.GetPoint(1);
        m_handles[1] = curve.GetPoint(2);
    }
}

void CMesh_CurvePointItem::OnDrag(const CMesh_Item*, UINT, const CPoint&, const CSize& delta)
{
    // The starting handles go with the whole movement so far, and t stays fixed, so each call
    // works out the edge afresh instead of building on the last one.
    m_mesh->DragCurvePoint(m_curve.GetJunction(), m_curve.GetDirection(), m_t, m_handles, m_mesh->WindowDeltaToMesh(delta));
}

void CMesh_CurvePointItem::OnDragCancel(const CMesh_Item*, UINT, const CPoint&)
{
    m_mesh->RestoreFromSaved();
}

// A click without a drag makes this point the insertion target. Clicking the target item then
// inserts there.
void CMesh_CurvePointItem::OnClick(UINT, int, int)
{
    m_mesh->SetTarget(*this);
}

// ---- tangents

CMesh_TangentItem::CMesh_TangentItem(CMesh* mesh, CMesh_Node* junction, CMesh_Node* handle)
    : CMesh_Item(mesh), m_junction(junction), m_handle(handle)
{
}

bool CMesh_TangentItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypeTangent)
        return false;
    const auto& tangent = static_cast<const CMesh_TangentItem&>(other);
    return tangent.m_junction.Get() == m_junction.Get() && tangent.m_handle.Get() == m_handle.Get();
}

CRect CMesh_TangentItem::GetRect() const
{
    // A tangent shows only with a selected handle.
    if (!ItemIsSelected(m_handle.Get()))
        return CRect();
    // The line runs between the centres of the two squares, so the rectangle around both squares
    // covers it.
    return ItemUnion(CMesh_NodeItem(m_mesh, m_junction.Get()).GetRect(), CMesh_NodeItem(m_mesh, m_handle.Get()).GetRect());
}

void CMesh_TangentItem::Draw(HDC dc, int) const
{
    m_mesh->DrawTangent(dc, m_junction.Get(), m_handle.Get());
}

// ---- patches

CMesh_PatchItem::CMesh_PatchItem(CMesh* mesh, CMesh_Node* junction, int direction)
    : CMesh_Item(mesh), m_junction(junction), m_direction(direction)
{
}

bool CMesh_PatchItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypePatch)
        return false;
    const auto& patch = static_cast<const CMesh_PatchItem&>(other);
    // Corner and direction both count: the same patch named from another corner is a different
    // item.
    return patch.GetJunction() == GetJunction() && patch.m_direction == m_direction;
}

CMesh_PatchPointItem::CMesh_PatchPointItem(const CMesh_PatchItem& patch, double u, double v)
    : CMesh_Item(patch.GetMesh()), m_patch(patch), m_u(u), m_v(v)
{
}

bool CMesh_PatchPointItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypePatchPoint)
        return false;
    const auto& point = static_cast<const CMesh_PatchPointItem&>(other);
    return point.m_patch.IsEqual(m_patch) && std::fabs(point.m_u - m_u) < 1e-100 && std::fabs(point.m_v - m_v) < 1e-100;
}

Q2DDblPoint CMesh_PatchPointItem::GetPoint() const
{
    CMesh_Patch patch;
    // The point is evaluated on the current net, with a default point if the patch can't be built.
    return patch.Build(m_patch.GetJunction(), m_patch.GetDirection()) ? patch.Evaluate(m_u, m_v) : Q2DDblPoint();
}

// ---- target

CMesh_TargetItem::CMesh_TargetItem(const CMesh_Item& point) : CMesh_Item(point.GetMesh()), m_point(point.Clone()) {}

// The held point has a single owner, so a copy needs a clone of its own. Clone also keeps its
// kind, curve point or patch point.
CMesh_TargetItem::CMesh_TargetItem(const CMesh_TargetItem& other) : CMesh_Item(other.m_mesh), m_point(other.m_point->Clone()) {}

bool CMesh_TargetItem::IsEqual(const CMesh_Item& other) const
{
    // Two targets are equal when the points they hold are.
    return other.GetType() == TypeTarget && static_cast<const CMesh_TargetItem&>(other).m_point->IsEqual(*m_point);
}

CRect CMesh_TargetItem::GetRect() const
{
    return ItemAround(m_mesh->MeshToWindow(GetPoint()));
}

void CMesh_TargetItem::Draw(HDC dc, int mode) const
{
    m_mesh->DrawTarget(dc, GetPoint(), mode);
}

void CMesh_TargetItem::OnClick(UINT, int, int)
{
    m_mesh->InsertAtTarget();
}

// ---- lists

CMesh_ListItem::CMesh_ListItem(const CMesh_ListItem& other) : CMesh_Item(other.m_mesh)
{
    for (const auto& item : other.m_items)
        m_items.push_back(item->Clone());
}

bool CMesh_ListItem::IsEqual(const CMesh_Item& other) const
{
    if (other.GetType() != TypeList)
        return false;
    const auto& list = static_cast<const CMesh_ListItem&>(other);
    if (list.m_items.size() != m_items.size())
        return false;
    // Order counts: the same items in another order make an unequal list.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->IsEqual(*list.m_items[i]))
            return false;
    return true;
}

CRect CMesh_ListItem::GetRect() const
{
    CRect rect;
    for (const auto& item : m_items)
        rect = ItemUnion(rect, item->GetRect());
    return rect;
}

void CMesh_ListItem::Draw(HDC dc, int mode) const
{
    for (const auto& item : m_items)
        item->Draw(dc, mode);
}

void CMesh_ListItem::OnDragStart(const CMesh_Item* hover, UINT flags, const CPoint& point)
{
    for (const auto& item : m_items)
        item->OnDragStart(hover, flags, point);
}

void CMesh_ListItem::OnDrag(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta)
{
    // Members move in the order they were added, which GetDragItem relies on to have a junction in
    // place before its handles.
    for (const auto& item : m_items)
        item->OnDrag(hover, flags, point, delta);
}

void CMesh_ListItem::OnDragEnd(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta)
{
    for (const auto& item : m_items)
        item->OnDragEnd(hover, flags, point, delta);
}

void CMesh_ListItem::OnDragCancel(const CMesh_Item* hover, UINT flags, const CPoint& point)
{
    // Each item's cancel restores the whole net: once is enough.
    if (!m_items.empty())
        m_items.front()->OnDragCancel(hover, flags, point);
}

void CMesh_ListItem::SetSelected(bool selected)
{
    for (const auto& item : m_items)
        item->SetSelected(selected);
}

// Compares with each held item in turn, at this level only; the contents of a nested list are not
// searched. The first of two equal items is kept and the later one destroyed.
void CMesh_ListItem::AddUnique(std::unique_ptr<CMesh_Item> item)
{
    if (!item)
        return;
    for (const auto& held : m_items)
        if (held->IsEqual(*item))
            return;
    m_items.push_back(std::move(item));
}

void CMesh_ListItem::AddAll(std::unique_ptr<CMesh_Item> item)
{
    if (!item)
        return;
    if (item->GetType() == TypeList) {
        auto* list = static_cast<CMesh_ListItem*>(item.get());
        // Takes the members out of the given list, which is then left with null entries and
        // destroyed on return. Only one level is unpacked: a list inside the list is added whole.
        for (auto& held : list->m_items)
            AddUnique(std::move(held));
        return;
    }
    AddUnique(std::move(item));
}

// ---- transform quadrilateral

bool CMesh_QuadItem::IsEqual(const CMesh_Item& other) const
{
    // The item has no state of its own, so two are equal when they belong to the same mesh.
    return other.GetType() == TypeTransformQuad && other.GetMesh() == m_mesh;
}

CRect CMesh_QuadItem::GetRect() const
{
    return m_mesh->GetTransformQuad().GetBBox(m_mesh->GetEditorTransform());
}

void CMesh_QuadItem::Draw(HDC dc, int) const
{
    m_mesh->GetTransformQuad().DrawXor(dc, m_mesh->GetEditorTransform());
}

// The quadrilateral moves the selected junctions, so each of them counts, with its edges and
// tangents. An edge between two selected junctions is reported by both and kept once.
std::unique_ptr<CMesh_Item> CMesh_QuadItem::GetAffectedItems(int mode) const
{
    auto list = std::make_unique<CMesh_ListItem>(m_mesh);
    CMesh_IteratorAll it(m_mesh->GetNet());
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        if (!node->IsJunction() || !(node->m_flags & CMesh_Node::FlagSelected))
            continue;
        CMesh_NodeItem junction(m_mesh, node);
        list->AddUnique(junction.Clone());
        // Null for a corner held to the rectangle, which AddAll ignores.
        list->AddAll(junction.GetAffectedItems(mode));
    }
    return list;
}

void CMesh_QuadItem::OnDragStart(const CMesh_Item*, UINT, const CPoint& point)
{
    m_mesh->GetTransformQuad().OnDragStart(point, m_mesh->GetEditorTransform());
}

void CMesh_QuadItem::OnDrag(const CMesh_Item*, UINT, const CPoint& point, const CSize&)
{
    // The quadrilateral must take the new mouse point first, because ApplyTransformQuad then
    // carries its shape over to the net.
    m_mesh->GetTransformQuad().OnDragChange(point, m_mesh->GetEditorTransform());
    m_mesh->ApplyTransformQuad();
}

void CMesh_QuadItem::OnDragEnd(const CMesh_Item*, UINT, const CPoint& point, const CSize&)
{
    m_mesh->GetTransformQuad().OnDragEnd(point, m_mesh->GetEditorTransform());
    m_mesh->ApplyTransformQuad();
}

void CMesh_QuadItem::OnDragCancel(const CMesh_Item*, UINT, const CPoint&)
{
    // Both have to go back. If only the net were restored, the quadrilateral would keep the
    // cancelled change and the next drag would apply it to the net.
    m_mesh->GetTransformQuad().OnDragCancel();
    m_mesh->RestoreFromSaved();
}
