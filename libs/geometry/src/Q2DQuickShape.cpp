/*
 * A shape here is a kind index and a list of parameter values; its geometry comes from the kind
 * object that the shapes library keeps under that index. GetOutline passes the values to the kind
 * as handles and adds the curves it builds to the caller's. An archive holds the index and the
 * bare values, so loading starts from the library's model of that kind and takes the limits from
 * there.
 */
#include "Q2DQuickShape.h"
#include "Q2DPolyPolyCurve.h"
#include "Q2DQuickShapeHandles.h"
#include "Q2DQuickShapeKind.h"
#include "Q2DInternal.h"
#include "Q2DPolyCurve.h"
#include "Q2DQuickShapesLibrary.h"

IMPLEMENT_SERIAL(Q2DQuickShape, CObject, 1)

Q2DQuickShape::Q2DQuickShape()
{
    m_params.Add(Q2DQuickShapeParam(0, 0, 100));
}

Q2DQuickShape &Q2DQuickShape::operator=(const Q2DQuickShape &o)
{
    if (this != &o) {
        m_kind = o.m_kind;
        m_params.Copy(o.m_params);
    }
    return *this;
}

bool Q2DQuickShape::operator==(const Q2DQuickShape &o) const
{
    if (m_kind != o.m_kind || m_params.GetSize() != o.m_params.GetSize()) return false;
    for (INT_PTR i = 0; i < m_params.GetSize(); ++i)
        if (m_params[i] != o.m_params[i]) return false;
    return true;
}

void Q2DQuickShape::GetOutline(const CRect &rect, Q2DPolyCurve &out) const
{
    CRect r(rect);
    // Corners given the wrong way round are swapped first, or the empty test below would reject
    // the rectangle.
    r.NormalizeRect();
    const Q2DQuickShapeKind *kind = Q2DQuickShapesLibrary::Instance().GetKind(m_kind);
    if (r.IsRectEmpty() || !kind) return;
    // The parameters against the kind's own maxima.
    Q2DQuickShapeHandles handles(kind);
    // The shorter of the two lists sets the end, so neither is read past its last entry.
    for (INT_PTR i = 0; i < m_params.GetSize() && i < kind->GetHandleCount(); ++i)
        handles.Set(int(i), m_params[i].GetValue(), kind->GetSpec(int(i))->maximum);
    Q2DPolyPolyCurve members;
    kind->BuildCurves(r, handles, members);
    for (INT_PTR i = 0; i < members.GetSize(); ++i) out.AddCurves(*members.GetAt(i));
}

void Q2DQuickShape::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << LONG(m_kind) << LONG(m_params.GetSize());
        for (INT_PTR i = 0; i < m_params.GetSize(); ++i) ar << LONG(m_params[i].GetValue());
        return;
    }
    LONG kind = 0, count = 0;
    ar >> kind >> count;
    const Q2DQuickShape *model = Q2DQuickShapesLibrary::Instance().GetQuickShape(int(kind));
    // Checked before this shape is changed, so a bad kind or count leaves it as it was.
    if (!model || count != model->GetParamCount()) AfxThrowArchiveException(CArchiveException::badIndex);
    *this = *model;
    for (INT_PTR i = 0; i < count; ++i) {
        LONG value = 0;
        ar >> value;
        m_params[i].SetValue(int(value));
    }
}
