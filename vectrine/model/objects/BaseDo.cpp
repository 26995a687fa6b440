/*
 * Holds the state and behaviour shared by drawing objects: bounds cached in three kinds, the
 * accumulated transform, the rotation centre, an effects holder, observers and connection points.
 * A change runs through InvalidateCaches, which marks the bounds unknown and tells the list at the
 * top of the parent chain; RecalcBounds later refills them by way of CalcBounds and
 * SetCachedBounds. Seldom-used data costs nothing until needed: a null m_pFX stands for default
 * effects, and m_pRare exists just while a name, observers or connection points do. For
 * whole-number moves the bounds can be shifted instead of recalculated, provided they are captured
 * before the move and put back after it.
 */
#include "model/objects/BaseDo.h"
#include "model/base/ResourceTexts.h"
#include "model/objects/DoRect.h"

#include "model/base/ResourceString.h"
#include "model/objects/DoContainer.h"
#include "Vectrine/ObjectsRes.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/effects/DoFX.h"
#include "model/tables/legacy/ReadOldTransform.h"
#include "model/base/ArrayPoint.h"
#include "model/base/Angles.h"
#include "model/selection/SerializePtrVector.h"
#include "model/objects/ObjectToolRegistry.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

IMPLEMENT_DYNAMIC(CBaseDo, CObject)

CArchive& AFXAPI operator>>(CArchive& ar, CBaseDo*& pObject)
{
    // ReadObject checks the stored class against CBaseDo and throws on a mismatch, so the static
    // cast needs no test of its own. A stored null comes back as null.
    pObject = static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CBaseDo)));
    return ar;
}

CBaseDo::CBaseDo() = default;

CBaseDo::~CBaseDo()
{
    // Runs while the object is half gone: the derived parts are already destroyed, so an observer
    // told here can reach no more than the CBaseDo part of the sender.
    NotifyObservers(NotifyDestroyed, nullptr);
    delete m_pFX;
}

CString CBaseDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_UNKNOWN_OBJECT);
    return name.Get();
}

void CBaseDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    curves.AddRect(GetBoundsRect(0));
}

void CBaseDo::GetExpandedOutline(Q2DOutline* pOutline, int precision) const
{
    if (pOutline == nullptr)
        return;
    Q2DPolyPolyCurve curves;
    AddOutline(curves);
    curves.ExpandAdaptive(*pOutline, precision);
}

// The hidden flag wins over everything. A null stack means there is no clip to test against, so an
// object that is not hidden then counts as visible.
bool CBaseDo::IsVisibleIn(QuarnGDI::CRenderContextStack* pStack) const
{
    if (HasFlag(FlagHidden))
        return false;
    return pStack == nullptr || pStack->IsVisible(GetBoundsRect(2));
}

bool CBaseDo::IsDegenerate() const
{
    const CRect& r = GetBoundsRect(0);
    return DoRect::Width(r) <= 1 && DoRect::Height(r) <= 1;
}

// Adds the centre and the four edge middles, plus the four corners when all is set, then the
// connection points. The result counts the box points alone, 5 or 9, so a caller can tell where
// the connection points begin.
int CBaseDo::GetSnapPoints(Q2DArrayPoint& points, bool all) const
{
    // Must come before the flag is read: InvalidateCaches leaves m_snapBoxCurrent alone, and it is
    // RecalcBounds that clears it when the bounds are worked out anew.
    GetBoundsRect(2);
    if (!m_snapBoxCurrent)
        const_cast<CBaseDo*>(this)->RebuildSnapBox();
    const CRect& box = m_snapBox;
    const CPoint centre = DoRect::Centre(box);
    const int cx = centre.x;
    const int cy = centre.y;
    CPoint snap[9] = { { cx, cy },           { cx, box.top },        { cx, box.bottom },
                       { box.right, cy },    { box.left, cy },       { box.left, box.top },
                       { box.right, box.bottom }, { box.right, box.top }, { box.left, box.bottom } };
    const int n = all ? 9 : 5;
    // The box lies in the object's own orientation, so the points are turned into place here; on a
    // rotated object they follow its edges and not those of the upright bounds.
    if (m_snapBoxTransformed)
        m_transform.ApplyTo(snap, 9);
    for (int i = 0; i < n; ++i)
        points.Add(snap[i]);
    if (ConnectionPoints())
        points.Append(*ConnectionPoints());
    return n;
}

bool CBaseDo::HasSnapPoints() const
{
    // The centre and the box points are always there once the bounds are.
    GetBoundsRect(2);
    return true;
}

