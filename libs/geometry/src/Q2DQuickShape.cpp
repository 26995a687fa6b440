#include "Q2DQuickShape.h"
#include "Q2DCurve.h"
#include "Q2DInternal.h"
#include "Q2DPolyCurve.h"
#include "Q2DQuickShapesLibrary.h"
#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(Q2DQuickShape, CObject, 1)

namespace {

// How far along a quarter ellipse's tangent its cubic's control points lie.
constexpr double kCircleControl = 0.5522847498307936;

enum Kind { Kind_Rectangle = 0, Kind_Ellipse = 1 };

// A quarter turn of an ellipse from a to b about the corner c they share with
// the axes: control points kCircleControl of the way from each end to c.
void AddQuarter(Q2DCurve &curve, const CPoint &a, const CPoint &c, const CPoint &b)
{
    auto toward = [](const CPoint &from, const CPoint &to) {
        return CPoint(int(std::lround(from.x + (to.x - from.x) * kCircleControl)),
                      int(std::lround(from.y + (to.y - from.y) * kCircleControl)));
    };
    curve.AddCubic(toward(a, c), toward(b, c), b);
}

// A rectangle whose corners are quarter ellipses of radii rx and ry.
void RoundedRectangle(const CRect &r, int rx, int ry, Q2DCurve &curve)
{
    if (rx <= 0 || ry <= 0) {
        curve.AddRect(r);
        return;
    }
    curve.StartCurve(CPoint(r.left + rx, r.top));
    curve.AddLine(CPoint(r.right - rx, r.top));
    AddQuarter(curve, CPoint(r.right - rx, r.top), CPoint(r.right, r.top), CPoint(r.right, r.top + ry));
    curve.AddLine(CPoint(r.right, r.bottom - ry));
    AddQuarter(curve, CPoint(r.right, r.bottom - ry), CPoint(r.right, r.bottom), CPoint(r.right - rx, r.bottom));
    curve.AddLine(CPoint(r.left + rx, r.bottom));
    AddQuarter(curve, CPoint(r.left + rx, r.bottom), CPoint(r.left, r.bottom), CPoint(r.left, r.bottom - ry));
    curve.AddLine(CPoint(r.left, r.top + ry));
    AddQuarter(curve, CPoint(r.left, r.top + ry), CPoint(r.left, r.top), CPoint(r.left + rx, r.top));
    curve.AddClose();
}

}  // namespace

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
    r.NormalizeRect();
    if (r.IsRectEmpty()) return;
    auto curve = std::make_unique<Q2DCurve>();
    const int halfW = r.Width() / 2, halfH = r.Height() / 2;
    if (m_kind == Kind_Ellipse) {
        RoundedRectangle(r, halfW, halfH, *curve);
    } else {
        const int rounding = m_params.GetSize() > 0 ? m_params[0].GetValue() : 0;
        const int radius = int(std::lround(std::min(halfW, halfH) * (rounding / 100.0)));
        RoundedRectangle(r, radius, radius, *curve);
    }
    out.Add(curve.release());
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
    if (!model || count != model->GetParamCount()) AfxThrowArchiveException(CArchiveException::badIndex);
    *this = *model;
    for (INT_PTR i = 0; i < count; ++i) {
        LONG value = 0;
        ar >> value;
        m_params[i].SetValue(int(value));
    }
}
