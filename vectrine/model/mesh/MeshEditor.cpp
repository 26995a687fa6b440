// The mesh's mouse editor: hit testing in window pixels, hover highlight,
// selection, dragging with XOR feedback, the insertion target, and the
// insert and delete commands. It reaches its window only through the
// mesh's hooks, so any host can forward its messages here.
#include "model/mesh/Mesh.h"

#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshItems.h"
#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/MeshPatch.h"

#include <afxgdi.h>
#include <vngdi.h>
#include <winuser_window.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reach to each side of a handle, so the target and the nodes answer within a square of 9 by 9
// pixels.
constexpr int kEditorHitPixels = 4;

// Accepts null, which lets callers pass the result of OwnerJunction without a test.
bool EditorIsSelected(const CMesh_Node* node) { return node && (node->m_flags & CMesh_Node::FlagSelected); }

// Selects a pen and brush for one drawing, restoring both after.
class EditorPenScope
{
public:
    EditorPenScope(HDC dc, int style, COLORREF colour, bool fill) : m_dc(dc)
    {
        m_pen = ::CreatePen(style, 1, colour);
        m_oldPen = ::SelectObject(dc, m_pen);
        m_brush = fill ? ::CreateSolidBrush(colour) : nullptr;
        // Some brush is selected in either case, so m_oldBrush is the context's former brush and
        // can be put back by the destructor.
        m_oldBrush = ::SelectObject(dc, m_brush ? static_cast<HGDIOBJ>(m_brush) : ::GetStockObject(NULL_BRUSH));
    }
    // The old objects go back first, because a pen or brush must not be deleted while it is
    // selected into a device context.
    ~EditorPenScope()
    {
        ::SelectObject(m_dc, m_oldPen);
        ::SelectObject(m_dc, m_oldBrush);
        ::DeleteObject(m_pen);
        if (m_brush)
            ::DeleteObject(m_brush);
    }
    // A copy would restore and delete the same GDI objects a second time.
    EditorPenScope(const EditorPenScope&) = delete;
    EditorPenScope& operator=(const EditorPenScope&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};

} // namespace

CMesh_EditorState& CMesh::Editor() const
{
    // Created on first use, also from const methods, so callers need no null test.
    if (!m_editor)
        m_editor = std::make_unique<CMesh_EditorState>();
    return *m_editor;
}

// ---- coordinates

CPoint CMesh::MeshToWindow(const Q2DDblPoint& point) const
{
    const CRect screen = GetScreenRect();
    // Adding 0.5 and taking the floor rounds to the nearest pixel on both sides of zero, where a
    // plain cast would pull negative values towards zero. With left 10 and width 200, x = 0.25
    // gives pixel 60.
    return CPoint(LONG(std::floor(screen.left + point.x * screen.Width() + 0.5)),
                  LONG(std::floor(screen.top + point.y * screen.Height() + 0.5)));
}

Q2DDblPoint CMesh::WindowToMesh(const CPoint& point) const
{
    const CRect screen = GetScreenRect();
    // An empty rectangle has no scale to divide by, so the result is a default point.
    if (screen.Width() == 0 || screen.Height() == 0)
        return Q2DDblPoint();
    return Q2DDblPoint(double(point.x - screen.left) / screen.Width(), double(point.y - screen.top) / screen.Height());
}

Q2DDblPoint CMesh::WindowDeltaToMesh(const CSize& delta) const
{
    // A distance is only scaled, without the rectangle's origin: 20 pixels across a width of 200
    // are 0.1.
    const CRect screen = GetScreenRect();
    if (screen.Width() == 0 || screen.Height() == 0)
        return Q2DDblPoint();
    return Q2DDblPoint(double(delta.cx) / screen.Width(), double(delta.cy) / screen.Height());
}

// ---- hit testing