const Q2DLtGeneral& CBaseDo::GetTransform() const
{
    static const Q2DLtGeneral identity;
    return identity;
}

CRect CBaseDo::GetLocalBox(bool) const
{
    return GetBoundsRect(0);
}

// Takes the bottom left corner of the 3-D effects' box when they supply one, otherwise that of the
// plain bounds.
CPoint CBaseDo::GetAnchorPoint() const
{
    CRect box = GetBoundsRect(0);
    const CDo3dBaseEffects* p3d = Get3dEffects();
    CRect box3d;
    if (p3d != nullptr && p3d->GetBoundingBox(true, box3d))
        box = box3d;
    return CPoint(box.left, box.bottom);
}

CRuntimeClass* CBaseDo::GetSelectToolClass() const
{
    return CObjectToolRegistry::Find(GetRuntimeClass());
}

const CBaseDoVector& CBaseDo::GetObservers() const
{
    static const CBaseDoVector none;
    return Observers() ? *Observers() : none;
}

const Q2DArrayPoint& CBaseDo::GetConnectionPoints() const
{
    static const Q2DArrayPoint none;
    return ConnectionPoints() ? *ConnectionPoints() : none;
}

void CBaseDo::SetConnectionPoints(const Q2DArrayPoint& points)
{
    if (points.IsEmpty()) {
        if (m_pRare)
            m_pRare->pConnectionPoints.reset();
        DropRareIfEmpty();
    } else if (ConnectionPoints()) {
        *ConnectionPoints() = points;
    } else {
        Rare().pConnectionPoints = std::make_unique<Q2DArrayPoint>(points);
    }
}

// Allocates on demand, so it is for writing. Code that may leave everything empty has to call
// DropRareIfEmpty afterwards, or the allocation stays for nothing.
CBaseDo::CRarelySet& CBaseDo::Rare()
{
    if (!m_pRare)
        m_pRare = std::make_unique<CRarelySet>();
    return *m_pRare;
}

void CBaseDo::DropRareIfEmpty()
{
    if (m_pRare && m_pRare->name.IsEmpty() && !m_pRare->pObservers && !m_pRare->pConnectionPoints)
        m_pRare.reset();
}

// An empty vector is treated like null. This keeps the rule that a non-null Observers() holds at
// least one entry, which the null tests in the move functions use as "nobody is watching".
void CBaseDo::SetObservers(std::unique_ptr<CBaseDoVector> pObservers)
{
    if (pObservers && pObservers->empty())
        pObservers.reset();
    if (pObservers)
        Rare().pObservers = std::move(pObservers);
    else if (m_pRare)
        m_pRare->pObservers.reset();
    DropRareIfEmpty();
}

const CString& CBaseDo::GetName() const
{
    static const CString none;
    return m_pRare ? m_pRare->name : none;
}

void CBaseDo::StoreName(const CString& name)
{
    // Clearing a name that was never set must not allocate the rare part just to drop it again.
    if (name.IsEmpty() && !m_pRare)
        return;
    Rare().name = name;
    DropRareIfEmpty();
}

// For reading: an object without a holder answers with one shared default that has no owner, so
// the result must not be altered or kept as this object's own.
const CDoFX* CBaseDo::GetEffectsHolder() const
{
    static const CDoFX none(nullptr);
    return m_pFX ? m_pFX : &none;
}

// For writing: makes the holder if there is none. The setters follow it with
// DropDefaultEffectsHolder, so that null goes on meaning default effects.
CDoFX& CBaseDo::EffectsHolder()
{
    if (m_pFX == nullptr)
        m_pFX = new CDoFX(this);
    return *m_pFX;
}

void CBaseDo::DropDefaultEffectsHolder()
{
    if (m_pFX != nullptr && m_pFX->IsDefault()) {
        delete m_pFX;
        m_pFX = nullptr;
    }
}

// A null argument, or the object's own holder, changes no effects but still drops the caches.
// Copying a default holder ends with m_pFX null again.
void CBaseDo::SetEffects(const CDoFX* pEffects)
{
    if (pEffects != nullptr && pEffects != m_pFX) {
        EffectsHolder().CopyFrom(*pEffects);
        DropDefaultEffectsHolder();
    }
    InvalidateCaches();
}

void CBaseDo::SetEffectsOption(bool option)
{
    EffectsHolder().SetScaleWithObject(option);
    DropDefaultEffectsHolder();
}

