/*
 * Bounds, drawing and conversion share one path: a child is broken into filled objects, their
 * outlines are copied out and sent through the envelope, and the result is measured, painted or
 * made into curve objects. Two things must agree for this: the envelope's undistorted box, taken
 * from the children, and the transform gathered since fitting. Moving the container moves the
 * shape and that record but not the children, so a child that leaves must be handed the movement.
 * Changes to the children or the shape drop the caches, which makes the bounds and the 3D pieces
 * be worked out again.
 */
#include "model/objects/containers/EnvelopeDo.h"
#include "model/base/ResourceTexts.h"

#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/FirstChildPicture.h"
#include "model/objects/containers/Rotate3dDo.h"

#include "Vectrine/ContainersRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/Do3dGroupEffects.h"
#include "model/effects/DoFX.h"
#include "model/tables/legacy/ConvertOldGeometry.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/contexts/PenSession.h>

#include <memory>

IMPLEMENT_SERIAL(CEnvelopeDo, CContainerDo, VERSIONABLE_SCHEMA | 10)

namespace {

// A rectangle without width or height adds nothing, so callers can start from (0,0,0,0) without
// pulling the origin into the result: united with (100,100,300,200) it gives (100,100,300,200),
// not (0,0,300,200). With both empty, a comes back unchanged.
CRect UniteEnveloped(const CRect& a, const CRect& b)
{
    if (b.IsRectEmpty())
        return a;
    if (a.IsRectEmpty())
        return b;
    CRect out;
    out.UnionRect(a, b);
    return out;
}

} // namespace

CEnvelopeDo::CEnvelopeDo() : CContainerDo(KindEnvelope), m_envelope(new Q2DEnvelope)
{
    SetDistorting(true);
}

CEnvelopeDo::~CEnvelopeDo() = default;

void CEnvelopeDo::SetEnvelope(const Q2DEnvelope& envelope)
{
    m_styleIndex = 1;
    m_envelope = new Q2DEnvelope(envelope);
    // The new shape is first given the children's box where they really lie, then moved by
    // everything gathered so far, so it appears where the container now stands. The other order
    // would set the box on a shape already moved. Without children there is no box to fit, and the
    // shape is kept as given.
    if (GetCount() > 0) {
        m_envelope->SetUndistortedBBox(UndistortedBox());
        m_envelope->Transform(m_envelopeTransform);
    }
    InvalidateAll();
}

void CEnvelopeDo::RestoreEnvelope(const Q2DEnvelope& envelope, int styleIndex)
{
    // A copy, because Transform changes the envelope in place and must not move the one the caller
    // keeps.
    m_envelope = new Q2DEnvelope(envelope);
    m_styleIndex = styleIndex;
    InvalidateAll();
}

CRect CEnvelopeDo::UndistortedBox() const
{
    // Kind 0 takes the bare outlines in the children's own place; line widths and effects do not
    // enlarge the box the envelope maps from.
    return ChildrenBounds(false, 0);
}

void CEnvelopeDo::Refit()
{
    // The transform since fitting stays: it is where the children go when
    // they are released, and the shape fitted here still shows it.
    m_envelope->SetUndistortedBBox(UndistortedBox());
    InvalidateCaches();
}

// Works in place, curve by curve, so callers pass an outline they filled for themselves.
void CEnvelopeDo::Distort(Q2DOutline& outline) const
{
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        m_envelope->ApplyToExpand(*outline.GetAt(i), DistortTolerance, outline.IsClosed(i));
}

const Q2DPolyCurve* CEnvelopeDo::GetEditCurves() const
{
    return &m_envelope->GetCurves();
}

// Must be followed by EndCurveEdit, which unlocks the curves and drops the caches; until then
// nothing here tells the container that its shape has changed.
Q2DPolyCurve* CEnvelopeDo::BeginCurveEdit()
{
    return &m_envelope->GetCurvesForEdit();
}

void CEnvelopeDo::EndCurveEdit()
{
    m_styleIndex = 1;
    m_envelope->UnlockCurves();
    InvalidateAll();
}