std::unique_ptr<CMesh_Item> CMesh::HitTest(int x, int y) const
{
    // The items take a non-const mesh because their actions change it. The tests below run in
    // order of priority: the transform quad alone in its mode, then the target, the nodes, the
    // curves, and at last a none item, so the result is not null.
    auto* self = const_cast<CMesh*>(this);
    const CMesh_EditorState& editor = Editor();
    if (editor.transformMode) {
        if (editor.quad.HitTest(CPoint(x, y), GetEditorTransform()) != QUITransformQuad::HitNone)
            return std::make_unique<CMesh_QuadItem>(self);
        return std::make_unique<CMesh_NoneItem>(self);
    }
    // Tested before nodes and curves, so the target stays reachable when it lies on top of them.
    // The caller gets a clone, and the editor keeps its own.
    if (editor.target) {
        const CPoint p = MeshToWindow(editor.target->GetPoint());
        if (std::abs(x - p.x) <= kEditorHitPixels && std::abs(y - p.y) <= kEditorHitPixels)
            return editor.target->Clone();
    }
    CMesh_IteratorAll it(m_net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        // An unselected control point is not drawn by DrawNode, so it cannot be hit either.
        if (!node->IsJunction() && !EditorIsSelected(node))
            continue;
        const CPoint p = MeshToWindow(Q2DDblPoint(node->m_x, node->m_y));
        // The first node in walk order wins here, not the nearest one.
        if (std::abs(x - p.x) <= kEditorHitPixels && std::abs(y - p.y) <= kEditorHitPixels)
            return std::make_unique<CMesh_NodeItem>(self, node);
    }
    const CRect screen = GetScreenRect();
    if (screen.Width() != 0 && screen.Height() != 0) {
        // The pixel reach as a diagonal in mesh units: for a screen of 400 by 200 it is
        // hypot(0.01, 0.02), about 0.022.
        const double tolerance = std::hypot(double(kEditorHitPixels) / screen.Width(), double(kEditorHitPixels) / screen.Height());
        const Q2DDblPoint point = WindowToMesh(CPoint(x, y));
        double best = std::numeric_limits<double>::infinity();
        std::unique_ptr<CMesh_Item> hit;
        for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
            CMesh_Node* junction = it.GetCurrent();
            if (!junction->IsJunction())
                continue;
            // East and south are enough, since an edge to the west or north is found from the
            // junction at its other end.
            for (int direction : { MESH_EAST, MESH_SOUTH }) {
                CMesh_Curve curve;
                double t = 0;
                // Build also fails where the junction has no edge in this direction, as on the
                // border of the mesh.
                if (!curve.Build(junction, direction) || !curve.HitTestRefined(point, tolerance, t))
                    continue;
                const double distance = curve.Evaluate(t).Distance(point);
                if (distance < best) {
                    best = distance;
                    hit = std::make_unique<CMesh_CurvePointItem>(CMesh_CurveItem(self, junction, direction), t);
                }
            }
        }
        // The Newton step can move the parameter after the coarse hit, so the distance is checked
        // again with the refined one.
        if (hit && best <= tolerance)
            return hit;
    }
    return std::make_unique<CMesh_NoneItem>(self);
}

std::unique_ptr<CMesh_Item> CMesh::HitPatch(int x, int y) const
{
    const CRect screen = GetScreenRect();
    if (screen.Width() == 0 || screen.Height() == 0)
        return nullptr;
    // Half a pixel, measured along the side where a pixel is the smaller part of the mesh: 400 by
    // 200 gives 0.5 / 400 = 0.00125.
    const double tolerance = std::min(0.5 / std::abs(screen.Height()), 0.5 / std::abs(screen.Width()));
    const Q2DDblPoint point = WindowToMesh(CPoint(x, y));
    CMesh_IteratorAll it(m_net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* junction = it.GetCurrent();
        CMesh_Patch patch;
        double u = 0, v = 0;
        // The order matters: a patch is built only from a junction, and it is searched only when
        // it was built. The first patch that contains the point is taken.
        if (!junction->IsJunction() || !patch.Build(junction, MESH_EAST) || !patch.FindParametersRefined(point, tolerance, u, v))
            continue;
        return std::make_unique<CMesh_PatchPointItem>(CMesh_PatchItem(const_cast<CMesh*>(this), junction, MESH_EAST), u, v);
    }
    return nullptr;
}

// ---- drawing

