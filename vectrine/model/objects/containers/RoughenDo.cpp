/*
 * Shows the first child as polycurves whose points are pushed aside by random amounts. The child
 * is converted to base curves, which keep the smooth path with extra points, and jittered clones
 * of these are the rough curves that drawing, bounds and conversion use. Update runs this chain
 * only when m_valid is 0, so code that reads the rough curves calls it first and code that changes
 * their source calls Invalidate. The random numbers are kept in a table, saved with the object and
 * read from the start on every rebuild, so the same roughness comes back each time.
 */
#include "model/objects/containers/RoughenDo.h"
#include "model/base/ResourceTexts.h"

#include "model/objects/containers/FirstChildPicture.h"
#include "model/objects/containers/ContainerLoading.h"

#include "Vectrine/ContainersRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/Do3dGroupEffects.h"
#include "model/effects/DoFX.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Q2DGeometry.h>
#include <Q2DLtScale.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <crtrand.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CRoughenDo, CContainerDo, VERSIONABLE_SCHEMA | 12)

namespace {

// A random entry times the amplitude gives the offset: 0.3 / 32767.
constexpr double kJitterFactor = 9.155552842799158e-6;
constexpr double kFlattenTolerance = 500;
constexpr double kExpandSpacing = 0.32;

// Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
LONG RoundJitter(double v)
{
    return static_cast<LONG>(std::floor(v + 0.5));
}

CRect UniteRough(const CRect& a, const CRect& b)
{
    // CalcBounds starts its unions from an empty rectangle at the origin; skipping empty sides
    // keeps the origin out of the result.
    if (b.IsRectEmpty())
        return a;
    if (a.IsRectEmpty())
        return b;
    CRect out;
    out.UnionRect(a, b);
    return out;
}

} // namespace

CRoughenDo::CRoughenDo() : CContainerDo(KindGroup)
{
    SetDistorting(true);
}

CRoughenDo::~CRoughenDo() = default;

// Limits the size of the amplitude to one and a half times the shorter side of the first child and
// keeps its sign: for a box of 400 by 200 the limit is 300, so -500 becomes -300. Without a child
// there is nothing to measure and a finite value passes unchanged.
double CRoughenDo::ClampAmplitude(double amplitude) const
{
    if (!std::isfinite(amplitude))
        return 0;
    const CBaseDo* pFirst = GetAt(0);
    if (pFirst == nullptr)
        return amplitude;
    const CRect& box = pFirst->GetBoundsRect(0);
    const double limit = 1.5 * std::min(box.Width(), box.Height());
    return std::copysign(std::min(std::fabs(amplitude), std::max(limit, 0.0)), amplitude);
}

void CRoughenDo::SetAmplitude(double amplitude)
{
    m_amplitude = ClampAmplitude(amplitude);
    Invalidate();
}

void CRoughenDo::Invalidate()
{
    m_valid = 0;
    InvalidateCaches();
}

// Drops the rough curves' validity along with the container's rendering, so the next drawing makes
// them again.
void CRoughenDo::InvalidateRendering()
{
    m_valid = 0;
    CContainerDo::InvalidateRendering();
}

void CRoughenDo::SetEffects(const CDoFX* pEffects)
{
    CContainerDo::SetEffects(pEffects);
    Invalidate();
}

// Replaces the curves by straight pieces with closely set points, because the jitter can only move
// points that exist: a long line with two points would merely shift its ends.
void CRoughenDo::Densify(CPolyCurveDo& curve) const
{
    Q2DPolyCurve* pCurves = curve.BeginCurveEdit();
    if (pCurves == nullptr) {
        // The edit is ended on this path too, so that each BeginCurveEdit has its partner.
        curve.EndCurveEdit();
        return;
    }
    // One flag covers the whole object, so a single open curve among closed ones makes them all go
    // back as open. An empty set counts as open.
    bool closed = !pCurves->IsEmpty();
    for (INT_PTR i = 0; i < pCurves->GetSize(); ++i)
        closed = closed && pCurves->GetAt(i)->IsClosed();
    Q2DPolyPolygon flat, dense;
    pCurves->ExpandAdaptive(flat, kFlattenTolerance);
    Q2DGeometry::ExpandLines(flat, dense, kExpandSpacing);
    pCurves->DeleteAll();
    pCurves->AddCurves(dense, closed ? TRUE : FALSE);
    curve.EndCurveEdit();
}

