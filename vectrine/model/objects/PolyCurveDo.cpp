#include "model/objects/PolyCurveDo.h"

#include "model/tables/legacy/ConvertOldGeometry.h"
#include "model/objects/DoRect.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/Do3dEffects.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DLtScale.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CPolyCurveDo, CFilledDo, VERSIONABLE_SCHEMA | 10)

CPolyCurveDo::CPolyCurveDo(const Q2DPolyCurve& curves) : m_curves(curves) {}

CPolyCurveDo::CPolyCurveDo(const Q2DCurve& curve)
{
    m_curves.Add(curve.Clone());
}

CPolyCurveDo::CPolyCurveDo(const Q2DPolyPolygon& polygons, bool close)
{
    m_curves.AddCurves(polygons, close ? TRUE : FALSE);
}

CPolyCurveDo::CPolyCurveDo(const CBaseDo& object, bool copyAttributes)
{
    if (const CPolyCurveDo* pCurve = dynamic_cast<const CPolyCurveDo*>(&object)) {
        m_curves = pCurve->m_curves;
        m_geometryTransform = pCurve->m_geometryTransform;
        if (copyAttributes)
            CopyAttributes(pCurve);
        return;
    }
    CBaseDoVector converted;
    object.ConvertToCurves(converted);
    if (copyAttributes && !converted.empty())
        if (const CFilledDo* pFirst = dynamic_cast<const CFilledDo*>(converted.front().Get()))
            CopyAttributes(pFirst);
    for (const CBaseDoPtr& item : converted) {
        CPolyCurveDo* pCurve = dynamic_cast<CPolyCurveDo*>(item.Get());
        if (pCurve == nullptr)
            continue;
        const Q2DPolyCurve* pEdited = pCurve->BeginCurveEdit();
        m_curves.AddCurves(*pEdited);
        pCurve->EndCurveEdit();
    }
}

CPolyCurveDo::~CPolyCurveDo() = default;

const Q2DPolyCurve* CPolyCurveDo::GetEditCurves() const
{
    if (m_pTransformed)
        return m_pTransformed.get();
    if (m_geometryTransform.IsIdentity())
        return &m_curves;
    m_pTransformed.reset(m_curves.Clone());
    m_pTransformed->Transform(m_geometryTransform);
    return m_pTransformed.get();
}

Q2DPolyCurve* CPolyCurveDo::BeginCurveEdit()
{
    m_pTransformed.reset();
    m_shareOfBox.store(kNoShareKept, std::memory_order_relaxed);
    m_curves.Transform(m_geometryTransform);
    m_geometryTransform.SetToIdentity();
    return &m_curves;
}

CString CPolyCurveDo::GetTypeName() const
{
    static const CResourceString polyCurve(IDS_TYPE_POLYCURVE);
    static const CResourceString closedCurve(IDS_TYPE_CLOSED_CURVE);
    static const CResourceString curve(IDS_TYPE_CURVE);
    if (m_curves.GetSize() >= 2)
        return polyCurve.Get();
    return IsCurveClosed() ? closedCurve.Get() : curve.Get();
}

void CPolyCurveDo::ConvertToCurves(CBaseDoVector& curves) const
{
    curves.emplace_back(Clone());
}

bool CPolyCurveDo::CanConnect() const
{
    return m_autoConnect != 0 ? IsCurveClosed() : CBaseDo::CanConnect();
}

CRect CPolyCurveDo::GetLocalBox(bool withLine) const
{
    if (withLine && GetLineStyle() != nullptr && !GetLineStyle()->IsNone())
        return GetLineStyle()->GetBBox(m_curves);
    return m_curves.GetBBox();
}

void CPolyCurveDo::SetCanConnect(bool on)
{
    m_autoConnect = 0;
    CBaseDo::SetCanConnect(on);
}

