/*
 * Turns flat children into a perspective view through one shared projection: SetUpProjection makes
 * a matrix, a centre and a focal distance from the angles and the perspective, and Project then
 * maps single points with them. Bounds, curve conversion and drawing set the projection up from
 * the stored values before they use Project, because the drag outline leaves its own values in the
 * same mutable fields. Drawing needs more than points, so RenderChild finds the planar mapping
 * from a child's flat box to its projected quad and warps a raster through it. SetAngles,
 * SetPerspective and RestoreState drop the caches, since the bounds depend on what they change.
 */
#include "model/objects/containers/Rotate3dDo.h"
#include "model/base/ResourceTexts.h"

#include "model/objects/CurveEditInterface.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/FirstChildPicture.h"

#include "Vectrine/ContainersRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/DoFX.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>
#include <Q2DOutline.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DShapeMan.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <Raster/Deformer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

IMPLEMENT_SERIAL(CRotate3dDo, CContainerDo, VERSIONABLE_SCHEMA | 11)

namespace {

// Radians in one degree: angles are multiplied by it on the way into the matrix and divided by it
// on the way out.
constexpr double kDegrees = 0.017453292519943295;
// The largest raster a child is drawn into before it is warped.
constexpr int kMaxRasterSide = 8192;

struct CRemembered
{
    CRotationVector angles;
    double perspective { 0.5 };
};

// One record for the whole process, made on the first call. RememberAsDefault writes it and preset
// 1 reads it, so a change reaches later uses of that preset in other objects too.
CRemembered& Remembered()
{
    static CRemembered remembered;
    return remembered;
}

// Entry 1 only holds the place: GetPresetAngles answers index 1 from the remembered values. The
// angles are already in the form SetAngles stores, so applying a preset does not alter them.
const CRotationVector kPresets[CRotate3dDo::PresetCount] = {
    { 0, 0, 0 },    { 0, 0, 0 },    { 0, 60, 0 },   { 0, 300, 0 },  { 60, 0, 0 },
    { 300, 0, 0 },  { 300, 315, 0 }, { 300, 45, 0 }, { 60, 45, 0 }, { 60, 315, 0 },
};

// Takes off or adds a single turn: 400 becomes 40 and -30 becomes 330, while 360 stays as it is.
// The caller must pass an angle within one turn of the range, as 730 would only come down to 370.
double NormaliseViewAngle(double a)
{
    if (a > 360)
        a -= 360;
    else if (a < 0)
        a += 360;
    return a;
}

double NormaliseTilt(double a)
{
    a = NormaliseViewAngle(a);
    // An edge-on view shows nothing.
    return a == 90 || a == 270 ? a + 1 : a;
}

// An angle read from a file: anything not finite is 0, anything else is
// brought into one turn.
double SaneAngle(double a)
{
    if (!std::isfinite(a))
        return 0;
    // fmod keeps the sign of its first argument, so -450 becomes -90 here and 270 in the next
    // line.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

double SanePerspective(double p)
{
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.5;
}

// Truncated toward zero and kept well inside 32 bits: a point near the focal
// distance projects very far away.
LONG Coordinate(double v)
{
    constexpr double limit = 1 << 30;
    // Written as a negated comparison so that a NaN also ends here, since every comparison with it
    // is false, and never reaches the cast, where it would be undefined.
    if (!(v > -limit))
        return -(1 << 30);
    if (!(v < limit))
        return 1 << 30;
    return static_cast<LONG>(std::trunc(v));
}

CRect UniteProjected(const CRect& a, const CRect& b)
{
    // With nothing to add, the first box comes back with its position even when it is flat.
    // UnionRect would give all zeros for two empty boxes.
    if (b.IsRectEmpty())
        return a;
    if (a.IsRectEmpty())
        return b;
    CRect out;
    out.UnionRect(a, b);
    return out;
}

} // namespace

CRotate3dDo::CRotate3dDo() : CContainerDo(KindRotate3d) {}

CRotate3dDo::~CRotate3dDo() = default;

void CRotate3dDo::SetAngles(double x, double y, double z)
{
    m_angles = { NormaliseTilt(x), NormaliseTilt(y), NormaliseViewAngle(z) };
    InvalidateCaches();
}

// Stores the value as given. SetUpProjection brings it into 0..1 each time it is used, and loading
// does so once.
void CRotate3dDo::SetPerspective(double perspective)
{
    m_perspective = perspective;
    InvalidateCaches();
}

// Changes only the values in use, not the stored angles, so caches stay valid. Any bounds
// calculation, drawing or curve conversion puts the stored angles back into these fields, so set
// the pending values right before asking for the feedback outline.
void CRotate3dDo::SetPendingAngles(double x, double y, double z)
{
    m_anglesInUse = { NormaliseTilt(x), NormaliseTilt(y), NormaliseViewAngle(z) };
}

CRotationVector CRotate3dDo::GetPresetAngles(int index)
{
    index = std::clamp(index, 0, PresetCount - 1);
    return index == 1 ? Remembered().angles : kPresets[index];
}

void CRotate3dDo::ApplyPreset(int index)
{
    index = std::clamp(index, 0, PresetCount - 1);
    SetAngles(GetPresetAngles(index));
    SetPerspective(index == 1 ? Remembered().perspective : 0.5);
    m_preset = index;
}

void CRotate3dDo::RestoreState(int preset, const CRotationVector& angles, double perspective)
{
    m_preset = std::clamp(preset, 0, PresetCount - 1);
    // Taken over without normalising, unlike SetAngles, so that an earlier state comes back with
    // the same numbers.
    m_angles = angles;
    m_perspective = perspective;
    InvalidateCaches();
}

void CRotate3dDo::RememberAsDefault()
{
    Remembered().angles = m_angles;
    Remembered().perspective = m_perspective;
    m_preset = 1;
}

// The children turn about the centre of their bounds, and the eye distance is measured in radii of
// that box so that the effect does not depend on size. The method is const, yet it replaces the
// projection that Project reads.
void CRotate3dDo::SetUpProjection(const CRotationVector& angles, double perspective) const
{
    const CRect b = GetChildrenBounds(1);
    m_cx = (b.left + b.right) / 2.0;
    m_cy = (b.top + b.bottom) / 2.0;
    const double halfHeight = (b.bottom - b.top) / 2, halfWidth = (b.right - b.left) / 2;
    // Half the diagonal, plus one unit. The extra unit makes up for the integer halving above and
    // keeps a tiny box from giving a zero focal distance, by which Project divides.
    const double radius = std::hypot(halfHeight, halfWidth) + 1;
    m_matrix.SetFromAngles(angles.x * kDegrees, angles.y * kDegrees, angles.z * kDegrees);
    const double p = SanePerspective(perspective);
    // Perspective 0 puts the eye 5 radii away, 0.5 about 2.33 radii and 1 exactly one radius. The
    // corners of the box lie less than a radius from the centre, so they stay in front of the eye
    // at any angle.
    m_focal = ((2 / (p + 1) - 1) * 4 + 1) * radius;
    m_anglesInUse = angles;
    m_perspectiveInUse = perspective;
}

CPoint CRotate3dDo::Project(double px, double py) const
{
    const CRotationVector v = m_matrix.Transform({ px - m_cx, py - m_cy, 0 });
    // Depth toward the eye enlarges: with a focal distance of 1000, a point at z 500 gets k 0.5
    // and lands twice as far from the centre.
    double k = (m_focal - v.z) / m_focal;
    // Points at or behind the eye are pushed far out rather than flipped.
    if (!(k > 0))
        k = 0.001;
    return CPoint(Coordinate(m_cx + std::trunc(v.x / k)), Coordinate(m_cy + std::trunc(v.y / k)));
}

void CRotate3dDo::GetFeedbackOutline(Q2DOutline* pOutline)
{
    if (pOutline == nullptr || GetCount() == 0)
        return;
    // Uses the pending values where they were set, otherwise those of the last set-up. The call is
    // needed even so, because the pending setters do not rebuild the matrix.
    SetUpProjection(m_anglesInUse, m_perspectiveInUse);
    const CRect b = GetChildrenBounds(0);
    Q2DArrayPoint ring;
    ring.Add(Project(b.left, b.top));
    ring.Add(Project(b.right, b.top));
    ring.Add(Project(b.right, b.bottom));
    ring.Add(Project(b.left, b.bottom));
    ring.Add(ring[0]);
    pOutline->Add(new Q2DPolyPolygon(ring), TRUE);
}

// Splits a rotation on the page in two: the children are only shifted, by as much as t moves their
// centre, and the turn itself goes into the stored angles. Rotating the children's geometry would
// turn them inside their own plane, before the tilt.
void CRotate3dDo::RotateInPlane(const Q2DLtBase& t, float degrees)
{
    const bool centreSet = IsRotationCentreSet();
    const CPoint centre = GetRotationCentre();
    const CRect b = GetChildrenBounds(0);
    CPoint from = b.CenterPoint();
    CPoint to = from;
    t.ApplyTo(to);
    // A pure shift: if t takes the centre from (100, 100) to (150, 80), the children move by 50
    // and -20.
    Transform(Q2DLtGeneral(1, 0, to.x - from.x, 0, 1, to.y - from.y));
    if (centreSet)
        SetRotationCentre(centre);
    CRotationMatrix m;
    m.SetFromAngles(m_angles.x * kDegrees, m_angles.y * kDegrees, m_angles.z * kDegrees);
    CRotationMatrix turn;
    turn.SetRotationZ(degrees * kDegrees);
    // The turn is combined as a matrix and then split into three angles again, because with a
    // tilted plane adding degrees to z alone would not give a turn on the page.
    m.MultiplyBy(turn);
    double x, y, z;
    m.GetAngles(x, y, z);
    SetAngles(x / kDegrees, y / kDegrees, z / kDegrees);
}

void CRotate3dDo::OnChildrenChanged()
{
    CContainerDo::OnChildrenChanged();
    TakeFirstChildPictureFill(*this);
    if (CBaseDo* pFirst = GetAt(0))
        SetEffects(pFirst->GetEffectsHolder());
}

CString CRotate3dDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_PERSPECTIVE);
    return name.Get();
}