// Only appends, so entries already drawn keep their values and their effect on the shape. The
// point count is enough for a full pass, as JitterRing takes one entry fewer than a curve has
// points.
void CRoughenDo::ExtendRandomTable()
{
    INT_PTR total = 0;
    for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves) {
        const Q2DPolyCurve* pCurves = base->GetEditCurves();
        for (INT_PTR i = 0; pCurves != nullptr && i < pCurves->GetSize(); ++i)
            total += pCurves->GetAt(i)->GetPointCount();
    }
    for (INT_PTR i = m_randomTable.GetSize(); i < total; ++i)
        m_randomTable.Add(rand() - 16383);
}

// Moves p0 at right angles to the step toward p1, by the next table entry times the amplitude. On
// a level step the angle is 0 and only y changes; on an upright one the angle is near 90 degrees
// and almost all of the shift goes into x. An entry of 10000 with amplitude 1000 shifts by about
// 92 units. When the table runs out the point stays where it is.
CPoint CRoughenDo::Jitter(const CPoint& p0, const CPoint& p1)
{
    double a = 0;
    if (m_cursor < m_randomTable.GetSize())
        a = m_randomTable[m_cursor++] * m_amplitude * kJitterFactor;
    const double dx = double(p0.x) - p1.x, dy = double(p0.y) - p1.y;
    // A nearly vertical step divides by one unit instead of by nothing.
    const double d = std::fabs(dx) < 2 ? (dx < 0 ? -1 : 1) : dx;
    const double angle = std::atan(dy / d);
    return CPoint(p0.x + RoundJitter(a * std::sin(angle)), p0.y - RoundJitter(a * std::cos(angle)));
}

void CRoughenDo::JitterRing(CPoint* points, INT_PTR count, bool closed)
{
    // Going forward matters: each point is moved by the direction to its next neighbour, which is
    // still in its original place.
    for (INT_PTR i = 0; i + 1 < count; ++i)
        points[i] = Jitter(points[i], points[i + 1]);
    // A closed ring repeats its first point at the end. Copying the moved one keeps it joined, so
    // a square of five points uses four entries. The last point of an open curve does not move.
    if (closed && count > 1)
        points[count - 1] = points[0];
}

// The group must refer to the present rough curves, so after they are replaced the old members are
// dropped and the new ones added. Without 3-D effects there is nothing to do.
void CRoughenDo::Rebuild3dGroup()
{
    auto* p3d = static_cast<CDo3dGroupEffects*>(Get3dEffects());
    if (!p3d->IsPresent())
        return;
    p3d->RemoveGroupEffects();
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves) {
        rough->Set3dEffectsEnabled(true);
        p3d->AddMember(rough);
    }
}

void CRoughenDo::Roughen()
{
    // Starting again at the first entry is what makes a rebuild repeat the same roughness.
    m_cursor = 0;
    m_roughCurves.clear();
    for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves) {
        // A clone is jittered so that the base curve stays smooth; working on the base itself
        // would add roughness upon roughness with every rebuild.
        Kernel::CPtr<CPolyCurveDo> rough = static_cast<CPolyCurveDo*>(base->Clone());
        const CRect before = rough->GetBoundsRect(0);
        if (Q2DPolyCurve* pCurves = rough->BeginCurveEdit()) {
            for (INT_PTR c = 0; c < pCurves->GetSize(); ++c) {
                Q2DCurve* pCurve = pCurves->GetAt(c);
                Q2DArrayPoint& points = pCurve->GetPoints();
                JitterRing(points.GetData(), points.GetSize(), pCurve->IsClosed() != FALSE);
            }
        }
        rough->EndCurveEdit();
        rough->Copy3dEffectsFrom(base);
        rough->InvalidateCaches();
        // Effects are fitted from the smooth box to the rough one, which is why the caches are
        // dropped just before.
        rough->TransformEffects(Q2DLtGeneral(rough->GetBoundsRect(0), before));
        m_roughCurves.push_back(rough);
    }
    // Comes last, when the list of rough curves is complete.
    Rebuild3dGroup();
}