void CMesh::DrawItem(const CMesh_Item* item, int mode)
{
    // Null is accepted, so callers can pass the hover, feedback or target without testing them.
    if (!item || !IsEditable() || GetScreenRect().IsRectEmpty())
        return;
    HDC dc = GetDC();
    if (!dc)
        return;
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    // With XOR, drawing the same item twice in the same mode restores the pixels. The erasing in
    // this editor rests on that, so an item must be drawn again before its nodes, flags or mode
    // change.
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    item->Draw(dc, mode);
    ::SetROP2(dc, oldRop);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ReleaseDC(dc);
}

std::unique_ptr<CMesh_Item> CMesh::CollectItems() const
{
    auto* self = const_cast<CMesh*>(this);
    // AddUnique matters under XOR: an item listed twice would erase itself.
    auto list = std::make_unique<CMesh_ListItem>(self);
    CMesh_IteratorAll it(m_net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        list->AddUnique(std::make_unique<CMesh_NodeItem>(self, node));
        if (!node->IsJunction()) {
            // The dotted line from a control point to its junction is an item of its own, listed
            // next to the node.
            if (CMesh_Node* owner = node->OwnerJunction())
                list->AddUnique(std::make_unique<CMesh_TangentItem>(self, owner, node));
            continue;
        }
        // The same two directions as in HitTest, so a shared edge is listed once.
        for (int direction : { MESH_EAST, MESH_SOUTH })
            if (node->GetLink(direction))
                list->AddUnique(std::make_unique<CMesh_CurveItem>(self, node, direction));
    }
    if (Editor().target)
        list->AddUnique(Editor().target->Clone());
    if (Editor().transformMode)
        list->AddUnique(std::make_unique<CMesh_QuadItem>(self));
    return list;
}

// ---- transform mode

bool CMesh::IsTransformMode() const
{
    return Editor().transformMode;
}

QUITransformQuad& CMesh::GetTransformQuad()
{
    return Editor().quad;
}

Q2DLtGeneral CMesh::GetEditorTransform() const
{
    // Pairs the window rectangle with the reference rectangle, because the quad is kept in
    // reference pixels while the mouse works in window pixels.
    return Q2DLtGeneral(GetScreenRect(), GetReferenceRect());
}

void CMesh::SetTransformMode(bool on)
{
    CMesh_EditorState& editor = Editor();
    // Refused during a drag, which would otherwise go on with feedback and an item made for the
    // other mode.
    if (on == editor.transformMode || editor.dragging)
        return;
    // Erases while the old flag still holds. CollectItems, DrawNode and DrawTangent read the flag,
    // so flipping it first would erase a different picture from the one on screen.
    DrawAll(0);
    editor.transformMode = on;
    if (on) {
        editor.target.reset();
        // Around the selected junctions, in reference pixels.
        const CRect reference = GetReferenceRect();
        // Starts inverted, so without a selected junction right stays below left and the test
        // after the loop catches it.
        double left = 1, top = 1, right = 0, bottom = 0;
        CMesh_IteratorAll it(m_net);
        for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
            const CMesh_Node* node = it.GetCurrent();
            if (!node->IsJunction() || !EditorIsSelected(node))
                continue;
            left = std::min(left, node->m_x);
            top = std::min(top, node->m_y);
            right = std::max(right, node->m_x);
            bottom = std::max(bottom, node->m_y);
        }
        // A single junction, or a row or column without extent, gives no area for a quad. The
        // whole unit square is used instead.
        if (right <= left || bottom <= top) {
            left = top = 0;
            right = bottom = 1;
        }
        auto toReference = [&](double x, double y) {
            return Q2DDblPoint(reference.left + x * reference.Width(), reference.top + y * reference.Height());
        };
        editor.quad.SetRect(toReference(left, top), toReference(right, bottom));
        // ApplyTransformQuad starts from this copy each time, so repeated steps do not pile up
        // rounding errors.
        editor.transformBase.CopyFrom(m_net);
    }
    DrawAll(0);
}