void CBaseDo::CopyConnections(const CBaseDo& other)
{
    if (&other != this)
        SetObservers(other.Observers() ? std::make_unique<CBaseDoVector>(*other.Observers()) : nullptr);
}

// Copies effects, rotation, name, flags, connection points and transform, but neither the parent
// nor the observers; CopyConnections copies the latter. The self test matters because the effects
// and caches are overwritten on the way.
CBaseDo* CBaseDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    if (other.m_pFX != nullptr) {
        EffectsHolder().CopyFrom(*other.m_pFX);
    } else {
        delete m_pFX;
        m_pFX = nullptr;
    }
    InvalidateCaches();
    m_rotationCentre = other.m_rotationCentre;
    m_centreSet = other.m_centreSet;
    m_rotation = other.m_rotation;
    StoreName(other.GetName());
    m_flags = other.m_flags;
    SetConnectionPoints(other.GetConnectionPoints());
    m_canConnect = other.m_canConnect;
    m_transform = other.m_transform;
    return this;
}

void CBaseDo::SetParent(CDoContainer* pParent, bool quiet)
{
    const bool attached = m_pParent == nullptr && pParent != nullptr && !quiet;
    // Attachment is announced while m_pParent is still null, detachment after it has become null,
    // so in both cases an observer finds the object without a parent. The quiet argument silences
    // the first of the two alone.
    if (attached)
        NotifyObservers(NotifyAttached, nullptr);
    // Of everything cached only the bounds' 1 x 1 minimum depends on having a
    // parent, and only for a box 1 unit or less across: taking an object out
    // of its layer, or putting it back, leaves the caches of every other
    // object as they are.
    if ((m_pParent == nullptr) != (pParent == nullptr) && BoundsMeetTheMinimum())
        InvalidateCaches();
    m_pParent = pParent;
    if (pParent == nullptr)
        NotifyObservers(NotifyDetached, nullptr);
}

// Says whether a cached box might be different with or without a parent. A cached width of 1 may
// be a true 1 or a 0 that was raised, and the two can't be told apart, so both count.
bool CBaseDo::BoundsMeetTheMinimum() const
{
    if (m_boundsLevel == -2)
        return false;
    for (int kind = 0; kind <= m_boundsLevel && kind < 3; ++kind)
        if (DoRect::Width(m_bounds[kind]) <= 1 || DoRect::Height(m_bounds[kind]) <= 1)
            return true;
    // Bounds being worked out now are unknown.
    return m_boundsLevel < 0;
}

// Without all, looks at the direct owner and returns it if it has a container, else null. With
// all, climbs to the top and keeps the last such owner, passing over owners that have none.
CBaseDo* CBaseDo::GetOutermostContainer(bool all) const
{
    CBaseDo* pResult = nullptr;
    CDoContainer* pList = m_pParent;
    while (pList != nullptr) {
        // A layer is a child list but no drawing object: the walk stops there.
        CBaseDo* pOwner = pList->GetHolderObject();
        if (pOwner == nullptr)
            break;
        if (pOwner->GetContainer() != nullptr)
            pResult = pOwner;
        if (!all)
            break;
        pList = pOwner->m_pParent;
    }
    return pResult;
}

// Resizing goes through Transform, so the rotation centre, connection points and effects follow
// the new box as they would any other change.
void CBaseDo::SetBounds(const CRect& rect)
{
    const CRect& box = GetBoundsRect(0);
    Transform(Q2DLtGeneral(rect, box));
}

void CBaseDo::SetFlag(int bit, bool on)
{
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so such bits are
    // ignored.
    if (bit < 0 || bit > 31)
        return;
    if (on)
        m_flags |= 1u << bit;
    else
        m_flags &= ~(1u << bit);
}

// With an effects holder, drawing is left to it; without one, the object and its text are drawn
// here. The 3-D effects come last, and are skipped here when inner layer effects are present.
void CBaseDo::RenderEffects(QuarnGDI::CRenderContextStack* pStack)
{
    if (!IsVisibleIn(pStack) || IsDegenerate())
        return;
    // Asked once for the pass: drawing leaves the object's effects as they are.
    const bool has3d = Has3dEffects();
    if (m_pFX != nullptr) {
        m_pFX->Render(pStack);
    } else {
        // What an object without effects of its own draws: itself (unless
        // its 3-D effects draw it) and its text.
        if (!has3d)
            Render(pStack);
        RenderText(pStack);
    }
    if (!has3d || HasInnerLayerEffects())
        return;
    // The cast picks the const Get3dEffects, since the other one may create an effect merely by
    // being asked.
    if (const CDo3dBaseEffects* p3d = static_cast<const CBaseDo*>(this)->Get3dEffects())
        p3d->Draw(pStack);
}