void CRoughenDo::Update()
{
    if (m_valid)
        return;
    m_valid = 1;  // set first: measuring the pieces below must not come back here
    CBaseDoVector converted;
    if (const CBaseDo* pFirst = GetAt(0))
        pFirst->ConvertToCurves(converted);
    // An equal number of pieces is taken to mean the same geometry: the base curves, perhaps
    // loaded from a file, keep their points and only take over the attributes. Relayout empties
    // the list when the geometry must be converted afresh.
    if (!m_baseCurves.empty() && m_baseCurves.size() == converted.size()) {
        for (size_t i = 0; i < converted.size(); ++i)
            m_baseCurves[i]->CopyAttributes(dynamic_cast<const CFilledDo*>(converted[i].Get()));
    } else {
        m_baseCurves.clear();
        for (const CBaseDoPtr& object : converted) {
            if (!object)
                continue;
            Kernel::CPtr<CPolyCurveDo> curve = dynamic_cast<CPolyCurveDo*>(object.Get());
            if (!curve)
                curve = new CPolyCurveDo(*object, true);
            Densify(*curve);
            m_baseCurves.push_back(curve);
        }
        ExtendRandomTable();
    }
    Roughen();
}

// Jitters a temporary outline of the base curves with the pending amplitude, leaving the rough
// curves untouched.
void CRoughenDo::GetFeedbackOutline(Q2DOutline* pOutline, int precision)
{
    if (pOutline == nullptr || GetCount() == 0)
        return;
    Update();
    const double amplitude = m_amplitude;
    // Jitter reads m_amplitude, so the pending value is lent to it and taken back below. Update
    // has to run before this, or it could build the rough curves with the pending value.
    m_amplitude = m_pendingAmplitude;
    Q2DOutline collected;
    for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves)
        base->GetOutline(&collected, precision);
    m_cursor = 0;
    for (INT_PTR i = 0; i < collected.GetSize(); ++i) {
        Q2DPolyPolygon& polygons = *collected.GetAt(i);
        const bool closed = collected.IsClosed(i) != FALSE;
        for (INT_PTR r = 0; r < polygons.GetPolygonCount(); ++r)
            JitterRing(polygons.GetPoints().GetData() + polygons.GetPolygonStart(r), polygons.GetPolygonSize(r), closed);
    }
    m_amplitude = amplitude;
    pOutline->Append(collected);
}

void CRoughenDo::OnChildrenChanged()
{
    CContainerDo::OnChildrenChanged();
    CBaseDo* pFirst = GetAt(0);
    if (pFirst == nullptr)
        return;
    TakeFirstChildPictureFill(*this);
    // Taken over before the child's effects are cleared below. A child without layer effects
    // leaves the container's own in place. The base class is called directly, since Invalidate
    // follows at the end.
    if (pFirst->HasLayerEffects())
        CContainerDo::SetEffects(pFirst->GetEffectsHolder());
    // The effects belong to the rough shape now, not to the child beneath it.
    const CDoFX none(pFirst);
    pFirst->SetEffects(&none);
    if (pFirst->Has3dEffects() && pFirst->Get3dEffects() != nullptr) {
        Get3dEffects()->CopyFrom(*pFirst->Get3dEffects());
        Get3dEffects()->SetPresent(true);
    }
    Invalidate();
}

// Gives the 3-D effects that OnChildrenChanged took over back to the leaving child, if it is a
// filled object.
void CRoughenDo::OnRemoved(CBaseDo* pChild)
{
    if (pChild != nullptr && Get3dEffects()->IsPresent())
        if (auto* pFilled = dynamic_cast<CFilledDo*>(pChild))
            pFilled->Copy3dEffectsFrom(this);
}

