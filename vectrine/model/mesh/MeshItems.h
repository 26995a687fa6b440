// The kinds of mesh editor items.
#pragma once

#include "model/mesh/MeshItem.h"

#include <vector>

// Declared only, since this header just stores and returns pointers. AddRef and Release are called
// in MeshItems.cpp.
class CMesh_Node;

// Holds one reference on a node for the item's life.
class CMesh_NodeRef
{
public:
    // Null is allowed and holds no reference.
    explicit CMesh_NodeRef(CMesh_Node* node = nullptr);
    // Goes through the other constructor, so the copy takes a reference of its own. Sharing the
    // pointer without that would release the node once too often.
    CMesh_NodeRef(const CMesh_NodeRef& other) : CMesh_NodeRef(other.m_node) {}
    // Without assignment a holder keeps to one node from construction to destruction, so one
    // AddRef always meets one Release.
    CMesh_NodeRef& operator=(const CMesh_NodeRef&) = delete;
    ~CMesh_NodeRef();
    CMesh_Node* Get() const { return m_node; }

private:
    CMesh_Node* m_node;
};

// Nothing under the mouse: a drag there draws a rubber band, a click picks
// the point of the patch under it as the insertion target.
class CMesh_NoneItem : public CMesh_Item
{
public:
    using CMesh_Item::CMesh_Item;
    // A rubber band, or null in transform mode.
    std::unique_ptr<CMesh_Item> GetDragItem() const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_NoneItem>(*this); }
    // Unlike the base, a press here leaves the insertion target alone. It goes only once a rubber
    // band ends, or as SelectPatchAt decides on a click.
    void OnPress(UINT, int, int) override {}
    void OnClick(UINT flags, int x, int y) override;
};

// The rubber band, from its start to its current point (window pixels).
// Clones share one band, so the drawn feedback follows the drag.
class CMesh_BoxItem : public CMesh_Item
{
public:
    // Kept apart from the item so that clones can share it.
    struct Band {
        CPoint start;
        CPoint current;
    };
    // A new item gets a new band; the default copy used by Clone shares the existing one.
    explicit CMesh_BoxItem(CMesh* mesh) : CMesh_Item(mesh), m_band(std::make_shared<Band>()) {}
    int GetType() const override { return TypeBox; }
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    // Reads the band when select is true, so it must be called before the band is collapsed.
    std::unique_ptr<CMesh_Item> GetSelectionItems(bool select) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_BoxItem>(*this); }
    void OnDragStart(const CMesh_Item*, UINT, const CPoint& point) override { m_band->start = m_band->current = point; }
    void OnDrag(const CMesh_Item*, UINT, const CPoint& point, const CSize&) override { m_band->current = point; }
    void OnDragEnd(const CMesh_Item*, UINT flags, const CPoint& point, const CSize&) override;
    // Collapsing the band is enough: the selection does not change until the drag ends, so there
    // is nothing to restore in the net.
    void OnDragCancel(const CMesh_Item*, UINT, const CPoint&) override { m_band->start = m_band->current; }

private:
    std::shared_ptr<Band> m_band;
};

// A junction (type 3) or a control point (type 2).
class CMesh_NodeItem : public CMesh_Item
{
public:
    CMesh_NodeItem(CMesh* mesh, CMesh_Node* node);
    int GetType() const override;
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> GetAffectedItems(int mode) const override;
    std::unique_ptr<CMesh_Item> GetDragItem() const override;
    // Null for a control point, whose selection follows from its junctions.
    std::unique_ptr<CMesh_Item> GetSelectionItems(bool select) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_NodeItem>(*this); }
    void OnPress(UINT flags, int x, int y) override;
    void OnDragStart(const CMesh_Item*, UINT, const CPoint&) override;
    void OnDrag(const CMesh_Item*, UINT, const CPoint&, const CSize& delta) override;
    // The release counts as a last move, so the node ends where the mouse was let go even if no
    // move was reported there.
    void OnDragEnd(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta) override
    {
        OnDrag(hover, flags, point, delta);
    }
    void OnDragCancel(const CMesh_Item*, UINT, const CPoint&) override;
    // Sets the flag of this node only, not of its handles.
    void SetSelected(bool selected) override;
    Q2DDblPoint GetPoint() const override;

    CMesh_Node* GetNode() const { return m_node.Get(); }