void CBaseDo::PrefetchForRender(int step) const
{
    if (step > 0) {
        PrefetchHeld(step);
        return;
    }
    // The lines the largest of the common kinds spans, wherever it starts:
    // reading the kind would wait for the very bytes asked for.
    const auto first = reinterpret_cast<std::uintptr_t>(this) & ~std::uintptr_t(63);
    // Six lines of 64 bytes, counted from the address rounded down to a line: an object at 0x1050
    // has the lines from 0x1040 up to the one at 0x1180 fetched.
    for (std::uintptr_t line = 0; line < 6; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(first + line * 64));
}

// Step 1 reads m_pFX from the object itself, so it pays off only after step 0 has had time to
// bring the object's own lines in.
void CBaseDo::PrefetchHeld(int step) const
{
    if (step == 1 && m_pFX != nullptr)
        __builtin_prefetch(m_pFX);
}

bool CBaseDo::HitTest(const CPoint& point, int) const
{
    return GetBoundsRect(2).PtInRect(point) != FALSE;
}

void CBaseDo::AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor)
{
    if (m_pFX != nullptr)
        m_pFX->AcceptVisitor(visitor);
}

// Appends t to the accumulated transform and carries along what is kept in absolute coordinates:
// the centre if set, the connection points and the effects.
void CBaseDo::Transform(const Q2DLtGeneral& t)
{
    m_transform += t;
    if (m_centreSet)
        t.ApplyTo(m_rotationCentre);
    InvalidateCaches();
    if (ConnectionPoints())
        t.ApplyTo(*ConnectionPoints());
    if (m_pFX != nullptr)
        m_pFX->Transform(t);
    // InvalidateCaches clears this object's bounds and tells the layer, but leaves the containers
    // between them untouched. Their boxes depend on this object, so each is cleared here, from the
    // inside out.
    for (CBaseDo* pContainer = GetOutermostContainer(false); pContainer != nullptr;
         pContainer = pContainer->GetOutermostContainer(false))
        pContainer->InvalidateCaches();
}

// Tells whether a later move changes nothing but the two offsets, bit for bit, so that saving
// those two is enough to undo it. A negative zero fails because -0.0 + 0.0 gives +0.0.
bool CBaseDo::MovesOnlyItsOffset(const Q2DLtGeneral& t)
{
    // Followed by a move, each entry becomes a * 1 + b * 0 (+ the offset,
    // + 0): a number for a number, the same one unless it is a negative zero.
    const double entries[6] = { t.GetM11(), t.GetM12(), t.GetM13(), t.GetM21(), t.GetM22(), t.GetM23() };
    for (double v : entries)
        if (!std::isfinite(v))
            return false;
    for (double v : { entries[0], entries[1], entries[3], entries[4] })
        if (v == 0 && std::signbit(v))
            return false;
    return true;
}

void CBaseDo::SaveOffset(const Q2DLtGeneral& t, std::vector<double>& placement)
{
    placement.push_back(t.GetM13());
    placement.push_back(t.GetM23());
}

// Reads the two values in the order SaveOffset pushed them and moves the pointer past them, so the
// restoring calls must run in the same order as the saving ones.
void CBaseDo::RestoreOffset(Q2DLtGeneral& t, const double*& from)
{
    t.Set(t.GetM11(), t.GetM12(), from[0], t.GetM21(), t.GetM22(), from[1]);
    from += 2;
}

bool CBaseDo::IsWholeMove(const Q2DLtGeneral& t, CSize* pOffset)
{
    // The limit of 1.0e9 keeps the casts below within an int, and a NaN fails the comparison with
    // its own floor. The offset is written only when the answer is true.
    const auto whole = [](double v) { return v == std::floor(v) && v >= -1.0e9 && v <= 1.0e9; };
    if (t.GetM11() != 1 || t.GetM12() != 0 || t.GetM21() != 0 || t.GetM22() != 1 || !whole(t.GetM13()) ||
        !whole(t.GetM23()))
        return false;
    if (pOffset != nullptr)
        *pOffset = CSize(static_cast<int>(t.GetM13()), static_cast<int>(t.GetM23()));
    return true;
}