void CRoughenDo::Relayout()
{
    Invalidate();
    // With no base curves left, the next Update converts the child again. The random table stays,
    // so the new points start with the old entries.
    m_baseCurves.clear();
    CContainerDo::Relayout();
}

CString CRoughenDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_ROUGHENED_OBJECT);
    return name.Get();
}

void CRoughenDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    curves.AddRect(GetBoundsRect(0));
}

// Building on demand changes the object, hence the cast. The caller gets clones and can edit them
// without touching the rough curves kept here.
void CRoughenDo::ConvertToCurves(CBaseDoVector& curves) const
{
    if (GetCount() == 0)
        return;
    const_cast<CRoughenDo*>(this)->Update();
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves)
        curves.emplace_back(rough->Clone());
}

// Switches the existing rough curves instead of making them again. A real change empties the
// group, and only a switch from off to on fills it, so repeating the present state adds no member
// twice.
void CRoughenDo::Set3dEffectsEnabled(bool on)
{
    CDo3dBaseEffects* p3d = Get3dEffects();
    const bool was = p3d->IsPresent();
    p3d->SetPresent(on);
    const bool changed = was != p3d->IsPresent();
    if (changed)
        static_cast<CDo3dGroupEffects*>(p3d)->RemoveGroupEffects();
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves) {
        rough->Set3dEffectsEnabled(on);
        if (on && !was)
            static_cast<CDo3dGroupEffects*>(p3d)->AddMember(rough);
    }
    InvalidateCaches();
}

void CRoughenDo::Toggle3dEffects(CRect* pInvalid, bool from)
{
    CBaseDo::Toggle3dEffects(pInvalid, from);
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves)
        rough->Toggle3dEffects(pInvalid, from);
}

// The base and rough curves are kept outside the list of children, so they have to be told of the
// root separately.
void CRoughenDo::SetDocumentRoot(Story::CRoot* pRoot)
{
    CContainerDo::SetDocumentRoot(pRoot);
    for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves)
        base->SetDocumentRoot(pRoot);
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves)
        rough->SetDocumentRoot(pRoot);
}

CBaseDo* CRoughenDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CContainerDo::CopyFrom(other);
    auto* pOther = const_cast<CRoughenDo*>(dynamic_cast<const CRoughenDo*>(&other));
    if (pOther == nullptr)
        return this;
    m_amplitude = pOther->m_amplitude;
    m_pendingAmplitude = pOther->m_pendingAmplitude;
    m_randomTable.Copy(pOther->m_randomTable);
    // The source is brought up to date first, so that its rough curves can be cloned together with
    // the m_valid flag that describes them.
    if (pOther->GetCount() > 0)
        pOther->Update();
    m_baseCurves.clear();
    m_roughCurves.clear();
    for (const Kernel::CPtr<CPolyCurveDo>& base : pOther->m_baseCurves)
        m_baseCurves.emplace_back(static_cast<CPolyCurveDo*>(base->Clone()));
    for (const Kernel::CPtr<CPolyCurveDo>& rough : pOther->m_roughCurves)
        m_roughCurves.emplace_back(static_cast<CPolyCurveDo*>(rough->Clone()));
    m_valid = pOther->m_valid;
    // The clones are new objects, so this object's group has to be filled with them and not with
    // the source's pieces.
    Rebuild3dGroup();
    InvalidateCaches();
    return this;
}

void CRoughenDo::Transform(const Q2DLtGeneral& t)
{
    CContainerDo::Transform(t);
    const Q2DLtScale scale = t.GetScale();
    // Grows with the geometric mean of the two scales: 2 across and 8 down gives 4, so an
    // amplitude of 100 becomes 400.
    m_amplitude *= std::sqrt(std::fabs(scale.GetScaleX() * scale.GetScaleY()));
    // Needed because Update reuses the base curves while their number is unchanged; left alone,
    // they would stay at the old place.
    for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves)
        base->Transform(t);
    // The rough curves are made again from the moved base curves, so what
    // shows is what a reopened file shows.
    Invalidate();
}

