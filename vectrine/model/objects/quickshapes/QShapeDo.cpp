/*
 * Computes a shape's outline on demand from a geometry object, a design rectangle and a transform,
 * and keeps the three in step through resizing, transforming, change of kind, handle edits and
 * archiving. SetBounds, Transform and SetKind go through SetDesignRect, which replaces the
 * rectangle and the transform together; loading sets both directly from the record. BuildOutline
 * then turns that state into curves for GetLocalBox and GetCurves. Without a geometry there is no
 * outline, and the handle queries answer zero.
 */
#include "model/objects/quickshapes/QShapeDo.h"

#include "model/objects/quickshapes/QuickShapeInfo.h"
#include "model/units/Measure.h"
#include "model/tables/legacy/ReadOldTransform.h"
#include "model/tables/legacy/TwipsToDocUnits.h"
#include "model/base/VersionString.h"

#include <Common/FF.h>
#include <Q2DLtScale.h>
#include <Q2DMath.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// This number is MFC's own class schema; the record schema that Serialize branches on is a
// separate number inside the object's data.
IMPLEMENT_SERIAL(CQShapeDo, CFilledDo, VERSIONABLE_SCHEMA | 10)

namespace {

// Serialize branches on this number, so a change of the record layout needs a higher value here
// and a branch for the older records.
constexpr int kQuickShapeSchema = 17;
constexpr int kQuickShapeOldestSchema = 2;

// Design rectangles are built only while every coordinate stays this close
// to the origin: the kinds add widths and fractions of them to the edges,
// and a rectangle from a damaged record must not carry that past the int
// range.
constexpr long long kDesignBuildLimit = 1LL << 29;

bool IsBuildableDesign(const CRect& r)
{
    // With edges at the limit the width is 2^30; adding that to an edge of 2^29 gives about 1.6
    // billion, still inside int.
    return std::llabs(r.left) <= kDesignBuildLimit && std::llabs(r.right) <= kDesignBuildLimit &&
           std::llabs(r.top) <= kDesignBuildLimit && std::llabs(r.bottom) <= kDesignBuildLimit;
}

int SaturateToInt(long long v)
{
    // Callers subtract or add in 64 bits first: edges of -2000000000 and 2000000000 differ by
    // 4000000000, which is held to 2147483647 instead of wrapping.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The smallest size a transformed side may take: a magnitude below the
// minimum becomes the (positive) minimum.
int ScaledDesignSide(double v)
{
    // 200 and -200 both give 600, while -800 stays -800, so a larger mirrored side leaves the
    // design rectangle inverted for BuildOutline to handle.
    return std::fabs(v) < CQShapeDo::MinDesignSide ? CQShapeDo::MinDesignSide : Q2DRound(v);
}

} // namespace

CQShapeDo::CQShapeDo() = default;

CQShapeDo::~CQShapeDo() = default;

CString CQShapeDo::GetTypeName() const
{
    // The kind's own name, looked up when asked rather than kept by every shape.
    if (!m_pGeometry)
        return CString();
    CString name = m_pGeometry->GetNameText();
    if (name.IsEmpty())
        name = LoadVersionString(m_pGeometry->GetNameId());
    return name;
}

CRect CQShapeDo::GetLocalBox(bool withLine) const
{
    Q2DPolyPolyCurve curves;
    // The identity transform keeps the box in design coordinates; GetTransform carries it into the
    // document.
    BuildOutline(curves, Q2DLtGeneral());
    const QuarnGDI::CLineStyle* pLine = GetLineStyle();
    if (!withLine || pLine == nullptr || pLine->IsNone())
        return curves.GetBBox(nullptr, -1);
    CRect box(0, 0, 0, 0);
    bool first = true;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const CRect member = pLine->GetBBox(*curves.GetAt(i));
        // The first box is taken as it is, so the starting (0, 0, 0, 0) serves only as the answer
        // for an outline without curves.
        if (first)
            box = member;
        else
            box.UnionRect(box, member);
        first = false;
    }
    return box;
}