private:
    CMesh_NodeRef m_node;
    // Mesh position at the start of the drag. It means nothing before OnDragStart, which has to
    // come before OnDrag.
    Q2DDblPoint m_start;
};

// The edge leaving a junction east or south.
class CMesh_CurveItem : public CMesh_Item
{
public:
    // Pass the west or north junction with east or south. The other way round names the same edge
    // but compares unequal, and a list would then hold it twice.
    CMesh_CurveItem(CMesh* mesh, CMesh_Node* junction, int direction);
    int GetType() const override { return TypeCurve; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_CurveItem>(*this); }

    CMesh_Node* GetJunction() const { return m_junction.Get(); }
    int GetDirection() const { return m_direction; }

private:
    CMesh_NodeRef m_junction;
    // Part of the identity, since two edges may leave the same junction.
    int m_direction;
};

// A point at t on an edge; dragging it reshapes the edge.
class CMesh_CurvePointItem : public CMesh_Item
{
public:
    CMesh_CurvePointItem(const CMesh_CurveItem& curve, double t);
    int GetType() const override { return TypeCurvePoint; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> GetAffectedItems(int mode) const override;
    // The drag works on a clone, so its edge and t stay fixed whatever the mouse passes over.
    std::unique_ptr<CMesh_Item> GetDragItem() const override { return Clone(); }
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_CurvePointItem>(*this); }
    void OnPress(UINT flags, int x, int y) override;
    void OnDragStart(const CMesh_Item*, UINT, const CPoint&) override;
    void OnDrag(const CMesh_Item*, UINT, const CPoint&, const CSize& delta) override;
    // Repeats the move for the release point, worked out from the starting handles like the ones
    // before.
    void OnDragEnd(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta) override
    {
        OnDrag(hover, flags, point, delta);
    }
    void OnDragCancel(const CMesh_Item*, UINT, const CPoint&) override;
    void OnClick(UINT flags, int x, int y) override;
    Q2DDblPoint GetPoint() const override;

    const CMesh_CurveItem& GetCurve() const { return m_curve; }
    double GetT() const { return m_t; }

private:
    // A copy, not a pointer to the item it came from, so it holds its own reference on the
    // junction.
    CMesh_CurveItem m_curve;
    // Counts from 0 at the curve's junction to 1 at the far end. At either end a drag has no
    // effect.
    double m_t;
    // The edge's two handles at the start of the drag, in mesh coordinates, filled only for a
    // cubic edge.
    Q2DDblPoint m_handles[2];
};

// The dotted line from a junction to one of its selected handles.
class CMesh_TangentItem : public CMesh_Item
{
public:
    // The handle has to be one of the junction's own; nothing here checks it.
    CMesh_TangentItem(CMesh* mesh, CMesh_Node* junction, CMesh_Node* handle);
    int GetType() const override { return TypeTangent; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_TangentItem>(*this); }

private:
    // Both ends are held, so the line can still be drawn or measured after either node has left
    // the net.
    CMesh_NodeRef m_junction;
    CMesh_NodeRef m_handle;
};

// The patch whose top-left junction is held, u along the direction.
class CMesh_PatchItem : public CMesh_Item
{
public:
    // Has no area and draws nothing; it serves to say which patch a point lies in.
    CMesh_PatchItem(CMesh* mesh, CMesh_Node* junction, int direction);
    int GetType() const override { return TypePatch; }
    bool IsEqual(const CMesh_Item& other) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_PatchItem>(*this); }

    CMesh_Node* GetJunction() const { return m_junction.Get(); }
    int GetDirection() const { return m_direction; }

private:
    CMesh_NodeRef m_junction;
    int m_direction;
};