bool CBaseDo::HasWholeOffset(const Q2DLtGeneral& t)
{
    // Whole numbers this far from the doubles' last whole step stay exact
    // through any move an int holds.
    const auto whole = [](double v) { return v == std::floor(v) && std::fabs(v) <= 1.0e15; };
    return MovesOnlyItsOffset(t) && whole(t.GetM13()) && whole(t.GetM23());
}

// Refuses objects with effects, observers or connection points, which a move also touches. The
// centre is added up in 64 bits: 2147483640 moved by 10 is 2147483650, past INT_MAX, so it does
// not fit.
bool CBaseDo::BaseMovesBackExactly(const CSize& offset) const
{
    if (m_pFX != nullptr || Observers() || ConnectionPoints() || !HasWholeOffset(m_transform))
        return false;
    // A centre moved past the coordinates would stop at their end.
    const auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
    return !m_centreSet || (fits(static_cast<long long>(m_rotationCentre.x) + offset.cx) &&
                            fits(static_cast<long long>(m_rotationCentre.y) + offset.cy));
}

// Accepts a move if, on each axis that changes, the box before and after stays between the same
// two powers of two, where floating-point numbers are equally spaced. From 600..900 moved by 100,
// low is 599 and high 1001, both 10 bits long, so it passes. From 100..200 moved by 20, 99 has 7
// bits and 221 has 8, so it fails.
bool CBaseDo::RoundsAlikeAcrossMove(const CRect& box, const CSize& offset)
{
    // Every point worked out for the box (placed, flattened, rounded) lies
    // within a unit of it; an axis the move leaves alone is worked out alike.
    const auto alike = [](long long a, long long b, long long by) {
        if (by == 0)
            return true;
        const long long low = std::min({ a, b, a + by, b + by }) - 1;
        const long long high = std::max({ a, b, a + by, b + by }) + 1;
        constexpr long long kReach = 1LL << 30;
        const auto order = [](long long v) { return std::bit_width(static_cast<unsigned long long>(v)); };
        if (low >= 1 && high < kReach)
            return order(low) == order(high);
        // The mirrored case for boxes wholly below zero. A range that touches or crosses zero
        // reaches neither test and is refused, as the spacing changes throughout it.
        if (high <= -1 && low > -kReach)
            return order(-high) == order(-low);
        return false;
    };
    return alike(box.left, box.right, offset.cx) && alike(box.top, box.bottom, offset.cy);
}

// Has to be called before the move, since Transform clears the bounds. It needs all three kinds
// cached, which is level 2; otherwise kept stays false and KeepBoundsMoved does nothing.
CBaseDo::MovedBounds CBaseDo::BoundsBeforeMove(const Q2DLtGeneral& t) const
{
    MovedBounds moved;
    CSize offset;
    if (m_boundsLevel != 2 || !IsWholeMove(t, &offset) || !KeepsBoundsAcrossMove(offset))
        return moved;
    moved.kept = true;
    for (int kind = 0; kind < 3; ++kind) {
        moved.bounds[kind] = m_bounds[kind];
        moved.bounds[kind].OffsetRect(offset);
    }
    return moved;
}

void CBaseDo::KeepBoundsMoved(const MovedBounds& moved)
{
    if (!moved.kept)
        return;
    for (int kind = 0; kind < 3; ++kind)
        m_bounds[kind] = moved.bounds[kind];
    m_boundsLevel = 2;
    // The snap points' frame is worked out again, as after any new bounds.
    m_snapBoxCurrent = false;
}

void CBaseDo::PutBackPlacement(const double*& from, const CSize& offset)
{
    // Noted, and the boxes copied, before RestorePlacement, because restoring clears the cache. If
    // the bounds were not complete the copies are meaningless and go unused.
    const bool had = m_boundsLevel == 2;
    CRect bounds[3];
    for (int kind = 0; kind < 3; ++kind) {
        bounds[kind] = m_bounds[kind];
        bounds[kind].OffsetRect(-offset.cx, -offset.cy);
    }
    RestorePlacement(from);
    if (!had || m_boundsLevel == 2)
        return;
    // Put back, the object is where the move started: the bounds moved back
    // are its own when that move keeps them, which is asked of them here.
    for (int kind = 0; kind < 3; ++kind)
        m_bounds[kind] = bounds[kind];
    m_boundsLevel = 2;
    m_snapBoxCurrent = false;
    // The boxes had to be in place for the question to be asked of them; on a refusal they are
    // marked unknown and will be worked out afresh.
    if (!BoundsFollowMove(offset))
        m_boundsLevel = -2;
}