CBaseDo* CQShapeDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    // Another type of object passes on just its CFilledDo part, and this shape keeps its own kind
    // and geometry.
    if (const CQShapeDo* pOther = dynamic_cast<const CQShapeDo*>(&other)) {
        m_shapeTransform = pOther->m_shapeTransform;
        m_kind = pOther->m_kind;
        // The geometry is cloned because each shape owns its own; a handle moved in one must not
        // move in the other.
        m_pGeometry.reset(pOther->m_pGeometry ? CloneGeometry(*pOther->m_pGeometry) : nullptr);
    }
    InvalidateCaches();
    return this;
}

void CQShapeDo::SetBounds(const CRect& rect)
{
    // The identity as extra drops an earlier rotation or shear, so the shape fills the rectangle
    // upright.
    SetDesignRect(rect, Q2DLtGeneral());
    InvalidateAll();
}

void CQShapeDo::Transform(const Q2DLtGeneral& t)
{
    CFilledDo::Transform(t);
    m_shapeTransform += t;
    if (!m_pGeometry)
        return;
    // The scale moves into the design rectangle: the geometry is rebuilt at
    // the shape's real size, and the transform keeps the rest.
    const CRect old = m_pGeometry->GetDesignRect();
    // A plain scale contributes its own factors; with rotation or shear in t, the factors come
    // from the whole accumulated transform.
    const Q2DLtScale s = t.IsRotateOrShear() ? m_shapeTransform.GetScale() : t.GetScale();
    const int dx = ScaledDesignSide(s.GetScaleX() * (static_cast<double>(old.right) - old.left));
    const int dy = ScaledDesignSide(s.GetScaleY() * (static_cast<double>(old.bottom) - old.top));
    const CRect scaled(old.left, old.top, SaturateToInt(static_cast<long long>(old.left) + dx),
                       SaturateToInt(static_cast<long long>(old.top) + dy));
    // Maps the resized rectangle back onto the old one before the accumulated transform runs, so
    // the scale is not applied twice. Width 1000 scaled by 2 gives a design width of 2000, which
    // this halves to 1000 and m_shapeTransform doubles to 2000.
    Q2DLtGeneral extra(old, scaled);
    extra += m_shapeTransform;
    SetDesignRect(scaled, extra);
}

bool CQShapeDo::IsCurveClosed() const
{
    return m_pGeometry && m_pGeometry->IsClosed();
}

void CQShapeDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves != nullptr)
        BuildOutline(*pCurves, m_shapeTransform);
}

bool CQShapeDo::ShowsFill() const
{
    return m_pGeometry && m_pGeometry->IsFillShown() && IsCurveClosed();
}

CQuickShapeInfo* CQShapeDo::CreateShapeInfo(int kind)
{
    m_kind = kind;
    // The scope operator picks the free function; without it the method would call itself. The old
    // geometry is destroyed here, so pointers from GetGeometry end with it.
    m_pGeometry.reset(::CreateShapeInfo(kind));
    return m_pGeometry.get();
}

void CQShapeDo::SetKind(int kind)
{
    if (kind < 0 || kind > 36)
        kind = 0;
    const CRect remembered = m_pGeometry ? m_pGeometry->GetDesignRect() : CRect(0, 0, 0, 0);
    CreateShapeInfo(kind);
    if (!m_pGeometry)
        return;
    // A remembered rectangle of zero width counts as none, and the new geometry keeps the one it
    // was created with.
    if (remembered.left != remembered.right) {
        // A copy is needed: SetDesignRect takes extra by reference and overwrites m_shapeTransform
        // before appending it.
        const Q2DLtGeneral place = m_shapeTransform;
        SetDesignRect(remembered, place);
    }
    ResetHandles(-1);
}

int CQShapeDo::GetHandleCount() const
{
    return m_pGeometry ? m_pGeometry->GetHandleCount() : 0;
}

int CQShapeDo::GetHandleTrack(int n) const
{
    return m_pGeometry ? m_pGeometry->GetHandle(n).track : 0;
}