void CEnvelopeDo::OnChildrenChanged()
{
    // One locked child locks the whole envelope. Nothing here clears the flag again when that
    // child goes.
    if (AnyChildHasFlag(FlagLocked))
        CBaseDo::SetFlag(FlagLocked, true);
    // A perspective container inside an envelope is replaced by its curves:
    // its raster warp cannot follow the envelope. The children are moved
    // within the list only, so none of them takes the envelope's geometry.
    for (int i = 0; i < GetCount(); ++i) {
        CBaseDo* pChild = GetAt(i);
        if (dynamic_cast<CRotate3dDo*>(pChild) == nullptr)
            continue;
        // Keeps the child alive after RemoveAt gives up the list's hold on it, until its curves
        // stand in its place.
        const CBaseDoPtr held = pChild;
        CBaseDoVector curves;
        held->ConvertToCurves(curves);
        RemoveAt(i);
        int at = i;
        for (const CBaseDoPtr& curve : curves)
            if (curve)
                InsertAt(curve, at++);
        // Steps over the curves just inserted. A child at index 2 that gives three curves fills 2,
        // 3 and 4, so i becomes 4 and the loop goes on at 5. If it gives none, i becomes 1 and the
        // loop looks at index 2 again, where the next child now is.
        i = at - 1;
    }
    TakeFirstChildPictureFill(*this);
    InvalidateAll();
    // Comes after the replacement above, since curves put in place of a child can change the
    // children's box.
    Refit();
}

void CEnvelopeDo::OnRemoved(CBaseDo* pChild)
{
    if (pChild == nullptr)
        return;
    // The released child takes the envelope's movement as its own geometry;
    // its effects have followed the envelope already.
    pChild->Transform(m_envelopeTransform);
    // Takes off what Transform has just added to the effects a second time. After a move by 500
    // the effects already stand at 500; Transform brings them to 1000 and the inverse back to 500,
    // while the geometry keeps its move.
    pChild->TransformEffects(m_envelopeTransform.GetInverse());
    pChild->AddRotation(GetRotation());
    // The 3D effect belongs to the group, so a filled child that leaves it gets its own copy to
    // look the same outside.
    if (Get3dEffects()->IsPresent())
        if (auto* pFilled = dynamic_cast<CFilledDo*>(pChild))
            pFilled->Copy3dEffectsFrom(this);
}

void CEnvelopeDo::Relayout()
{
    // An empty box is not taken over: the envelope keeps its last one instead of mapping from a
    // box without area. The base class lays out afterwards, with the new box in place.
    const CRect box = UndistortedBox();
    if (!box.IsRectEmpty())
        m_envelope->SetUndistortedBBox(box);
    CContainerDo::Relayout();
}

CString CEnvelopeDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_ENVELOPE);
    return name.Get();
}

// Adds to parts without clearing it. A filled child goes in as itself, not as a clone, so callers
// only read from the parts. Text is a filled object too, hence the extra test that sends it to
// conversion. Converted objects live only in the local list, and the counted pointers in parts
// keep them alive after the return; those that are not filled objects are dropped.
void CEnvelopeDo::FilledParts(const CBaseDo* pChild, std::vector<Kernel::CPtr<CFilledDo>>& parts)
{
    if (pChild == nullptr)
        return;
    auto* pFilled = dynamic_cast<CFilledDo*>(const_cast<CBaseDo*>(pChild));
    if (pFilled != nullptr && !pFilled->IsText()) {
        parts.emplace_back(pFilled);
        return;
    }
    CBaseDoVector converted;
    pChild->ConvertToCurves(converted);
    for (const CBaseDoPtr& object : converted)
        if (auto* p = dynamic_cast<CFilledDo*>(object.Get()))
            parts.emplace_back(p);
}

// Each kind includes the one before: 0 is the outline, 1 adds the line, 2 adds the effects. The
// line is measured on the outline after distortion, so its width is not bent with the shape. The
// effects are asked of the child even when its parts came from conversion.
CRect CEnvelopeDo::ChildBounds(const CBaseDo* pChild, bool distort, int kind) const
{
    std::vector<Kernel::CPtr<CFilledDo>> parts;
    FilledParts(pChild, parts);
    CRect box(0, 0, 0, 0);
    for (const Kernel::CPtr<CFilledDo>& part : parts) {
        Q2DOutline outline;
        part->GetOutline(&outline, 1);
        if (outline.IsEmpty())
            continue;
        if (distort)
            Distort(outline);
        CRect r = outline.GetBBox();
        if (kind >= 1) {
            const QuarnGDI::CLineStyle* pStyle = part->GetLineStyle();
            if (pStyle != nullptr && !pStyle->IsNone())
                r = UniteEnveloped(r, pStyle->GetBBox(outline));
        }
        if (kind >= 2)
            r = UniteEnveloped(r, pChild->GetEffectsHolder()->GetOutputRect(r));
        box = UniteEnveloped(box, r);
    }
    return box;
}

