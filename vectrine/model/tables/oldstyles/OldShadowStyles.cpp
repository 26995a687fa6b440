/*
 * Reads and writes shadow records of several generations, turns percentages and angles into a
 * transform from object to shadow, and blends one shadow into another. The transform is worked out
 * about the right bottom corner of the reference rectangle. That rectangle is not part of the
 * stored record, so it has to be set before a transform or bounds are asked for. Each class stores
 * its own version and then its parent's part. Blends with no shadow treat it as a shadow lying
 * exactly on the object, without offset, scaling or shear.
 */
#include "model/tables/oldstyles/OldShadowStyles.h"

#include "model/tables/oldstyles/StyleVersion.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransConical.h"
#include "model/transparency/WinDETransEllipse.h"
#include "model/transparency/WinDETransFourColour.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransRadial.h"
#include "model/transparency/WinDETransSolid.h"
#include "model/transparency/WinDETransSquare.h"
#include "model/transparency/WinDETransThreeColour.h"

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <algorithm>
#include <limits>
#include <cmath>

IMPLEMENT_SERIAL(CSsBase, CObjectWa, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CSsSimple, CSsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CSsSlanted, CSsSimple, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CSsNone, CSsBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kShadowVersion = 15;
constexpr int kSimpleVersion = 11;
constexpr int kSlantedVersion = 11;

// The evaluator transparency a version-14 shadow names by kind.
CRuntimeClass* TransparencyClass(LONG kind)
{
    // Kind 1 and numbers not listed here are read as a solid transparency.
    switch (kind) {
    case 0: return RUNTIME_CLASS(WinDETransNone);
    case 2: return RUNTIME_CLASS(WinDETransLinear);
    case 3: return RUNTIME_CLASS(WinDETransRadial);
    case 4: return RUNTIME_CLASS(WinDETransEllipse);
    case 5: return RUNTIME_CLASS(WinDETransConical);
    case 6: return RUNTIME_CLASS(WinDETransBitmap);
    case 7: return RUNTIME_CLASS(WinDETransFractal);
    case 8: return RUNTIME_CLASS(WinDETransSquare);
    case 9: return RUNTIME_CLASS(WinDETransFourColour);
    case 10: return RUNTIME_CLASS(WinDETransThreeColour);
    case 11: return RUNTIME_CLASS(WinDETransBlend);
    default: return RUNTIME_CLASS(WinDETransSolid);
    }
}

// A transparency read in place, for its level.
int ReadLevel(CArchive& ar, CRuntimeClass* pClass)
{
    // The object lives only long enough to take its own bytes from the archive. It must be of the
    // class that was written, or the fields after it would be read from the wrong place.
    std::unique_ptr<CObject> object(pClass->CreateObject());
    auto* transparency = dynamic_cast<WinDETrans*>(object.get());
    if (transparency == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    transparency->Serialize(ar);
    return transparency->GetLevel();
}

// Step 0 gives a and step n gives b; between them the change is rounded to the nearest, so 0 to 10
// at step 1 of 4 gives 3. n must not be 0.
int Between(int a, int b, int i, int n)
{
    return a + ::MulDiv(b - a, i, n);
}

} // namespace

// --- CSsBase -------------------------------------------------------------------------------

CSsBase::CSsBase() : m_colour(std::make_unique<WinDEFillSolid>(CRefColour(RGB(0, 0, 0), nullptr))) {}

CSsBase::~CSsBase() = default;

CObjectWa* CSsBase::CopyFrom(const CObjectWa* other)
{
    if (const auto* shadow = dynamic_cast<const CSsBase*>(other); shadow != nullptr && shadow != this) {
        m_reference = shadow->m_reference;
        // The fill is built anew, so the two shadows never share one.
        m_colour = std::make_unique<WinDEFillSolid>(shadow->GetColour());
        m_blur = shadow->m_blur;
        m_opacity = shadow->m_opacity;
    }
    return this;
}

void CSsBase::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kShadowVersion);
    // The current layout is fill, blur, opacity. Storing always uses it, whatever version the
    // shadow was loaded from.
    if (ar.IsStoring() || version >= 15) {
        m_colour->Serialize(ar);
        SerializeLong(ar, m_blur);
        SerializeLong(ar, m_opacity);
        return;
    }
    // Older shadows keep an ink first.
    long inkColour = 0;
    int tint = 100;
    // Both values are taken from the archive for each older version, though only those below 12
    // use them; from 12 on the colour and level come from the records that follow.
    SerializeLong(ar, inkColour);
    SerializeShortAsInt(ar, tint);
    if (version == 14) {
        long kind = 0;
        SerializeLong(ar, kind);
        m_colour->Serialize(ar);
        m_opacity = ReadLevel(ar, TransparencyClass(kind));
    } else if (version >= 12) {
        m_colour->Serialize(ar);
        m_opacity = ReadLevel(ar, RUNTIME_CLASS(WinDETransSolid));
    } else {
        // Before version 12 the tint in percent stands for the opacity: 50 gives 12750 / 100 =
        // 127, and 100 gives 255.
        m_opacity = tint * 255 / 100;
        m_colour->SetColour(CRefColour(static_cast<COLORREF>(inkColour), nullptr));
    }
    // Cleared first, since versions below 13 hold no blur and the object may carry one from
    // before.
    m_blur = 0;
    if (version >= 13)
        SerializeLong(ar, m_blur);
}

