// The base of the older library's drawables: a planar transform placing the
// object under an optional parent, and the bounds, outline, hit and
// transform questions answered through the accumulated transform (the own
// transform, then the parent's, up to the top).
#pragma once

#include <afx.h>
#include <atltypes.h>
#include <Q2DLtPlanar.h>

class Q2DDblQuad;
class Q2DOutline;

class CDrawObject : public CObject
{
    DECLARE_SERIAL(CDrawObject)
public:
    CDrawObject() = default;
    // Copies the transform; the copy has no parent.
    CDrawObject(const CDrawObject& other) : CObject(), m_transform(other.m_transform) {}
    CDrawObject& operator=(const CDrawObject&) = delete;
    ~CDrawObject() override = default;

    // Version 10, then the transform; the parent is never stored.
    void Serialize(CArchive& ar) override;

    virtual CDrawObject* CopyTransform(const CDrawObject& other);
    virtual bool IsSameTransform(const CDrawObject& other) const;
    // Of the untransformed outline.
    virtual CRect GetBoundingRect() const;
    // The untransformed outline; none in the base.
    virtual void GetOutline(Q2DOutline&) const {}
    // The point in untransformed coordinates: inside the outline, or inside
    // the bounding rectangle when there is no outline.
    virtual bool HitTest(const CPoint& point) const;
    // The point in the parent's coordinates; false without an inverse.
    virtual bool HitTestTransformed(const CPoint& point) const;
    virtual CRect GetTransformedBounds() const;
    // Through the accumulated transform, then the extra one when given.
    virtual void GetTransformedOutline(Q2DOutline& outline, const Q2DLtBase* extra) const;
    // False, quad untouched, for an empty bounding rectangle.
    virtual bool GetTransformedQuad(Q2DDblQuad& quad) const;
    // Moves the object by the size in document coordinates.
    virtual void Offset(const CSize& size);
    // documentFrame: the transform is given after every parent's; nothing
    // changes when the parents' transform has no inverse.
    virtual void Transform(const Q2DLtBase& transform, bool documentFrame);
    virtual CDrawObject* Clone() const { return new CDrawObject(*this); }

    // The older library's names for the operations above.
    CDrawObject* Assign(const CDrawObject& other) { return CopyTransform(other); }
    bool IsEqual(const CDrawObject& other) const { return IsSameTransform(other); }
    CRect GetExtent() const { return GetBoundingRect(); }
    bool HitTestLocal(int x, int y) const { return HitTest(CPoint(x, y)); }
    bool GetQuad(Q2DDblQuad& quad) const { return GetTransformedQuad(quad); }

    Q2DLtPlanar GetAccumulatedTransform() const;
    const Q2DLtPlanar& GetTransform() const { return m_transform; }
    void SetTransform(const Q2DLtBase& transform) { m_transform = transform; }
    CDrawObject* GetParent() const { return m_parent; }
    // Not owned: the parent outlives its children.
    void SetParent(CDrawObject* parent) { m_parent = parent; }

protected:
    Q2DLtPlanar m_transform;
    CDrawObject* m_parent { nullptr };

private:
    // The parents' transforms alone, identity at the top.
    Q2DLtPlanar GetParentsTransform() const;
};