void CRoughenDo::RenderEffects(QuarnGDI::CRenderContextStack* pStack)
{
    CBaseDo::RenderEffects(pStack);
    Update();
}

void CRoughenDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || GetCount() == 0)
        return;
    Update();
    // The child itself is not drawn; the rough curves stand in for it, each with its own effects.
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves)
        rough->RenderEffects(pStack);
}

bool CRoughenDo::HitTest(const CPoint& point, int tolerance) const
{
    return CBaseDo::HitTest(point, tolerance);
}

// Kind 0 joins the bare boxes of the pieces, kind 1 their boxes of kind 2. Kind 2 adds the
// container's effects, measured from the 3-D box if there is one and otherwise from kind 0.
void CRoughenDo::CalcBounds()
{
    if (GetCount() == 0) {
        CContainerDo::CalcBounds();
        return;
    }
    Update();
    CRect kind0(0, 0, 0, 0), kind1(0, 0, 0, 0);
    for (const Kernel::CPtr<CPolyCurveDo>& rough : m_roughCurves) {
        kind0 = UniteRough(kind0, rough->GetBoundsRect(0));
        kind1 = UniteRough(kind1, rough->GetBoundsRect(2));
    }
    SetCachedBounds(0, kind0);
    SetCachedBounds(1, kind1);
    CRect box3d;
    CRect effects;
    if (Get3dEffects()->GetBoundingBox(true, box3d))
        effects = HasLayerEffects() ? GetEffectsHolder()->GetOutputRect(box3d) : box3d;
    else
        effects = GetEffectsHolder()->GetOutputRect(kind0);
    SetCachedBounds(2, UniteRough(effects, kind1));
}

// The table and the base curves are stored, the rough curves are not: they follow from the other
// two and the amplitude, and are rebuilt after loading.
void CRoughenDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 12);
    CContainerDo::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_randomTable.GetSize()));
        for (INT_PTR i = 0; i < m_randomTable.GetSize(); ++i)
            ar << m_randomTable[i];
        ar << static_cast<DWORD>(m_baseCurves.size());
        for (const Kernel::CPtr<CPolyCurveDo>& base : m_baseCurves)
            ar.WriteObject(base.Get());
    } else {
        // The table is checked against the bytes left before it is sized.
        const DWORD_PTR entries = ar.ReadCount();
        // With 400 bytes left at most 100 entries can follow, so a larger count is refused before
        // memory is taken for it.
        if (entries > ar.GetAvailableBound() / sizeof(int))
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        m_randomTable.SetSize(static_cast<INT_PTR>(entries));
        for (INT_PTR i = 0; i < m_randomTable.GetSize(); ++i)
            ar >> m_randomTable[i];
        DWORD count = 0;
        ar >> count;
        if (count > ar.GetAvailableBound() / 2)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        // Collected apart and swapped in at the end, so an exception midway leaves the present
        // base curves as they were.
        CurveVector bases;
        for (DWORD i = 0; i < count; ++i) {
            CBaseDo* pObject = nullptr;
            ar >> pObject;
            CBaseDoPtr held = pObject;
            auto* pCurve = dynamic_cast<CPolyCurveDo*>(pObject);
            if (pCurve == nullptr)
                AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
            CheckLoadedPart(ar, pCurve, this);
            // A curve held elsewhere too would be moved twice.
            if (pCurve->GetRefCount() > 1)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            // Has to come after the count check, because the list becomes a second owner while
            // held still has the object.
            bases.emplace_back(pCurve);
        }
        m_baseCurves.swap(bases);
    }
    if (schema >= 12) {
        QCFF::Serialize(ar, m_amplitude);
    } else if (ar.IsLoading()) {
        int amplitude = 0;
        ar >> amplitude;
        // Schema 10 holds whole twips, which are converted; schema 11 holds a whole number already
        // in document units.
        m_amplitude = schema == 10 ? TwipsToDocUnits(amplitude) : amplitude;
    }
    if (ar.IsLoading()) {
        if (!std::isfinite(m_amplitude))
            m_amplitude = 0;
        m_roughCurves.clear();
        Invalidate();
    }
}