void CRotate3dDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    curves.AddRect(GetBoundsRect(0));
}

void CRotate3dDo::CalcBounds()
{
    if (GetCount() == 0) {
        CContainerDo::CalcBounds();
        return;
    }
    // Set up from the stored angles, as a drag may have left others in use. The four corners are
    // enough for the box: while they are in front of the eye, straight lines project to straight
    // lines and nothing inside can fall outside them.
    SetUpProjection(m_angles, m_perspective);
    const CRect b = GetChildrenBounds(1);
    if (b.IsRectEmpty()) {
        CContainerDo::CalcBounds();
        return;
    }
    Q2DArrayPoint corners;
    corners.Add(Project(b.left, b.top));
    corners.Add(Project(b.right, b.top));
    corners.Add(Project(b.right, b.bottom));
    corners.Add(Project(b.left, b.bottom));
    const CRect box = corners.GetBBox();
    SetCachedBounds(0, box);
    SetCachedBounds(1, box);
    // Only kind 2 makes room for the effects; kinds 0 and 1 are both the bare projected box.
    SetCachedBounds(2, UniteProjected(box, GetEffectsHolder()->GetOutputRect(box)));
}

void CRotate3dDo::ConvertToCurves(CBaseDoVector& curves) const
{
    if (GetCount() == 0)
        return;
    SetUpProjection(m_angles, m_perspective);
    // The caller's list may already hold curves from other objects; those before this index must
    // not be projected.
    const size_t first = curves.size();
    for (int i = 0; i < GetCount(); ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild == nullptr)
            continue;
        // Polycurves are cloned and other children convert themselves, so the points moved below
        // belong to copies and the children stay flat.
        if (dynamic_cast<const CPolyCurveDo*>(pChild) != nullptr)
            curves.emplace_back(pChild->Clone());
        else
            pChild->ConvertToCurves(curves);
    }
    for (size_t i = first; i < curves.size(); ++i) {
        CBaseDo* pObject = curves[i].Get();
        auto* pEdit = dynamic_cast<CCurveEditInterface*>(pObject);
        if (pEdit == nullptr)
            continue;
        const CRect before = pObject->GetBoundsRect(0);
        if (Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit()) {
            for (INT_PTR c = 0; c < pCurves->GetSize(); ++c) {
                Q2DArrayPoint& points = pCurves->GetAt(c)->GetPoints();
                for (INT_PTR k = 0; k < points.GetSize(); ++k)
                    points[k] = Project(points[k].x, points[k].y);
            }
        }
        pEdit->EndCurveEdit();
        // The caches must go before the box is measured again, or the effects would be fitted from
        // the old box to the old box.
        pObject->InvalidateCaches();
        pObject->TransformEffects(Q2DLtGeneral(pObject->GetBoundsRect(0), before));
    }
}