CBaseDo* CPolyCurveDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    if (const CPolyCurveDo* pOther = dynamic_cast<const CPolyCurveDo*>(&other)) {
        m_curves = pOther->m_curves;
        m_geometryTransform = pOther->m_geometryTransform;
        m_autoConnect = pOther->m_autoConnect;
    }
    m_pTransformed.reset();
    InvalidateCaches();
    return this;
}

void CPolyCurveDo::Transform(const Q2DLtGeneral& t)
{
    if (t.GetM11() == 1 && t.GetM12() == 0 && t.GetM21() == 0 && t.GetM22() == 1 &&
        MovesOnlyItsOffset(m_geometryTransform)) {
        // A move: the nodes are scaled by one and the geometry transform
        // made again from itself, which leaves both as they are.
        const MovedBounds moved = BoundsBeforeMove(t);
        m_geometryTransform += t;
        m_pTransformed.reset();
        CFilledDo::Transform(t);
        KeepBoundsMoved(moved);
        return;
    }
    Q2DLtGeneral tPrime = t;
    if ((IsHorizontalLine() || IsVerticalLine()) && !t.IsRotateOrShear()) {
        // A straight line along an axis keeps zero thickness: the scale across
        // it stays in the geometry transform, never in the nodes.
        const Q2DLtScale s = t.GetScale();
        if (s.GetScaleX() != 1 && IsVerticalLine() && s.GetScaleX() != 0) {
            tPrime += Q2DLtScale(1 / s.GetScaleX(), s.GetScaleY() != 0 ? 1 / s.GetScaleY() : 1);
            tPrime += Q2DLtScale(1, s.GetScaleY());
        }
        const Q2DLtScale s2 = tPrime.GetScale();
        if (s2.GetScaleY() != 1 && IsHorizontalLine() && s2.GetScaleY() != 0) {
            tPrime += Q2DLtScale(s2.GetScaleX() != 0 ? 1 / s2.GetScaleX() : 1, 1 / s2.GetScaleY());
            tPrime += Q2DLtScale(s2.GetScaleX(), 1);
        }
    }
    m_geometryTransform += t;
    const Q2DLtScale s = tPrime.IsRotateOrShear() ? m_geometryTransform.GetScale() : tPrime.GetScale();
    if (s.GetScaleX() != 0 && s.GetScaleY() != 0) {
        m_curves.Transform(s);
        Q2DLtGeneral inverse(Q2DLtScale(1 / s.GetScaleX(), 1 / s.GetScaleY()));
        inverse += m_geometryTransform;
        m_geometryTransform = inverse;
    }
    m_pTransformed.reset();
    CFilledDo::Transform(t);
}

bool CPolyCurveDo::SavePlacement(std::vector<double>& placement) const
{
    if (GetRuntimeClass() != RUNTIME_CLASS(CPolyCurveDo) || !SaveFilledPlacement(placement))
        return false;
    // What was appended before a refusal is the caller's to drop.
    if (!MovesOnlyItsOffset(m_geometryTransform))
        return false;
    SaveOffset(m_geometryTransform, placement);
    return true;
}

bool CPolyCurveDo::MovesBackExactly(const CSize& offset) const
{
    return GetRuntimeClass() == RUNTIME_CLASS(CPolyCurveDo) && HasPlacelessAttributes() &&
           BaseMovesBackExactly(offset) && HasWholeOffset(GetTransform());
}

bool CPolyCurveDo::BoundsFollowMove(const CSize& offset) const
{
    // Placed by a whole move, the nodes move by exactly the offset; the
    // line only grows the outline's box. Curves kept placed (GetEditCurves,
    // as drawing fills them in) are the nodes placed as PlacedCurves places
    // them, made again after any change of either: the bounds worked out
    // from them are the same.
    return GetRuntimeClass() == RUNTIME_CLASS(CPolyCurveDo) && IsWholeMove(GetTransform()) &&
           HasBoundsOfItsOutlineOnly() && RoundsAlikeAcrossMove(GetBoundsRect(0), offset);
}