// A place inside a patch, given by u and v. It has no drawing, drag or click of its own and
// becomes visible when a target item holds it.
class CMesh_PatchPointItem : public CMesh_Item
{
public:
    CMesh_PatchPointItem(const CMesh_PatchItem& patch, double u, double v);
    int GetType() const override { return TypePatchPoint; }
    bool IsEqual(const CMesh_Item& other) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_PatchPointItem>(*this); }
    // Evaluated at each call, so the result changes when the patch does.
    Q2DDblPoint GetPoint() const override;

    const CMesh_PatchItem& GetPatch() const { return m_patch; }
    double GetU() const { return m_u; }
    double GetV() const { return m_v; }

private:
    CMesh_PatchItem m_patch;
    double m_u;
    double m_v;
};

// Where a new line or node goes: a curve point or a patch point.
class CMesh_TargetItem : public CMesh_Item
{
public:
    // Keeps a clone, so the item passed in may go away afterwards. It should be a kind that
    // overrides GetPoint, as the target's place comes from there.
    explicit CMesh_TargetItem(const CMesh_Item& point);
    CMesh_TargetItem(const CMesh_TargetItem& other);
    int GetType() const override { return TypeTarget; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_TargetItem>(*this); }
    // The target must outlive the press, because the click that follows inserts at it. The base
    // version would clear it.
    void OnPress(UINT, int, int) override {}
    void OnClick(UINT flags, int x, int y) override;
    // Asks the held point each time, so the target moves along when its edge or patch is reshaped.
    Q2DDblPoint GetPoint() const override { return m_point->GetPoint(); }

    // GetType on the result tells a point on an edge from one in a patch.
    const CMesh_Item& GetHeld() const { return *m_point; }

private:
    std::unique_ptr<CMesh_Item> m_point;
};

// Several items handled as one: drawing, dragging and selecting reach the members in the order
// they were added. Presses, clicks and GetAffectedItems are not passed on and behave as in the
// base.
class CMesh_ListItem : public CMesh_Item
{
public:
    using CMesh_Item::CMesh_Item;
    CMesh_ListItem(const CMesh_ListItem& other);
    int GetType() const override { return TypeList; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_ListItem>(*this); }
    void OnDragStart(const CMesh_Item* hover, UINT flags, const CPoint& point) override;
    void OnDrag(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta) override;
    void OnDragEnd(const CMesh_Item* hover, UINT flags, const CPoint& point, const CSize& delta) override;
    // Goes to the first member only, and does nothing for an empty list.
    void OnDragCancel(const CMesh_Item* hover, UINT flags, const CPoint& point) override;
    void SetSelected(bool selected) override;

    // Adds the item unless an equal one is there; null is ignored.
    void AddUnique(std::unique_ptr<CMesh_Item> item);
    // Adds the item, or each of a list's items.
    void AddAll(std::unique_ptr<CMesh_Item> item);
    const std::vector<std::unique_ptr<CMesh_Item>>& GetItems() const { return m_items; }

private:
    // Owned by the list and without nulls, since AddUnique refuses them; the other methods call
    // the members unchecked.
    std::vector<std::unique_ptr<CMesh_Item>> m_items;
};

// The transform quadrilateral of transform mode; all its clones stand for
// the mesh's one quad.
class CMesh_QuadItem : public CMesh_Item
{
public:
    using CMesh_Item::CMesh_Item;
    int GetType() const override { return TypeTransformQuad; }
    bool IsEqual(const CMesh_Item& other) const override;
    CRect GetRect() const override;
    void Draw(HDC dc, int mode) const override;
    std::unique_ptr<CMesh_Item> GetAffectedItems(int mode) const override;
    // The clone acts on the same quadrilateral, so a drag through it changes what the mesh shows.
    std::unique_ptr<CMesh_Item> GetDragItem() const override { return Clone(); }
    std::unique_ptr<CMesh_Item> Clone() const override { return std::make_unique<CMesh_QuadItem>(*this); }
    void OnDragStart(const CMesh_Item*, UINT, const CPoint& point) override;
    // Uses the mouse point itself and ignores the movement, because the quadrilateral keeps track
    // of its own drag from OnDragStart on.
    void OnDrag(const CMesh_Item*, UINT, const CPoint& point, const CSize&) override;
    void OnDragEnd(const CMesh_Item*, UINT, const CPoint& point, const CSize&) override;
    void OnDragCancel(const CMesh_Item*, UINT, const CPoint&) override;
};