// Pushes four values: two offsets, the packed centre and whether it is set. A refusal comes before
// anything is pushed, so the list is then unchanged.
bool CBaseDo::SaveBasePlacement(std::vector<double>& placement) const
{
    if (m_pFX != nullptr || Observers() || ConnectionPoints() || !MovesOnlyItsOffset(m_transform))
        return false;
    SaveOffset(m_transform, placement);
    // The centre's two whole numbers share one slot, bit for bit.
    static_assert(sizeof(double) == 2 * sizeof(std::int32_t));
    const std::int32_t centre[2] = { static_cast<std::int32_t>(m_rotationCentre.x),
                                     static_cast<std::int32_t>(m_rotationCentre.y) };
    double packed = 0;
    std::memcpy(&packed, centre, sizeof packed);
    // The packed value is a bit pattern, not a number; it may only be copied and unpacked with
    // memcpy, never calculated with.
    placement.push_back(packed);
    placement.push_back(m_centreSet ? 1.0 : 0.0);
    return true;
}

// The mirror of SaveBasePlacement, consuming its four values. Effects and connection points need
// no restoring because objects that have them were refused when saving.
void CBaseDo::RestoreBasePlacement(const double*& from)
{
    RestoreOffset(m_transform, from);
    std::int32_t centre[2] = { 0, 0 };
    std::memcpy(centre, &from[0], sizeof centre);
    m_rotationCentre = CPoint(centre[0], centre[1]);
    m_centreSet = from[1] != 0;
    from += 2;
    InvalidateCaches();
    for (CBaseDo* pContainer = GetOutermostContainer(false); pContainer != nullptr;
         pContainer = pContainer->GetOutermostContainer(false))
        pContainer->InvalidateCaches();
}

// Changes the effects alone, leaving the object's geometry and cached bounds as they are. A holder
// without actual effects is passed over.
void CBaseDo::TransformEffects(const Q2DLtGeneral& t)
{
    if (HasLayerEffects())
        m_pFX->Transform(t);
}

void CBaseDo::AddRotation(unsigned short angle)
{
    m_rotation = AddAngles(m_rotation, NormaliseAngle(angle));
}

// Climbs the parent chain. InvalidateAll also forgets the rotation centre, so the next
// GetRotationCentre takes it from the new bounds.
void CBaseDo::Relayout()
{
    InvalidateAll();
    if (m_pParent != nullptr)
        m_pParent->Relayout();
}

// Acts only if the effects are present and their enabled state equals from, then reverses it. The
// rectangle collects the bounds before and after the switch, so both the old and the new area get
// redrawn.
void CBaseDo::Toggle3dEffects(CRect* pInvalid, bool from)
{
    // Read first: asking for an effect to change may make one.
    const CDo3dBaseEffects* pRead = static_cast<const CBaseDo*>(this)->Get3dEffects();
    if (pRead == nullptr || !pRead->IsPresent() || pRead->IsEnabled() != from)
        return;
    CDo3dBaseEffects* p3d = Get3dEffects();
    if (pInvalid != nullptr)
        pInvalid->UnionRect(*pInvalid, GetBoundsRect(2));
    p3d->SetEnabled(!from);
    if (from)
        InvalidateCaches();
    if (pInvalid != nullptr)
        pInvalid->UnionRect(*pInvalid, GetBoundsRect(2));
}

void CBaseDo::InvalidateCaches()
{
    m_boundsLevel = -2;
    if (m_pFX != nullptr)
        m_pFX->InvalidateCache();
    // The list that holds the whole object (a layer, which indexes its
    // objects by their bounds) hears that they may change.
    CBaseDo* pWhole = this;
    // Climbs until a list has no holder object. For a shape in a group in a layer, the layer is
    // told about the group, which is the object it holds directly.
    for (CDoContainer* pList = m_pParent; pList != nullptr;) {
        CBaseDo* pOwner = pList->GetHolderObject();
        if (pOwner == nullptr) {
            pList->OnObjectBoundsInvalid(pWhole);
            break;
        }
        pWhole = pOwner;
        pList = pOwner->m_pParent;
    }
}

void CBaseDo::InvalidateAll()
{
    InvalidateCaches();
    m_centreSet = false;
}

// Drops the effects' cached rendering while the bounds stay valid, for changes that do not alter
// the extent.
void CBaseDo::InvalidateRendering()
{
    if (m_pFX != nullptr)
        m_pFX->InvalidateCache();
}