void CPolyCurveDo::RestorePlacement(const double*& from)
{
    RestoreFilledPlacement(from);
    Q2DLtGeneral placed = m_geometryTransform;
    RestoreOffset(placed, from);
    m_geometryTransform = placed;
    m_pTransformed.reset();
}

bool CPolyCurveDo::IsCurveClosed() const
{
    return m_curves.GetSize() > 0 && m_curves.GetAt(0)->IsClosed();
}

namespace {

// Twice the signed area a closed curve encloses, in its own units: cubic
// pieces followed in eight chords, which is within a percent of the curve's
// own area for the shapes of a pixel this serves.
double TwiceSignedArea(const Q2DCurve& curve)
{
    const INT_PTR n = curve.GetPointCount();
    if (n < 2)
        return 0;
    double sum = 0;
    CPoint from = curve.GetPoint(0);
    const auto chord = [&sum](double x0, double y0, double x1, double y1) { sum += x0 * y1 - x1 * y0; };
    for (INT_PTR i = 1; i < n;) {
        if ((curve.GetType(i) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 2 < n) {
            const CPoint& c1 = curve.GetPoint(i);
            const CPoint& c2 = curve.GetPoint(i + 1);
            const CPoint& to = curve.GetPoint(i + 2);
            double px = from.x, py = from.y;
            for (int k = 1; k <= 8; ++k) {
                const double t = k / 8.0, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                const double x = a * from.x + b * c1.x + c * c2.x + d * to.x;
                const double y = a * from.y + b * c1.y + c * c2.y + d * to.y;
                chord(px, py, x, y);
                px = x;
                py = y;
            }
            from = to;
            i += 3;
            continue;
        }
        const CPoint& to = curve.GetPoint(i);
        chord(from.x, from.y, to.x, to.y);
        from = to;
        ++i;
    }
    const CPoint& first = curve.GetPoint(0);
    chord(from.x, from.y, first.x, first.y);
    return sum;
}

} // namespace

double CPolyCurveDo::GetShareOfBox() const
{
    const double kept = m_shareOfBox.load(std::memory_order_relaxed);
    if (kept != kNoShareKept)
        return kept;
    const double share = WorkOutShareOfBox();
    m_shareOfBox.store(share, std::memory_order_relaxed);
    return share;
}

void CPolyCurveDo::InvalidateCaches()
{
    // Every change of the curves, of their placement or of the bounds comes
    // through here (a move that keeps its bounds too).
    m_shareOfBox.store(kNoShareKept, std::memory_order_relaxed);
    CFilledDo::InvalidateCaches();
}

double CPolyCurveDo::WorkOutShareOfBox() const
{
    // Kinds made from curves may draw more than their curves.
    if (GetRuntimeClass() != RUNTIME_CLASS(CPolyCurveDo) || m_curves.GetSize() == 0)
        return -1;
    double twice = 0;
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i) {
        const Q2DCurve* pCurve = m_curves.GetAt(i);
        if (pCurve == nullptr || !pCurve->IsClosed())
            return -1;
        twice += TwiceSignedArea(*pCurve);
    }
    const CRect& box = GetBoundsRect(0);
    const double boxArea = double(box.Width()) * double(box.Height());
    if (!(boxArea > 0))
        return 1;
    const Q2DLtGeneral& t = m_geometryTransform;
    const double area = std::abs(twice / 2 * (t.GetM11() * t.GetM22() - t.GetM12() * t.GetM21()));
    return std::clamp(area / boxArea, 0.0, 1.0);
}

void CPolyCurveDo::GetOutline(Q2DOutline* pOutline, int precision) const
{
    if (pOutline == nullptr)
        return;
    auto* pPolys = new Q2DPolyPolygon;
    if (const std::unique_ptr<Q2DPolyCurve> placed = PlacedCurves())
        placed->ExpandAdaptive(*pPolys, precision);
    else
        GetEditCurves()->ExpandAdaptive(*pPolys, precision);
    pOutline->Add(pPolys, IsCurveClosed() ? TRUE : FALSE);
}