void CMesh::ApplyTransformQuad()
{
    CMesh_EditorState& editor = Editor();
    const Q2DMatrix3x3 matrix = editor.quad.GetTransformMatrix();
    // Compared with a margin of 1e-6, since a quad moved back to its start may differ from the
    // identity by rounding.
    bool identity = true;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            identity = identity && std::fabs(matrix(row, col) - (row == col ? 1.0 : 0.0)) < 1e-6;
    const CRect reference = GetReferenceRect();
    CMesh_IteratorAll now(m_net), base(editor.transformBase);
    // The two nets are walked side by side, so a node is matched to its base only by its place in
    // the walk. No node may be added or removed while the mode is on; CanDeleteSelection refuses
    // for that reason too.
    for (now.GotoFirst(), base.GotoFirst(); now.GetCurrent() && base.GetCurrent(); now.GotoNext(), base.GotoNext()) {
        const CMesh_Node* was = base.GetCurrent();
        // A control point follows the selection of its junction, so handles move along with the
        // junction they belong to.
        const CMesh_Node* junction = was->IsJunction() ? was : was->OwnerJunction();
        if (!EditorIsSelected(junction))
            continue;
        double x = was->m_x, y = was->m_y;
        // Without a transform the base position is written back unchanged, without the rounding to
        // pixels.
        if (!identity && reference.Width() != 0 && reference.Height() != 0) {
            double px = reference.left + x * reference.Width(), py = reference.top + y * reference.Height();
            matrix.Map(px, py);
            // Snaps the result to whole reference pixels before scaling back. With left 0 and
            // width 100, a mapped 33.4 becomes 33 and then 0.33.
            x = (std::floor(px + 0.5) - reference.left) / reference.Width();
            y = (std::floor(py + 0.5) - reference.top) / reference.Height();
        }
        SetNodePosition(now.GetCurrent(), x, y);
    }
    m_changed = !identity;
}

void CMesh::DrawAll(int mode)
{
    // One call draws and the next one erases, so code that changes the mesh puts a call before and
    // after the change.
    DrawItem(CollectItems().get(), mode);
}

void CMesh::DrawBox(HDC dc, const CRect& band) const
{
    EditorPenScope pen(dc, PS_DOT, RGB(0x80, 0x40, 0x40), false);
    ::Rectangle(dc, band.left, band.top, band.right, band.bottom);
}

void CMesh::DrawNode(HDC dc, const CMesh_Node* node, int mode) const
{
    if (!node)
        return;
    // Bit 0 of mode asks for the highlighted look; the other draw methods use the same bit.
    const bool highlighted = mode & 1;
    if (!node->IsJunction() && (!EditorIsSelected(node) || Editor().transformMode))
        return;
    // COLORREFs: red in the low byte.
    const COLORREF colour = highlighted ? RGB(0x80, 0x80, 0x80) : node->IsJunction() ? RGB(0x40, 0x80, 0x80) : RGB(0x40, 0x40, 0x40);
    // Gives squares of 7 pixels for junctions and 5 for control points, each 2 wider when
    // highlighted. Rectangle leaves out its right and bottom edge, hence the + 1 below.
    const int half = (node->IsJunction() ? 3 : 2) + (highlighted ? 1 : 0);
    const CPoint p = MeshToWindow(Q2DDblPoint(node->m_x, node->m_y));
    EditorPenScope pen(dc, PS_SOLID, colour, EditorIsSelected(node));
    // Black is zero, so under XOR the inside of an unselected node keeps its pixels. The pen scope
    // still puts the original brush back.
    if (!EditorIsSelected(node))
        ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::Rectangle(dc, p.x - half, p.y - half, p.x + half + 1, p.y + half + 1);
}

void CMesh::DrawCurve(HDC dc, const CMesh_Node* junction, int direction) const
{
    CMesh_Curve curve;
    if (!curve.Build(junction, direction))
        return;
    EditorPenScope pen(dc, PS_SOLID, RGB(0x80, 0x80, 0x40), false);
    POINT points[4];
    // Build yields two or four points, which fits the array. The control points are rounded to
    // pixels and GDI draws the bezier.
    for (int i = 0; i < curve.GetCount() && i < 4; ++i)
        points[i] = MeshToWindow(curve.GetPoint(i));
    if (curve.GetCount() == 2) {
        ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
        ::LineTo(dc, points[1].x, points[1].y);
    } else if (curve.GetCount() == 4) {
        ::PolyBezier(dc, points, 4);
    }
}