// The plain base has nothing to interpolate: each step is a copy of this shadow, owned by the
// caller.
CSsBase* CSsBase::Blend(const CSsBase&, int, int) const
{
    return static_cast<CSsBase*>(Clone());
}

CRect CSsBase::GetRectBounds() const
{
    CRect bounds = m_reference;
    GetShadowTransform().ApplyToMaxRect(bounds);
    // Each side moves out by 10 units per step of blur, so a blur of 4 adds 40. The sum is done in
    // 64 bits and capped, and a negative blur grows the bounds too.
    const long long grow = std::min<long long>(std::llabs(static_cast<long long>(m_blur) * 20 / 2), 0x3FFFFFFF);
    // Grown as far as the coordinate range goes (a damaged record can place
    // its shadow at the range's ends).
    const auto widened = [](LONG side, long long by) {
        return static_cast<LONG>(std::clamp<long long>(side + by, std::numeric_limits<LONG>::min(),
                                                       std::numeric_limits<LONG>::max()));
    };
    bounds.SetRect(widened(bounds.left, -grow), widened(bounds.top, -grow), widened(bounds.right, grow),
                   widened(bounds.bottom, grow));
    return bounds;
}

// --- CSsSimple -----------------------------------------------------------------------------

CObjectWa* CSsSimple::CopyFrom(const CObjectWa* other)
{
    CSsBase::CopyFrom(other);
    if (const auto* simple = dynamic_cast<const CSsSimple*>(other)) {
        m_offsetX = simple->m_offsetX;
        m_offsetY = simple->m_offsetY;
        m_scaleX = simple->m_scaleX;
        m_scaleY = simple->m_scaleY;
    } else {
        // A source without offsets, such as CSsNone, resets these to the identity. CSsSlanted's
        // Blend depends on this when it copies no shadow into its target.
        m_offsetX = m_offsetY = 0;
        m_scaleX = m_scaleY = 100;
    }
    return this;
}

void CSsSimple::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kSimpleVersion);
    CSsBase::Serialize(ar);
    SerializeShortAsInt(ar, m_offsetX);
    SerializeShortAsInt(ar, m_offsetY);
    SerializeShortAsInt(ar, m_scaleX);
    SerializeShortAsInt(ar, m_scaleY);
}

CPoint CSsSimple::OffsetAmount() const
{
    // One length serves both axes, so equal percentages move the shadow equally far across and
    // down. For a rectangle of 2000 x 1000, offsets of 10 and -5 give 100 and -50.
    const int m = std::min(GetReference().Width(), GetReference().Height());
    return CPoint(::MulDiv(m, m_offsetX, 100), ::MulDiv(m, m_offsetY, 100));
}

Q2DLtGeneral CSsSimple::GetShadowTransform() const
{
    const CRect& r = GetReference();
    const CPoint offset = OffsetAmount();
    // The corner is moved to the origin, and back at the end, so that scaling leaves it in place.
    // The offset comes before the scale and is scaled with it: 100 units at a scale of 50 percent
    // move the shadow by 50.
    Q2DLtGeneral t { Q2DLtTranslate(-r.right, -r.bottom) };
    t += Q2DLtTranslate(offset.x, offset.y);
    t += Q2DLtScale(m_scaleX * 0.01, m_scaleY * 0.01);
    t += Q2DLtTranslate(r.right, r.bottom);
    return t;
}

void CSsSimple::Interpolate(const CSsSimple& other, int i, int n, CSsSimple& result) const
{
    result.m_offsetX = Between(m_offsetX, other.m_offsetX, i, n);
    result.m_offsetY = Between(m_offsetY, other.m_offsetY, i, n);
    result.m_scaleX = Between(m_scaleX, other.m_scaleX, i, n);
    result.m_scaleY = Between(m_scaleY, other.m_scaleY, i, n);
}

