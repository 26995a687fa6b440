/*
 * Places a drawable by its own transform followed by those of its parents. The bounding rectangle
 * and the plain hit test work in untransformed coordinates from the virtual GetOutline, and the
 * transformed variants carry those results through the accumulated transform. Offset moves the
 * object by way of Transform, which rewrites only the own transform and leaves the parents alone.
 */
#include "model/draw/DrawObject.h"

#include <afxarchive.h>
#include <Q2DDblQuad.h>
#include <Q2DDblRect.h>
#include <Q2DGeometry.h>
#include <Q2DLtTranslate.h>
#include <Q2DOutline.h>

// The 1 is MFC's schema number for the class; the 10 in Serialize is a separate number inside the
// object's own data.
IMPLEMENT_SERIAL(CDrawObject, CObject, 1)

void CDrawObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(10);
    } else {
        LONG version = 0;
        // Read to keep the archive in step with the stored layout; the transform follows whatever
        // the value.
        ar >> version;
    }
    m_transform.Serialize(ar);
}

CDrawObject* CDrawObject::CopyTransform(const CDrawObject& other)
{
    m_transform.SetMatrix(other.m_transform.Matrix());
    return this;
}

bool CDrawObject::IsSameTransform(const CDrawObject& other) const
{
    return m_transform == other.m_transform;
}

CRect CDrawObject::GetBoundingRect() const
{
    Q2DOutline outline;
    GetOutline(outline);
    return outline.GetBBox();
}

bool CDrawObject::HitTest(const CPoint& point) const
{
    Q2DOutline outline;
    GetOutline(outline);
    if (outline.IsEmpty())
        return GetBoundingRect().PtInRect(point) != FALSE;
    // Closed figures are tested one by one, so a point inside the inner of two nested figures
    // still hits. Open figures never do.
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        if (outline.IsClosed(i) && outline.GetAt(i) && Q2DGeometry::IsPointInRegion(point, *outline.GetAt(i)))
            return true;
    return false;
}

bool CDrawObject::HitTestTransformed(const CPoint& point) const
{
    if (!m_transform.HasInverse())
        return false;
    CPoint local = point;
    m_transform.GetInverse().ApplyTo(local);
    return HitTest(local);
}

CRect CDrawObject::GetTransformedBounds() const
{
    CRect rect = GetBoundingRect();
    GetAccumulatedTransform().ApplyToMaxRect(rect);
    return rect;
}

void CDrawObject::GetTransformedOutline(Q2DOutline& outline, const Q2DLtBase* extra) const
{
    Q2DLtPlanar transform = GetAccumulatedTransform();
    if (extra)
        transform += *extra;
    GetOutline(outline);
    transform.ApplyTo(outline);
}

bool CDrawObject::GetTransformedQuad(Q2DDblQuad& quad) const
{
    const CRect rect = GetBoundingRect();
    // Zero width or height counts as empty, so an exactly horizontal or vertical line gets no
    // quad.
    if (rect.IsRectEmpty())
        return false;
    quad.SetQuad(Q2DDblRect(rect));
    quad.Transform(GetAccumulatedTransform().Matrix());
    return true;
}

void CDrawObject::Offset(const CSize& size)
{
    Transform(Q2DLtTranslate(size), true);
}

void CDrawObject::Transform(const Q2DLtBase& transform, bool documentFrame)
{
    Q2DLtPlanar result = m_transform;
    if (!documentFrame) {
        result += transform;
    } else {
        // own + P + t + P^-1, so that the new own followed by P is the old
        // own followed by P and then t.
        const Q2DLtPlanar parents = GetParentsTransform();
        if (!parents.HasInverse())
            return;
        // Under a parent that scales by 2, a document move of 10 becomes a move of 5 in the own
        // transform.
        result += parents;
        result += transform;
        result += parents.GetInverse();
    }
    m_transform.SetMatrix(result.Matrix());
}

Q2DLtPlanar CDrawObject::GetAccumulatedTransform() const
{
    Q2DLtPlanar result = m_transform;
    result += GetParentsTransform();
    return result;
}

Q2DLtPlanar CDrawObject::GetParentsTransform() const
{
    Q2DLtPlanar result;
    // A chain of parents is short; the bound only stops a loop made by mistake.
    int depth = 0;
    // Nearest parent first: += appends, and the topmost transform has to act last.
    for (const CDrawObject* parent = m_parent; parent && depth < 4096; parent = parent->m_parent, ++depth)
        result += parent->m_transform;
    return result;
}