void CMesh::DrawCurvePoint(HDC dc, const Q2DDblPoint& point, int mode) const
{
    // A curve point has no plain look; it shows only as a hover cross.
    if (!(mode & 1))
        return;
    const CPoint p = MeshToWindow(point);
    EditorPenScope pen(dc, PS_SOLID, RGB(0x80, 0x80, 0x80), false);
    ::MoveToEx(dc, p.x, p.y - 4, nullptr);
    ::LineTo(dc, p.x, p.y + 5);
    ::MoveToEx(dc, p.x - 4, p.y, nullptr);
    ::LineTo(dc, p.x + 5, p.y);
}

void CMesh::DrawTangent(HDC dc, const CMesh_Node* junction, const CMesh_Node* handle) const
{
    // The same conditions as for a control point in DrawNode, so the line and its handle appear
    // and vanish together.
    if (!junction || !EditorIsSelected(handle) || Editor().transformMode)
        return;
    EditorPenScope pen(dc, PS_DOT, RGB(0x20, 0x20, 0x40), false);
    const CPoint a = MeshToWindow(Q2DDblPoint(junction->m_x, junction->m_y));
    const CPoint b = MeshToWindow(Q2DDblPoint(handle->m_x, handle->m_y));
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
}

void CMesh::DrawTarget(HDC dc, const Q2DDblPoint& point, int mode) const
{
    const CPoint p = MeshToWindow(point);
    // The colour depends on the mode, so a target drawn highlighted must also be erased
    // highlighted.
    EditorPenScope pen(dc, PS_SOLID, (mode & 1) ? RGB(0x80, 0x80, 0x80) : RGB(0x00, 0x80, 0x00), false);
    ::Ellipse(dc, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
}

// ---- target and selection

const CMesh_Item* CMesh::GetTarget() const
{
    return Editor().target.get();
}

const CMesh_Item* CMesh::GetHover() const
{
    return Editor().hover.get();
}

bool CMesh::IsDragging() const
{
    return Editor().dragging;
}

void CMesh::ClearTarget()
{
    CMesh_EditorState& editor = Editor();
    if (!editor.target)
        return;
    // Erased before it is destroyed; afterwards nothing could remove its image.
    DrawItem(editor.target.get(), 0);
    editor.target.reset();
}

void CMesh::SetTarget(const CMesh_Item& point)
{
    // This destroys the former target before point is read, so point must not be part of it.
    ClearTarget();
    Editor().target = std::make_unique<CMesh_TargetItem>(point);
    DrawItem(Editor().target.get(), 0);
}

void CMesh::SelectPatchAt(int x, int y)
{
    DeselectAll();
    ClearTarget();
    // A click outside the patches leaves no target, since the old one has been cleared by then.
    if (auto point = HitPatch(x, y))
        SetTarget(*point);
}

void CMesh::DeselectAll()
{
    CMesh_IteratorAll it(m_net);
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext()) {
        CMesh_Node* node = it.GetCurrent();
        if (!EditorIsSelected(node))
            continue;
        CMesh_NodeItem item(this, node);
        // DrawNode reads the selected flag, so the first draw removes the filled look and the
        // second, after the flag is cleared, adds the plain one.
        DrawItem(&item, 0);
        node->m_flags &= ~CMesh_Node::FlagSelected;
        DrawItem(&item, 0);
    }
}

void CMesh::RestoreFromSaved()
{
    CMesh_EditorState& editor = Editor();
    CMesh_IteratorAll now(m_net), saved(editor.saved);
    // Matches nodes by their place in the walk, so it suits moves but not insertions or deletions.
    // Only positions return; the flags stay as they are, and drawing is left to the caller.
    for (now.GotoFirst(), saved.GotoFirst(); now.GetCurrent() && saved.GetCurrent(); now.GotoNext(), saved.GotoNext()) {
        now.GetCurrent()->m_x = saved.GetCurrent()->m_x;
        now.GetCurrent()->m_y = saved.GetCurrent()->m_y;
    }
    m_changed = false;
}

// ---- commands