CSsBase* CSsSimple::Blend(const CSsBase& other, int i, int n) const
{
    if (const auto* simple = dynamic_cast<const CSsSimple*>(&other)) {
        // The new shadow receives offsets and scales only; its reference, colour, blur and opacity
        // are those of a fresh object.
        auto* result = new CSsSimple;
        Interpolate(*simple, i, n, *result);
        return result;
    }
    if (other.IsNone()) {
        // Fades toward the identity, so the shadow slides under the object: an offset of 40 is 30
        // at step 1 of 4.
        const CSsSimple plain;
        return Blend(plain, i, n);
    }
    return other.Blend(*this, n - i, n);
}

// --- CSsSlanted ----------------------------------------------------------------------------

CSsSlanted::CSsSlanted()
{
    m_scaleY = 75;
}

CObjectWa* CSsSlanted::CopyFrom(const CObjectWa* other)
{
    CSsSimple::CopyFrom(other);
    if (const auto* slanted = dynamic_cast<const CSsSlanted*>(other)) {
        m_shearX = slanted->m_shearX;
        m_shearY = slanted->m_shearY;
    } else {
        // No shear, rather than the constructor's 31500, so that a copied upright shadow stays
        // upright.
        m_shearX = m_shearY = 0;
    }
    return this;
}

void CSsSlanted::Serialize(CArchive& ar)
{
    SerializeStyleVersion(ar, kSlantedVersion);
    CSsSimple::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_shearX) << static_cast<WORD>(m_shearY);
    } else {
        WORD x = 0, y = 0;
        ar >> x >> y;
        m_shearX = x;
        m_shearY = y;
    }
}

Q2DLtGeneral CSsSlanted::GetShadowTransform() const
{
    const CRect& r = GetReference();
    const CPoint offset = OffsetAmount();
    constexpr double kRadians = 3.14159265358979323846 / 18000;
    // Unlike in CSsSimple the offset follows scale and shear, so it keeps its full length. With
    // the constructor's values the tangent is -1 and the height 75 percent: a point 100 units
    // above the corner ends 75 above it and 75 to the side, while the bottom edge stays put.
    Q2DLtGeneral t { Q2DLtTranslate(-r.right, -r.bottom) };
    t += Q2DLtScale(m_scaleX * 0.01, m_scaleY * 0.01);
    t += Q2DLtGeneral(1, std::tan(m_shearX * kRadians), 0, 0, 1, 0);
    t += Q2DLtGeneral(1, 0, 0, std::tan(m_shearY * kRadians), 1, 0);
    t += Q2DLtTranslate(offset.x, offset.y);
    t += Q2DLtTranslate(r.right, r.bottom);
    return t;
}

CSsBase* CSsSlanted::Blend(const CSsBase& other, int i, int n) const
{
    if (const auto* slanted = dynamic_cast<const CSsSlanted*>(&other)) {
        auto* result = new CSsSlanted;
        Interpolate(*slanted, i, n, *result);
        // Turns the shorter way round. From 1000 to 35000 the increasing turn is 34000, so the
        // angle is counted back from the target instead: step 1 of 4 gives 35000 + 1500 = 36500,
        // stored as 500. A turn of exactly 18000 takes the decreasing way.
        const auto shorter = [&](int a, int b) {
            const int d = ((b - a) % 36000 + 36000) % 36000;
            const int v = d <= 17999 ? a + ::MulDiv(d, i, n) : b + ::MulDiv(((a - b) % 36000 + 36000) % 36000, n - i, n);
            return static_cast<unsigned short>((v % 36000 + 36000) % 36000);
        };
        result->m_shearX = shorter(m_shearX, slanted->m_shearX);
        result->m_shearY = shorter(m_shearY, slanted->m_shearY);
        return result;
    }
    if (other.IsNone() || dynamic_cast<const CSsSimple*>(&other) != nullptr) {
        // The other shadow becomes a slanted one with zero shear, so the second call takes the
        // branch above. A shear of 31500 then runs up through 33000 at step 1 of 3 toward 36000,
        // which is 0.
        CSsSlanted target;
        target.CopyFrom(&other);
        return Blend(target, i, n);
    }
    return other.Blend(*this, n - i, n);
}

// --- CSsNone -------------------------------------------------------------------------------

CSsBase* CSsNone::Blend(const CSsBase& other, int i, int n) const
{
    if (other.IsNone())
        return new CSsNone;
    // Fading in is the other shadow's fading out run backwards: step 1 of 4 toward an offset of 40
    // is its step 3 of 4 to nothing, which gives 10.
    return other.Blend(*this, n - i, n);
}