CRect CEnvelopeDo::ChildrenBounds(bool distort, int kind) const
{
    CRect box(0, 0, 0, 0);
    for (int i = 0; i < GetCount(); ++i)
        box = UniteEnveloped(box, ChildBounds(GetAt(i), distort, kind));
    // Counts the envelope's whole shape, even where the children leave it bare: a circle touches
    // its box only at the middle of the sides, yet the distorted corners belong to the bounds.
    if (distort && m_envelope->IsValid()) {
        Q2DOutline shape;
        shape.AddRect(m_envelope->GetUndistortedBBox());
        Distort(shape);
        box = UniteEnveloped(box, shape.GetBBox());
    }
    return box;
}

void CEnvelopeDo::CalcBounds()
{
    if (GetCount() == 0) {
        CContainerDo::CalcBounds();
        return;
    }
    const CRect kind0 = ChildrenBounds(true, 0);
    const CRect kind1 = UniteEnveloped(kind0, ChildrenBounds(true, 1));
    SetCachedBounds(0, kind0);
    SetCachedBounds(1, kind1);

    auto* p3d = static_cast<CDo3dGroupEffects*>(Get3dEffects());
    // The 3D members are clones of the curves as distorted at this moment, so the old ones are
    // dropped on each calculation and made anew only if the effect is present. They are kept in
    // m_3dPieces for Toggle3dEffects.
    m_3dPieces.clear();
    p3d->RemoveGroupEffects();
    if (p3d->IsPresent()) {
        CBaseDoVector curves;
        ConvertToCurves(curves);
        for (const CBaseDoPtr& curve : curves) {
            if (!curve)
                continue;
            CBaseDoPtr clone = curve->Clone();
            clone->Set3dEffectsEnabled(true);
            p3d->AddMember(clone);
            m_3dPieces.push_back(clone);
        }
    }
    const CRect r = UniteEnveloped(ChildrenBounds(true, 2), kind1);
    CRect box3d;
    // Uses the 3D box when the group effect supplies one, otherwise the output of the flat
    // effects; either is then united with the children's own effects.
    const CRect q = p3d->GetBoundingBox(true, box3d) ? box3d : GetEffectsHolder()->GetOutputRect(kind1);
    SetCachedBounds(2, UniteEnveloped(q, r));
}

// The outline is the undistorted box sent through the envelope, whatever the children inside look
// like.
void CEnvelopeDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    if (GetCount() == 0)
        return;
    Q2DOutline shape;
    shape.AddRect(m_envelope->GetUndistortedBBox());
    Distort(shape);
    auto* pCurves = new Q2DPolyCurve;
    pCurves->AddCurves(*shape.GetAt(0), TRUE);
    curves.Add(pCurves);
}

void CEnvelopeDo::ConvertToCurves(CBaseDoVector& curves) const
{
    for (int i = 0; i < GetCount(); ++i) {
        std::vector<Kernel::CPtr<CFilledDo>> parts;
        FilledParts(GetAt(i), parts);
        for (const Kernel::CPtr<CFilledDo>& part : parts) {
            Q2DOutline outline;
            part->GetOutline(&outline, 1);
            Distort(outline);
            // Each entry of the outline becomes an object of its own with the part's attributes,
            // so an outline with three entries adds three curves.
            for (INT_PTR k = 0; k < outline.GetSize(); ++k) {
                Kernel::CPtr<CPolyCurveDo> curve = new CPolyCurveDo(*outline.GetAt(k), outline.IsClosed(k) != FALSE);
                curve->CopyAttributes(part);
                curves.emplace_back(curve.Get());
            }
        }
    }
}

void CEnvelopeDo::Set3dEffectsEnabled(bool on)
{
    // The group effect only: the children are not switched.
    Get3dEffects()->SetPresent(on);
    InvalidateCaches();
}

CBaseDo* CEnvelopeDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CContainerDo::CopyFrom(other);
    if (const auto* pOther = dynamic_cast<const CEnvelopeDo*>(&other)) {
        // A copy of the envelope, not a shared pointer, because each container moves its own shape
        // in place. The 3D pieces are not copied; CalcBounds makes them from the new children.
        m_envelope = new Q2DEnvelope(*pOther->m_envelope);
        m_envelopeTransform = pOther->m_envelopeTransform;
        m_styleIndex = pOther->m_styleIndex;
        InvalidateCaches();
    }
    return this;
}

bool CEnvelopeDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    const bool none = CContainerDo::SetLineStyle(style, mask);
    Refit();
    return none;
}