bool CMesh::CanDeleteSelection() const
{
    const CMesh_EditorState& editor = Editor();
    if (editor.transformMode)
        return false;
    if (editor.target) {
        // SetTarget fills the target with a CMesh_TargetItem, which the cast relies on. A target
        // takes precedence over selected nodes, and one inside a patch offers nothing to delete.
        const CMesh_Item& held = static_cast<const CMesh_TargetItem&>(*editor.target).GetHeld();
        if (held.GetType() != CMesh_Item::TypeCurvePoint)
            return false;
        const CMesh_CurveItem& curve = static_cast<const CMesh_CurvePointItem&>(held).GetCurve();
        return CanDeleteSpline(curve.GetJunction(), curve.GetDirection());
    }
    CMesh_IteratorAll it(m_net);
    // One deletable junction is enough; DeleteSelection passes over the others.
    for (it.GotoFirst(); it.GetCurrent(); it.GotoNext())
        if (it.GetCurrent()->IsJunction() && EditorIsSelected(it.GetCurrent()) && CanDeleteNode(it.GetCurrent()))
            return true;
    return false;
}

void CMesh::DeleteSelection()
{
    if (!CanDeleteSelection())
        return;
    CMesh_EditorState& editor = Editor();
    DrawAll(0);
    // The hover may refer to a node or edge that is about to go, and the next mouse move would
    // compare and draw it.
    editor.hover.reset();
    if (editor.target) {
        const CMesh_Item& held = static_cast<const CMesh_TargetItem&>(*editor.target).GetHeld();
        if (held.GetType() == CMesh_Item::TypeCurvePoint) {
            const CMesh_CurveItem& curve = static_cast<const CMesh_CurvePointItem&>(held).GetCurve();
            m_net.DeleteSpline(curve.GetJunction(), curve.GetDirection());
            m_changed = true;
        }
        editor.target.reset();
    } else {
        // One at a time: each deletion changes the net under the walk.
        for (;;) {
            CMesh_Node* selected = nullptr;
            CMesh_IteratorAll it(m_net);
            for (it.GotoFirst(); it.GetCurrent() && !selected; it.GotoNext())
                if (EditorIsSelected(it.GetCurrent()))
                    selected = it.GetCurrent();
            if (!selected)
                break;
            // Cleared before the deletion test, so a junction that cannot be deleted is not found
            // again and the loop ends.
            selected->m_flags &= ~CMesh_Node::FlagSelected;
            if (selected->IsJunction() && CanDeleteNode(selected)) {
                m_net.RemoveJunction(selected);
                m_changed = true;
            }
        }
    }
    DrawAll(0);
    if (m_changed) {
        OnChanged();
        m_changed = false;
    }
}

void CMesh::InsertAtTarget()
{
    CMesh_EditorState& editor = Editor();
    if (!editor.target)
        return;
    // Taken out of the editor first, so DrawAll below no longer lists it. The single draw erases
    // it, and the second would otherwise bring it back. The local pointer keeps held valid during
    // the insertion.
    std::unique_ptr<CMesh_Item> target = std::move(editor.target);
    DrawItem(target.get(), 0);
    editor.hover.reset();
    DrawAll(0);
    const CMesh_Item& held = static_cast<const CMesh_TargetItem&>(*target).GetHeld();
    if (held.GetType() == CMesh_Item::TypeCurvePoint) {
        const auto& point = static_cast<const CMesh_CurvePointItem&>(held);
        m_net.InsertSpline(point.GetCurve().GetJunction(), point.GetCurve().GetDirection(), point.GetT());
    } else if (held.GetType() == CMesh_Item::TypePatchPoint) {
        const auto& point = static_cast<const CMesh_PatchPointItem&>(held);
        m_net.InsertTwoSplines(point.GetPatch().GetJunction(), point.GetPatch().GetDirection(), point.GetU(), point.GetV());
    }
    // The host is not told here. When the insertion comes from a click, FinishDrag sees this flag
    // and calls OnChanged.
    m_changed = true;
    DrawAll(0);
}

// ---- mouse

void CMesh::EraseFeedback()
{
    // XOR: drawing the feedback again removes it; the hover highlight is
    // toggled twice so that it stays on top.
    CMesh_EditorState& editor = Editor();
    // The same call serves both ways: before a change it removes the feedback, after the change it
    // draws it at the new place.
    DrawItem(editor.hover.get(), 1);
    DrawItem(editor.feedback.get(), 0);
    DrawItem(editor.hover.get(), 1);
}