CBaseDo* CRotate3dDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CContainerDo::CopyFrom(other);
    if (const auto* pOther = dynamic_cast<const CRotate3dDo*>(&other)) {
        m_preset = pOther->m_preset;
        m_angles = pOther->m_angles;
        m_perspective = pOther->m_perspective;
        InvalidateCaches();
    }
    return this;
}

// With y at 60, a left-right mirror gives -60, stored as 300. A half turn has both diagonal terms
// negative and so changes both angles.
void CRotate3dDo::Transform(const Q2DLtGeneral& t)
{
    // A mirror turns the view the other way about the mirrored axis.
    if (t.GetM11() < 0)
        m_angles.y = NormaliseTilt(-m_angles.y);
    if (t.GetM22() < 0)
        m_angles.x = NormaliseTilt(-m_angles.x);
    CContainerDo::Transform(t);
}

void CRotate3dDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || GetCount() == 0 || !IsVisibleIn(pStack))
        return;
    // Done once for all children, so that they share one centre and one eye instead of each
    // turning about itself.
    SetUpProjection(m_angles, m_perspective);
    for (int i = 0; i < GetCount(); ++i)
        if (CBaseDo* pChild = GetAt(i))
            RenderChild(pStack, pChild);
}

// Draws the child flat into a raster and warps that onto the device. Relies on Render having set
// up the projection, and leaves early whenever nothing of the child can show.
void CRotate3dDo::RenderChild(QuarnGDI::CRenderContextStack* pStack, CBaseDo* pChild) const
{
    const CRect bounds = pChild->GetBoundsRect(1);
    if (bounds.IsRectEmpty())
        return;
    const Q2DLtGeneral W = pStack->GetDeviceTransform();
    if (!W.HasInverse())
        return;
    Q2DDblRect D(bounds);
    W.ApplyTo(D);
    D.Normalize();
    // The projected corners on the device, in the order of D's corners.
    const CPoint corners[4] = { Project(bounds.left, bounds.top), Project(bounds.right, bounds.top),
                                Project(bounds.right, bounds.bottom), Project(bounds.left, bounds.bottom) };
    Q2DDblQuad target;
    std::vector<Q2DDblPoint> polygon;
    for (int k = 0; k < 4; ++k) {
        Q2DDblPoint p(corners[k]);
        W.ApplyTo(p);
        target.SetVertex(k, p);
        polygon.push_back(p);
    }
    Q2DLtPlanar mapping;
    if (!Q2DShapeMan::InferRectToQuad(D, target, mapping))
        return;
    // Leads from the projected picture back to the flat one. It serves twice: to find which part
    // of the child is needed and to look up the source of each output pixel.
    const Q2DLtPlanar adjoint = mapping.GetInverse();

    const CRect deviceClip = pStack->GetDeviceClip();
    std::vector<Q2DDblPoint> clipped;
    // Only the part of the quad inside the device clip is worked on, which keeps the rasters small
    // when a strong perspective throws corners far out.
    Q2DShapeMan::SutherlandHodgmanClip(polygon, Q2DDblRect(deviceClip), clipped);
    if (clipped.size() < 3)
        return;
    Q2DDblRect outBox(clipped[0].x, clipped[0].x, clipped[0].y, clipped[0].y);
    Q2DDblRect srcBox = outBox;
    bool first = true;
    for (const Q2DDblPoint& p : clipped) {
        outBox.Include(p);
        Q2DDblPoint s = p;
        adjoint.ApplyTo(s);
        if (first)
            srcBox = Q2DDblRect(s.x, s.x, s.y, s.y);
        else
            srcBox.Include(s);
        first = false;
    }
    const CRect B = outBox.RoundOut();
    CRect S = srcBox.RoundOut();
    // Only the child's own box is ever drawn from.
    CRect childDevice = D.RoundOut();
    if (!S.IntersectRect(S, childDevice) || B.IsRectEmpty() || B.Width() > kMaxRasterSide ||
        B.Height() > kMaxRasterSide)
        return;
    // Matches the raster to the size at which it will be seen. A source of 1000 by 500 shown in a
    // box of 500 by 250 gives 0.5, so it is drawn at 500 by 250. The limit of 1 means that an
    // enlarged child is not rastered above device resolution.
    double s = std::sqrt(double(B.Width()) * B.Height() / (double(S.Width()) * S.Height()));
    s = std::min({ s, 1.0, double(kMaxRasterSide) / S.Width(), double(kMaxRasterSide) / S.Height() });
    const int width = std::max(1, int(std::ceil(S.Width() * s)));
    const int height = std::max(1, int(std::ceil(S.Height() * s)));

    // The child drawn flat into a raster over S (device pixels, scaled by s).
    QuarnGDI::CAlphaBitmapRC flat;
    if (!flat.Create(CSize(width, height), S))
        return;
    {
        QuarnGDI::CRenderContextStack inner(&flat);
        QuarnGDI::CTransformSession toDevice(&inner, W);
        pChild->Render(&inner);
        pChild->RenderText(&inner);
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> source;
    source.Attach(flat.GetAlphaBitmap());
    if (!source)
        return;

    // Output pixel -> device -> flat device -> raster pixel.
    Q2DLtPlanar dstToSrc(Q2DLtGeneral(1, 0, B.left, 0, 1, B.top));
    dstToSrc += adjoint;
    // Uses the real ratio of raster to source size rather than s, since rounding up and the
    // minimum of one pixel may have changed it. With S.left 100 and 1000 pixels drawn into 500,
    // device x 300 reads raster x 100.
    dstToSrc += Q2DLtGeneral(double(width) / S.Width(), 0, -S.left * double(width) / S.Width(), 0,
                             double(height) / S.Height(), -S.top * double(height) / S.Height());
    Kernel::CPtr<QuarnGDI::CLtBitmap> warped = new QuarnGDI::CLtBitmap(B.Width(), B.Height(), 32);
    warped->SetTransparent(true);
    CDeformer deformer;
    deformer.PushTransform(dstToSrc);
    deformer.PushResampleOption(Raster::Resample_Bilinear);
    deformer.PushBitsPerPixel(32);
    if (!deformer.Apply(*warped, *source, CRect(0, 0, width, height), CRect(0, 0, B.Width(), B.Height())))
        return;
    // Drawn in device pixels: the inverse of the device transform first.
    QuarnGDI::CTransformSession toPixels(pStack, W.GetInverse());
    pStack->DrawBitmap(*warped, B);
}

void CRotate3dDo::Serialize(CArchive& ar)
{
    int schema = 11;
    QCFF::SerializeSchema(ar, schema);
    CContainerDo::Serialize(ar);
    // Files up to schema 10 carry a transform that is no longer used. It must still be read, or
    // the fields after it would be taken from the wrong place.
    if (ar.IsLoading() && schema <= 10) {
        Q2DLtGeneral discarded;
        ReadOldTransform(ar, &discarded, 2);
    }
    QCFF::SerializeAsWord(ar, m_preset);
    QCFF::Serialize(ar, m_angles.x);
    QCFF::Serialize(ar, m_angles.y);
    QCFF::Serialize(ar, m_angles.z);
    QCFF::Serialize(ar, m_perspective);
    // Loaded numbers are brought into range before use, because a bad preset would index past
    // kPresets and a non-finite angle would spoil the matrix.
    if (ar.IsLoading()) {
        m_angles = { SaneAngle(m_angles.x), SaneAngle(m_angles.y), SaneAngle(m_angles.z) };
        m_perspective = SanePerspective(m_perspective);
        m_preset = std::clamp(m_preset, 0, PresetCount - 1);
        InvalidateCaches();
    }
}