void CPolyCurveDo::PrefetchForBounds(int step) const
{
    CFilledDo::PrefetchForBounds(step);
    // The curves' pointers, the curves, then their points: the first few
    // curves (most objects have one).
    const INT_PTR count = std::min<INT_PTR>(m_curves.GetSize(), 4);
    if (count == 0)
        return;
    Q2DCurve* const* const pCurves = m_curves.GetData();
    if (step == 1) {
        __builtin_prefetch(pCurves);
        return;
    }
    for (INT_PTR i = 0; i < count; ++i) {
        const Q2DCurve* pCurve = pCurves[i];
        if (pCurve == nullptr)
            continue;
        if (step == 2)
            __builtin_prefetch(pCurve);
        else if (step == 3)
            __builtin_prefetch(pCurve->GetPoints().GetData());
    }
}

bool CPolyCurveDo::GetOutlineBBox(int precision, CRect& box) const
{
    // Kinds made from curves may have outlines of their own.
    if (GetRuntimeClass() != RUNTIME_CLASS(CPolyCurveDo))
        return false;
    // The points GetOutline's flattening writes, taken as they come: from
    // the curves kept placed, the local curves where the transform is the
    // identity, or else curves placed for the moment. The transform is
    // looked at once.
    std::unique_ptr<Q2DPolyCurve> placed;
    const Q2DPolyCurve* pCurves = m_pTransformed.get();
    if (pCurves == nullptr && m_geometryTransform.IsIdentity())
        pCurves = &m_curves;
    if (pCurves == nullptr) {
        placed = PlacedCurves();
        pCurves = placed.get();
    }
    const Q2DPolyCurve& curves = *pCurves;
    box = CRect(0, 0, 0, 0);
    bool any = false;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        curves.GetAt(i)->AddFlattenedBBox(precision, box, any);
    if (!any)
        box = CRect(0, 0, 0, 0);
    return true;
}

void CPolyCurveDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves == nullptr)
        return;
    if (std::unique_ptr<Q2DPolyCurve> placed = PlacedCurves())
        pCurves->Add(placed.release());
    else
        pCurves->AddCurves(*GetEditCurves());
}

std::unique_ptr<Q2DPolyCurve> CPolyCurveDo::PlacedCurves() const
{
    // Drawing, bounds and hit tests place the curves for the moment; only
    // curve editing keeps them placed, so a drawing of moved objects does
    // not hold every curve twice.
    if (m_pTransformed || m_geometryTransform.IsIdentity())
        return nullptr;
    std::unique_ptr<Q2DPolyCurve> placed(m_curves.Clone());
    placed->Transform(m_geometryTransform);
    return placed;
}

bool CPolyCurveDo::IsLineSegments() const
{
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i)
        if (m_curves.GetAt(i)->GetOnCurveCount() > 2)
            return false;
    return true;
}

bool CPolyCurveDo::IsHorizontalLine() const
{
    return DoRect::Height(m_curves.GetBBox()) < 2;
}

bool CPolyCurveDo::IsVerticalLine() const
{
    return DoRect::Width(m_curves.GetBBox()) < 2;
}

void CPolyCurveDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 14);
    if (ar.IsLoading())
        m_pTransformed.reset();
    CFilledDo::Serialize(ar);
    if (schema >= 13) {
        m_curves.Serialize(ar);
    } else if (ar.IsLoading()) {
        // The older curve list, in 1/1440 inch.
        m_curves.DeleteAll();
        ReadOldPolygons(ar, m_curves);
    }
    if (schema >= 14)
        m_geometryTransform.Serialize(ar);
    else if (ar.IsLoading())
        m_geometryTransform.SetToIdentity();
    if (schema >= 12)
        QCFF::SerializeAsBool(ar, m_autoConnect);
    if (ar.IsLoading())
        InvalidateCaches();
}