void CMesh::OnLButtonDown(UINT flags, int x, int y)
{
    CMesh_EditorState& editor = Editor();
    // The press acts on the item found by the last mouse move; there is no hit test of its own
    // here.
    if (!IsEditable() || !editor.hover)
        return;
    editor.drag.reset();
    editor.feedback.reset();
    editor.dragging = editor.dragMoved = false;
    editor.hover->OnPress(flags, x, y);
    // With the capture, moves and the button release still arrive when the mouse leaves the
    // window.
    if (HWND window = GetWindow())
        ::SetCapture(window);
    editor.dragStart = CPoint(x, y);
    editor.drag = editor.hover->GetDragItem();
    // Without a drag item the press still counts as dragging, so the release is handled and
    // becomes a click.
    if (editor.drag)
        editor.feedback = editor.drag->GetFeedbackItems(1);
    editor.dragging = true;
    // Cleared so that the release reports only what this press has changed.
    m_changed = false;
    // Positions before any drag step, for RestoreFromSaved to return to.
    editor.saved.CopyFrom(m_net);
}

void CMesh::OnMouseMove(UINT flags, int x, int y)
{
    CMesh_EditorState& editor = Editor();
    if (!IsEditable())
        return;
    if (editor.dragging) {
        if (!editor.drag)
            return;
        EraseFeedback();
        // The start is put off until the first move, so a press without a move stays a click. The
        // item gets the position of the press, not the current one.
        if (!editor.dragMoved) {
            editor.drag->OnDragStart(editor.hover.get(), flags, editor.dragStart);
            editor.dragMoved = true;
        }
        // The size is the whole way from the press, not the step since the last move.
        editor.drag->OnDrag(editor.hover.get(), flags, CPoint(x, y), CSize(x - editor.dragStart.x, y - editor.dragStart.y));
        EraseFeedback();
        return;
    }
    std::unique_ptr<CMesh_Item> old = std::move(editor.hover);
    editor.hover = HitTest(x, y);
    // With an equal item nothing is redrawn, which avoids flicker, but the new object still
    // replaces the old one.
    if (!old || !editor.hover || old->IsNotEqual(*editor.hover)) {
        if (old) {
            // Removes the highlight and brings the plain image back. The new hover below gets the
            // reverse: plain image off, highlight on.
            DrawItem(old.get(), 1);
            DrawItem(old.get(), 0);
        }
        if (editor.hover) {
            DrawItem(editor.hover.get(), 0);
            DrawItem(editor.hover.get(), 1);
        }
    }
}

void CMesh::FinishDrag(int x, int y, bool notify)
{
    CMesh_EditorState& editor = Editor();
    editor.drag.reset();
    editor.feedback.reset();
    // Cleared before the OnMouseMove call below, which would otherwise take its drag branch
    // instead of finding the new hover.
    editor.dragging = editor.dragMoved = false;
    // Only a capture held by the mesh's own window is released.
    if (GetWindow() && ::GetCapture() == GetWindow())
        ::ReleaseCapture();
    OnMouseMove(0, x, y);
    if (!notify)
        m_changed = false;
    if (m_changed) {
        OnChanged();
        m_changed = false;
    }
}

void CMesh::OnLButtonUp(UINT flags, int x, int y)
{
    CMesh_EditorState& editor = Editor();
    if (!IsEditable() || !editor.dragging)
        return;
    const CSize delta(x - editor.dragStart.x, y - editor.dragStart.y);
    // OnMouseMove sets dragMoved only when there is a drag item, so without one the release is a
    // click however far the mouse went.
    if (editor.dragMoved && editor.drag) {
        EraseFeedback();
        editor.drag->OnDragEnd(editor.hover.get(), flags, CPoint(x, y), delta);
        EraseFeedback();
    } else if (editor.hover) {
        // The click may replace the hover (an insertion deletes it).
        std::unique_ptr<CMesh_Item> clicked = editor.hover->Clone();
        // Removes the highlight while the item is still as it was drawn. It returns afterwards
        // only if the click left a hover.
        DrawItem(editor.hover.get(), 1);
        clicked->OnClick(flags, editor.dragStart.x, editor.dragStart.y);
        if (editor.hover)
            DrawItem(editor.hover.get(), 1);
    }
    FinishDrag(x, y, true);
}