void CBaseDo::NotifyObservers(int code, void* pArg)
{
    if (!Observers())
        return;
    // A copy, so that an observer may detach itself while it is told.
    const CBaseDoVector observers = *Observers();
    for (const CBaseDoPtr& observer : observers)
        if (observer)
            observer->OnObservedChange(this, code, pArg);
}

void CBaseDo::RecalcBounds()
{
    if (m_boundsLevel == 2)
        return;
    // Level -2 means nothing is cached, -1 that the work is under way, and 0 to 2 the highest kind
    // stored. BoundsMeetTheMinimum relies on the difference between the first two.
    m_boundsLevel = -1;
    CalcBounds();
    m_snapBoxCurrent = false;
}

void CBaseDo::PrefetchForBounds(int step) const
{
    if (step == 0)
        PrefetchForRender(0);
    else if (step == 1 && m_pFX != nullptr)
        __builtin_prefetch(m_pFX);
}

// The level becomes the kind just stored, and lower kinds are then taken as valid, so the kinds
// have to be stored in the order 0, 1, 2.
void CBaseDo::SetCachedBounds(int kind, const CRect& rect)
{
    if (kind < 0 || kind > 2)
        return;
    CRect r = rect;
    if (m_pParent != nullptr) {
        if (DoRect::Width(r) <= 0) {
            // An empty box at 100 becomes 100..101. At INT_MAX there is no room to the right, so
            // left is first pulled back by one to keep the sum from overflowing.
            r.left = std::min(r.left, static_cast<LONG>(INT_MAX - 1));
            r.right = r.left + 1;
        }
        if (DoRect::Height(r) <= 0) {
            r.top = std::min(r.top, static_cast<LONG>(INT_MAX - 1));
            r.bottom = r.top + 1;
        }
    }
    m_bounds[kind] = r;
    m_boundsLevel = static_cast<signed char>(kind);
}

void CBaseDo::RebuildSnapBox()
{
    // The box of the outline in the object's own orientation; the points are
    // placed on it and turned back with the orientation when asked for.
    Q2DOutline outline;
    GetExpandedOutline(&outline, 1);
    // Without an inverse the outline cannot be turned back, so the snap box is the upright box of
    // the outline as placed, and GetSnapPoints uses its points untransformed.
    m_snapBoxTransformed = m_transform.HasInverse() != FALSE;
    if (m_snapBoxTransformed)
        m_transform.GetInverse().ApplyTo(outline);
    m_snapBox = outline.GetBBox();
    m_snapBoxCurrent = true;
}

// Fills in the middle of the bounds on first use. From then on the centre is fixed and moves with
// Transform, until InvalidateAll forgets it.
CPoint CBaseDo::GetRotationCentre()
{
    if (!m_centreSet)
        ResetRotationCentre();
    return m_rotationCentre;
}

void CBaseDo::ResetRotationCentre()
{
    m_rotationCentre = DoRect::Centre(GetBoundsRect(0));
    m_centreSet = true;
}

void CBaseDo::SetRotationCentre(const CPoint& centre)
{
    m_rotationCentre = centre;
    m_centreSet = true;
}

void CBaseDo::AddObserver(CBaseDo* pObserver)
{
    if (!Observers())
        Rare().pObservers = std::make_unique<CBaseDoVector>();
    // Duplicates are not filtered: an observer added twice is told twice, and RemoveObserver takes
    // out one entry per call.
    Observers()->emplace_back(pObserver);
}

void CBaseDo::RemoveObserver(CBaseDo* pObserver)
{
    CBaseDoVector* pObservers = Observers();
    if (pObservers == nullptr)
        return;
    auto it = std::find_if(pObservers->begin(), pObservers->end(),
                           [pObserver](const CBaseDoPtr& p) { return p.Get() == pObserver; });
    if (it != pObservers->end())
        pObservers->erase(it);
    // Gives up the empty vector, and the rare part with it if nothing else is held there. The
    // local pointer is dangling after this.
    if (pObservers->empty())
        SetObservers(nullptr);
}

bool CBaseDo::HasLayerEffects() const
{
    return m_pFX != nullptr && m_pFX->HasEffects();
}

bool CBaseDo::HasInnerLayerEffects() const
{
    return m_pFX != nullptr && m_pFX->HasEffects() && m_pFX->HasInnerEffects();
}

bool CBaseDo::Has3dEffects() const
{
    const CDo3dBaseEffects* p3d = Get3dEffects();
    return p3d != nullptr && p3d->IsPresent();
}