// The caller owns the returned clone; the child's fill stays as it was.
QuarnGDI::CFill* CEnvelopeDo::DistortFill(const QuarnGDI::CFill& fill) const
{
    QuarnGDI::CFill* pClone = fill.Clone();
    QuarnGDI::CDblPoints points;
    pClone->GetControls(points);
    // The fill lies in the child's own (undistorted) place, as its outline does.
    for (Q2DDblPoint& point : points)
        m_envelope->ApplyTo(point);
    pClone->SetControls(points);
    return pClone;
}

void CEnvelopeDo::DrawFilledEnveloped(QuarnGDI::CRenderContextStack* pStack, const CFilledDo& object) const
{
    Q2DOutline outline;
    object.GetOutline(&outline, 1);
    if (outline.IsEmpty())
        return;
    Distort(outline);
    // Both clones are declared before the sessions that get bare pointers to them, so they are
    // destroyed after them.
    const std::unique_ptr<QuarnGDI::CFill> fill(DistortFill(object.GetFill(false, true)));
    const std::unique_ptr<QuarnGDI::CFill> transparency(DistortFill(object.GetTransparency()));
    QuarnGDI::CBrushSession brush(pStack, fill.get(), transparency.get());
    // The line's fill and style go in undistorted; only the path it follows and the transparency
    // have been through the envelope.
    QuarnGDI::CPenSession pen(pStack, &object.GetLineFill(), transparency.get(), object.GetLineStyle());
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        pStack->DrawPolyPolygon(*outline.GetAt(i), outline.IsClosed(i) != FALSE);
}

void CEnvelopeDo::DrawEnveloped(QuarnGDI::CRenderContextStack* pStack, const CBaseDo* pObject) const
{
    std::vector<Kernel::CPtr<CFilledDo>> parts;
    FilledParts(pObject, parts);
    for (const Kernel::CPtr<CFilledDo>& part : parts)
        DrawFilledEnveloped(pStack, *part);
}

void CEnvelopeDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || GetCount() == 0 || !IsVisibleIn(pStack))
        return;
    if (m_pDrawing != nullptr) {
        DrawEnveloped(pStack, m_pDrawing);
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        DrawEnveloped(pStack, GetAt(i));
}

void CEnvelopeDo::Transform(const Q2DLtGeneral& t)
{
    // The shape moves; the children's own geometry stays where it is.
    CBaseDo::Transform(t);
    m_envelope->Transform(t);
    // The record must take every movement the shape takes: SetEnvelope replays it on a new shape
    // and OnRemoved on a leaving child.
    m_envelopeTransform += t;
    for (int i = 0; i < GetCount(); ++i)
        if (CBaseDo* pChild = GetAt(i))
            pChild->TransformEffects(t);
    InvalidateCaches();
}

void CEnvelopeDo::Toggle3dEffects(CRect* pInvalid, bool from)
{
    CBaseDo::Toggle3dEffects(pInvalid, from);
    // The clones stand outside the child list, so they have to be switched here.
    for (const CBaseDoPtr& piece : m_3dPieces)
        if (piece)
            piece->Toggle3dEffects(pInvalid, from);
}

void CEnvelopeDo::Serialize(CArchive& ar)
{
    // The order of the fields is the file format. Schemas 10 and 11 hold the old form of both
    // envelope and transform, 12 the old envelope with the present transform, and 13 the present
    // form of both.
    const int schema = QCFF::SerializeSchema(ar, 10, 13);
    CContainerDo::Serialize(ar);
    if (schema >= 13) {
        if (ar.IsStoring()) {
            ar.WriteObject(m_envelope.Get());
        } else {
            CObject* pObject = ar.ReadObject(RUNTIME_CLASS(Q2DEnvelope));
            auto* pEnvelope = dynamic_cast<Q2DEnvelope*>(pObject);
            // A null object fails the cast just as one of another class does, so m_envelope is
            // never left null by loading.
            if (pEnvelope == nullptr)
                AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
            // An envelope another container holds already is copied, so
            // moving one container never moves the other's shape.
            m_envelope = pEnvelope->GetRefCount() > 0 ? new Q2DEnvelope(*pEnvelope) : pEnvelope;
        }
    } else if (ar.IsLoading()) {
        ReadOldEnvelope(ar, m_envelope);
    }
    if (schema >= 12)
        QCFF::Serialize(ar, static_cast<CObject&>(m_envelopeTransform));
    else if (ar.IsLoading())
        ReadOldTransform(ar, &m_envelopeTransform, 2);
    QCFF::SerializeAsWord(ar, m_styleIndex);
    // Waits until the children and the envelope are both read, since the box is measured from the
    // one and set in the other.
    if (ar.IsLoading())
        Refit();
}