void CMesh::CancelDrag()
{
    CMesh_EditorState& editor = Editor();
    if (!editor.hover || !editor.dragging)
        return;
    // Before the first move nothing has been changed, so there is nothing to take back.
    if (editor.dragMoved && editor.drag) {
        EraseFeedback();
        editor.drag->OnDragCancel(editor.hover.get(), 0, editor.dragStart);
        EraseFeedback();
    }
    CPoint cursor = editor.dragStart;
    if (HWND window = GetWindow()) {
        ::GetCursorPos(&cursor);
        ::ScreenToClient(window, &cursor);
    }
    // Without notification: the positions are meant to be the old ones, so the host has nothing to
    // store.
    FinishDrag(cursor.x, cursor.y, false);
}

// ---- keys

namespace {

// Key-down flags: an automatic repeat has the previous-state bit set while
// the transition bit is clear.
bool IsKeyRepeat(UINT flags) { return ((flags >> 14) & 1) != ((flags >> 15) & 1); }

} // namespace

bool CMesh::ForwardKeyToQuad(UINT key, bool down, bool system)
{
    CMesh_EditorState& editor = Editor();
    const Q2DLtGeneral transform = GetEditorTransform();
    CMesh_QuadItem quad(this);
    // Erased before the key can change the quad, as the old shape could not be drawn afterwards.
    DrawItem(&quad, 0);
    const bool handled = system ? editor.quad.OnSysKeyChange(key, down, transform)
                                : editor.quad.OnKeyChange(key, down, (::GetKeyState(VK_SHIFT) & 0x8000) != 0, transform);
    // A nudge moves the junctions like a drag.
    if (handled && down && !editor.dragging) {
        // The quad is off the screen at this point, so this call erases the old nodes but draws
        // the new quad. The second call draws the moved nodes and erases the quad again, and the
        // single draw after it puts the quad back.
        DrawAll(0);
        ApplyTransformQuad();
        DrawAll(0);
        DrawItem(&quad, 0);
        if (m_changed) {
            OnChanged();
            m_changed = false;
        }
    } else {
        DrawItem(&quad, 0);
    }
    CPoint cursor(0, 0);
    if (HWND window = GetWindow()) {
        ::GetCursorPos(&cursor);
        ::ScreenToClient(window, &cursor);
        // The quad may have moved away from under a resting mouse, so the hover is looked up
        // again.
        OnMouseMove(0, cursor.x, cursor.y);
    }
    return handled;
}

bool CMesh::OnKeyDown(UINT key, UINT, UINT flags)
{
    // Repeats are reported as not handled, so holding a key acts once.
    if (!IsEditable() || IsKeyRepeat(flags))
        return false;
    if (key == VK_ESCAPE) {
        // Does nothing without a running drag, yet the key counts as handled either way.
        CancelDrag();
        return true;
    }
    // Comes before the Delete test, so in transform mode that key goes to the quad and deletes no
    // junctions.
    if (Editor().transformMode)
        return ForwardKeyToQuad(key, true, false);
    if (key == VK_DELETE) {
        // The key counts as handled even when the selection holds nothing that can be deleted.
        DeleteSelection();
        return true;
    }
    return false;
}

bool CMesh::OnSysKeyDown(UINT key, UINT, UINT flags)
{
    if (!IsEditable() || IsKeyRepeat(flags))
        return false;
    if (key == VK_ESCAPE) {
        CancelDrag();
        return true;
    }
    // Outside transform mode system keys other than Escape are left to the host.
    return Editor().transformMode && ForwardKeyToQuad(key, true, true);
}

bool CMesh::OnKeyUp(UINT key, UINT, UINT)
{
    // A release reaches the quad so it can follow the key's state, but ForwardKeyToQuad moves
    // junctions only on a key down.
    return IsEditable() && Editor().transformMode && ForwardKeyToQuad(key, false, false);
}

bool CMesh::OnSysKeyUp(UINT key, UINT, UINT)
{
    return IsEditable() && Editor().transformMode && ForwardKeyToQuad(key, false, true);
}