CBaseDo* CBaseDo::Clone() const
{
    CObject* pObject = GetRuntimeClass()->CreateObject();
    CBaseDo* pClone = dynamic_cast<CBaseDo*>(pObject);
    // CreateObject yields null for a class without dynamic creation, and the cast then gives null
    // too. Deleting a null pointer does nothing, so one branch covers both failures.
    if (pClone == nullptr) {
        delete pObject;
        return nullptr;
    }
    pClone->CopyFrom(*this);
    return pClone;
}

// The setting is read once per run, on the first call, with 6 as the fallback; a later change to
// the registry is not noticed. call_once lets several threads make that first call together.
int CBaseDo::GetWireBoxLimit()
{
    static int limit = 6;
    static std::once_flag read;
    std::call_once(read, [] {
        DWORD value = 6;
        if (QCAppRegistry::Instance().GetRegistry(0).Get(nullptr, _T("Wire Box Limit"), value))
            limit = static_cast<int>(value);
    });
    return limit;
}

// The order of the fields is the file format: each schema test decides whether a field is in the
// record at all, so moving one or loosening its test shifts everything read after it.
void CBaseDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 18);
    Kernel::CRefCount::Serialize(ar);
    if (schema >= 14) {
        if (ar.IsLoading()) {
            EffectsHolder().Serialize(ar);
        } else if (m_pFX != nullptr) {
            m_pFX->Serialize(ar);
        } else {
            // An object without a holder still writes a default effects record, because the
            // loading side expects one in this place.
            CDoFX none(this);
            none.Serialize(ar);
        }
    }
    if (schema >= 16)
        QCFF::Serialize(ar, m_centreSet);
    else if (ar.IsLoading())
        m_centreSet = false;
    QCFF::Serialize(ar, static_cast<POINT&>(m_rotationCentre));
    QCFF::Serialize(ar, m_rotation);
    unsigned long flags = m_flags;
    QCFF::Serialize(ar, flags);
    // Read through a local because GetName may return the shared empty string; StoreName then
    // allocates only for a name that is not empty.
    CString name = GetName();
    QCFF::Serialize(ar, name);
    if (ar.IsLoading()) {
        StoreName(name);
        m_flags = static_cast<DWORD>(flags);
        m_rotation = NormaliseAngle(m_rotation);
        InvalidateCaches();
        m_pParent = nullptr;
    }
    if (schema >= 18)
        m_transform.Serialize(ar);
    else if (schema >= 13)
        ReadOldTransform(ar, &m_transform, 2);
    if (schema >= 13)
        QCFF::SerializeAsDWord(ar, m_canConnect);
    if (schema >= 12) {
        if (ar.IsStoring()) {
            CBaseDoVector none;
            SerializePtrVector(ar, Observers() ? *Observers() : none);
        } else {
            CBaseDoVector observers;
            SerializePtrVector(ar, observers);
            // Only connectors watch objects, and only objects they can be
            // glued to: nothing watches itself or a connector. Any other list
            // is damage, and could only keep objects alive in a ring.
            for (const CBaseDoPtr& observer : observers)
                if (observer.Get() == this || (observer && (observer->IsConnectable() || !IsConnectable())))
                    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            SetObservers(std::make_unique<CBaseDoVector>(std::move(observers)));
        }
    }
    if (schema >= 17) {
        if (ar.IsStoring()) {
            Q2DArrayPoint none;
            (ConnectionPoints() ? *ConnectionPoints() : none).Serialize(ar);
        } else {
            Q2DArrayPoint read;
            read.Serialize(ar);
            SetConnectionPoints(read);
        }
    } else if (schema >= 12) {
        // The older point array kept 1/1440 inch.
        CArrayPoint old;
        old.Serialize(ar);
        Q2DArrayPoint read;
        // One old inch, 1440 units, becomes 72000. The LL factor makes the product 64 bits wide,
        // so a large old coordinate reaches Clamp without overflowing first.
        for (int i = 0; i < old.GetSize(); ++i)
            read.Add(DoRect::Clamp(old[i].x * 50LL), DoRect::Clamp(old[i].y * 50LL));
        SetConnectionPoints(read);
    }
    if (schema >= 11 && schema <= 14) {
        // Older records keep the effects after everything else, sized under
        // the transform they carry; the object's transform rescales them.
        EffectsHolder().Serialize(ar);
        m_pFX->ApplyLoadedTransform(m_transform);
    }
    // Loading made a holder even for an object with plain effects; dropping it here restores the
    // rule that null means default.
    if (ar.IsLoading())
        DropDefaultEffectsHolder();
}
