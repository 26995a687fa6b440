// One thing the mesh editor hits, selects, drags or draws: a node, an edge,
// a point on an edge or in a patch, the insertion target, the rubber band
// or a list of these. Items that hold nodes keep a reference on them, so an
// item outlives any edit of the net.
#pragma once

#include <afx.h>
#include <atltypes.h>
#include <Q2DDblPoint.h>

#include <memory>

class CMesh;

class CMesh_Item : public CObject
{
public:
    enum Type {
        TypeNone = 0,
        TypeBox = 1,
        TypeControlPoint = 2,
        TypeJunction = 3,
        TypeCurve = 4,
        TypeCurvePoint = 5,
        TypeTangent = 6,
        TypeTarget = 7,
        TypePatch = 8,
        TypePatchPoint = 9,
        TypeTransformQuad = 10,
        TypeList = 11,
    };

    explicit CMesh_Item(CMesh* mesh) : m_mesh(mesh) {}
    CMesh_Item(const CMesh_Item& other) : CObject(), m_mesh(other.m_mesh) {}
    CMesh_Item& operator=(const CMesh_Item&) = delete;
    ~CMesh_Item() override = default;

    virtual int GetType() const { return TypeNone; }
    virtual bool IsEqual(const CMesh_Item& other) const { return other.GetType() == GetType(); }
    bool IsNotEqual(const CMesh_Item& other) const { return !IsEqual(other); }
    // Window pixels; empty for items that are not drawn.
    virtual CRect GetRect() const { return CRect(); }
    // Mode bit 0: highlighted.
    virtual void Draw(HDC, int) const {}
    // The items whose drawing changes when this one is dragged; null for none.
    virtual std::unique_ptr<CMesh_Item> GetAffectedItems(int) const { return nullptr; }
    // What a drag starting on this item moves; null for nothing.
    virtual std::unique_ptr<CMesh_Item> GetDragItem() const { return nullptr; }
    // The items whose selection changes with this one's; null for none.
    virtual std::unique_ptr<CMesh_Item> GetSelectionItems(bool) const { return nullptr; }
    virtual std::unique_ptr<CMesh_Item> Clone() const { return std::make_unique<CMesh_Item>(m_mesh); }
    // A clone of this item and, when mode is not 0, its affected items, each once.
    std::unique_ptr<CMesh_Item> GetFeedbackItems(int mode) const;

    virtual void OnPress(UINT flags, int x, int y);
    virtual void OnDragStart(const CMesh_Item*, UINT, const CPoint&) {}
    virtual void OnDrag(const CMesh_Item*, UINT, const CPoint&, const CSize&) {}
    virtual void OnDragEnd(const CMesh_Item*, UINT, const CPoint&, const CSize&) {}
    virtual void OnDragCancel(const CMesh_Item*, UINT, const CPoint&) {}
    virtual void OnClick(UINT, int, int) {}
    virtual void SetSelected(bool) {}
    // The mesh point of point items.
    virtual Q2DDblPoint GetPoint() const { return Q2DDblPoint(); }

    CMesh* GetMesh() const { return m_mesh; }

protected:
    CMesh* m_mesh;
};