int CQShapeDo::GetHandleMax(int n) const
{
    return m_pGeometry ? m_pGeometry->GetHandle(n).maximum : 0;
}

int CQShapeDo::GetHandleValue(int n) const
{
    return m_pGeometry ? m_pGeometry->GetHandle(n).value : 0;
}

CRect CQShapeDo::GetDesignRect() const
{
    return m_pGeometry ? m_pGeometry->GetDesignRect() : CRect(0, 0, 0, 0);
}

CPoint CQShapeDo::GetHandlePoint(int n, const CRect& track) const
{
    if (!m_pGeometry)
        return track.TopLeft();
    // A maximum a document left at 0 or less places the handle by the
    // kind's own.
    const int value = GetHandleValue(n), maximum = m_pGeometry->M(n);
    return CPoint(track.left + MulDiv(track.right - track.left, value, maximum),
                  track.top + MulDiv(track.bottom - track.top, value, maximum));
}

void CQShapeDo::SetHandleFromPoint(int n, const CRect& track, CPoint p)
{
    const int maximum = GetHandleMax(n);
    // The longer axis of the track decides. On a level track from x 100 to 300 with maximum 100, x
    // 150 gives 25. A track of no length makes MulDiv return -1, which SetHandleValue holds to 0.
    const int value = std::abs(track.left - track.right) > std::abs(track.top - track.bottom)
                          ? MulDiv(p.x - track.left, maximum, track.right - track.left)
                          : MulDiv(p.y - track.top, maximum, track.bottom - track.top);
    SetHandleValue(n, value);
}

void CQShapeDo::SetHandleValue(int n, int value)
{
    if (!m_pGeometry)
        return;
    // The inner max keeps the upper bound from falling below 0, since std::clamp requires ordered
    // bounds.
    m_pGeometry->SetHandleValue(n, std::clamp(value, 0, std::max(GetHandleMax(n), 0)));
    InvalidateCaches();
}

void CQShapeDo::ResetHandles(int n)
{
    if (!m_pGeometry)
        return;
    m_pGeometry->Reset(n);
    InvalidateCaches();
}

void CQShapeDo::GetHandleLabel(CString& out, int n) const
{
    out.Empty();
    if (m_pGeometry)
        m_pGeometry->GetLabel(out, n);
}

// Appends to out and leaves it untouched when there is no geometry or the rectangle is too far
// out. Though const, it changes the geometry's design rectangle during the build and must put the
// saved one back.
void CQShapeDo::BuildOutline(Q2DPolyPolyCurve& out, const Q2DLtGeneral& transform) const
{
    if (!m_pGeometry)
        return;
    const CRect saved = m_pGeometry->GetDesignRect();
    CRect normal = saved;
    normal.NormalizeRect();
    if (!IsBuildableDesign(normal))
        return;
    // An inverted design rectangle is built upright and mirrored back.
    Q2DLtGeneral place(saved, normal);
    place += transform;
    Q2DPolyPolyCurve built;
    m_pGeometry->SetDesignRect(normal);
    m_pGeometry->BuildCurves(built);
    m_pGeometry->SetDesignRect(saved);
    built.Transform(place);
    out.AppendPilfer(built);
}

void CQShapeDo::SetDesignRect(const CRect& rect, const Q2DLtGeneral& extra)
{
    if (!m_pGeometry)
        return;
    const int width = SaturateToInt(static_cast<long long>(rect.right) - rect.left);
    const int height = SaturateToInt(static_cast<long long>(rect.bottom) - rect.top);
    // The geometry is told the real signed size, before the small-shape box can replace the
    // rectangle.
    m_pGeometry->SetSize(width, height);
    CRect design = rect;
    if (std::abs(static_cast<long long>(width)) < MinDesignSide || std::abs(static_cast<long long>(height)) < MinDesignSide) {
        // Small shapes are built in a large box and scaled down, which keeps
        // the integer geometry exact; the box keeps the aspect ratio.
        design.SetRect(0, 0, SmallDesignBox, SmallDesignBox);
        // A 300 by 100 shape gets a 30000 by 10000 box, scaled down by 100. With a zero side there
        // is no ratio to keep, and the box stays square.
        if (width != 0 && height != 0) {
            if (std::abs(static_cast<long long>(width)) >= std::abs(static_cast<long long>(height)))
                design.bottom = MulDiv(SmallDesignBox, height, width);
            else
                design.right = MulDiv(SmallDesignBox, width, height);
        }
    }
    m_pGeometry->SetDesignRect(design);
    // Maps the design rectangle onto the requested one; extra must follow, since it is expressed
    // in the coordinates of rect.
    m_shapeTransform = Q2DLtGeneral(rect, design);
    m_shapeTransform += extra;
    InvalidateCaches();
}

void CQShapeDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kQuickShapeOldestSchema, kQuickShapeSchema);
    CFilledDo::Serialize(ar);
    if (ar.IsStoring()) {
        // A record always names a kind and carries its handles, which the
        // reader counts by the kind.
        if (!m_pGeometry)
            SetKind(0);
        QCFF::SerializeAsWord(ar, m_kind);
        CRect design = GetDesignRect();
        QCFF::Serialize(ar, static_cast<RECT&>(design));
        int width = m_pGeometry ? m_pGeometry->GetWidth() : 0;
        int height = m_pGeometry ? m_pGeometry->GetHeight() : 0;
        QCFF::SerializeAsDWord(ar, width);
        QCFF::SerializeAsDWord(ar, height);
        for (int i = 0; i < GetHandleCount(); ++i) {
            CQuickShapeInfo::Handle handle = m_pGeometry->GetHandle(i);
            QCFF::SerializeAsDWord(ar, handle.value);
            QCFF::SerializeAsDWord(ar, handle.maximum);
        }
        QCFF::Serialize(ar, static_cast<CObject&>(m_shapeTransform));
        return;
    }

    int kind = 0;
    QCFF::SerializeAsWord(ar, kind);
    if (schema < kQuickShapeSchema)
        kind = MapOldKind(kind);
    // The kind must be set before the handles are read, because the new geometry determines how
    // many the loop takes from the archive.
    SetKind(kind);
    CRect design;
    QCFF::Serialize(ar, static_cast<RECT&>(design));
    int width = 0, height = 0;
    QCFF::SerializeAsDWord(ar, width);
    QCFF::SerializeAsDWord(ar, height);
    if (schema < 14) {
        // Older records measured in 1/1440 inch.
        design = TwipsToDocUnits(design);
        width = TwipsToDocUnits(width);
        height = TwipsToDocUnits(height);
    }
    // Set directly rather than through SetDesignRect, which would replace the transform; the
    // record brings its own to match this rectangle.
    m_pGeometry->SetDesignRect(design);
    m_pGeometry->SetSize(width, height);
    // Values and maxima stay as read; building holds them to sound ranges.
    for (int i = 0; i < m_pGeometry->GetHandleCount(); ++i) {
        // Starting from the kind's handle keeps its track, which the record does not hold.
        CQuickShapeInfo::Handle handle = m_pGeometry->GetHandle(i);
        QCFF::SerializeAsDWord(ar, handle.value);
        QCFF::SerializeAsDWord(ar, handle.maximum);
        m_pGeometry->SetHandle(i, handle);
        // These records hold two points after each handle; they are read and discarded so that the
        // next field starts at the right place.
        if (schema < 12) {
            POINT dropped[2];
            QCFF::Serialize(ar, dropped[0]);
            QCFF::Serialize(ar, dropped[1]);
        }
    }
    if (schema >= 14)
        QCFF::Serialize(ar, static_cast<CObject&>(m_shapeTransform));
    else
        ReadOldTransform(ar, &m_shapeTransform, 1);
    // Schemas 13 to 15 end with a flag that is read past, so that whatever follows in the archive
    // stays aligned.
    if (schema >= 13 && schema <= 15) {
        bool dropped = false;
        QCFF::Serialize(ar, dropped);
    }
    InvalidateCaches();
}
