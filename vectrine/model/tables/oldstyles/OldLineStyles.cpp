/*
 * Keeps the attributes of the older line styles: it copies, compares, stores and blends their
 * width, colour and line ends. A style owns its two ends; the constructor and the setters put a
 * CLeTable in place of null, so the rest uses them unchecked. Reading an archive goes through the
 * same setters. Blending depends on the kinds of both styles: a pair that a class does not handle
 * itself is passed to the other style with the step counted from the opposite end.
 */
#include "model/tables/oldstyles/OldLineStyles.h"

#include "model/colour/ColourArithmetic.h"
#include "model/tables/oldstyles/StyleVersion.h"

IMPLEMENT_SERIAL(CLsBase, CObjectWa, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CLsSolid, CLsBase, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CLsNone, CLsBase, VERSIONABLE_SCHEMA | 10)

namespace {

// The version written to archives. A new field needs a higher number and its own check in
// Serialize, or older archives will be read out of step.
constexpr int kLineVersion = 18;
// The width a stored 0 stands for: one point.
constexpr int kThinnest = 20;

// An end read from the archive, held by the style alone.
CLeBase* ReadEnd(CArchive& ar)
{
    // ReadObject throws when the stored object is not a CLeBase, which is what makes the cast
    // below valid.
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CLeBase));
    if (pObject == nullptr)
        return new CLeTable;
    // The style deletes its ends, so an object that the archive also hands to another owner would
    // be deleted twice.
    if (!ar.IsUnsharedRead(pObject))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return static_cast<CLeBase*>(pObject);
}

} // namespace

CLsBase::CLsBase() : m_colour(RGB(0, 0, 0), nullptr), m_pStart(new CLeTable), m_pFinish(new CLeTable) {}

CLsBase::~CLsBase() = default;

// An object that is not a line style leaves this one unchanged. The ends are cloned because each
// style deletes its own, and the polygons stored by drawing are not copied.
CObjectWa* CLsBase::CopyFrom(const CObjectWa* other)
{
    const auto* style = dynamic_cast<const CLsBase*>(other);
    if (style == nullptr || style == this)
        return this;
    m_width = style->m_width;
    m_colour = style->m_colour;
    m_pStart.reset(static_cast<CLeBase*>(style->m_pStart->Clone()));
    m_pFinish.reset(static_cast<CLeBase*>(style->m_pFinish->Clone()));
    m_internalEnds = style->m_internalEnds;
    m_style17 = style->m_style17;
    m_style18 = style->m_style18;
    return this;
}

// Takes ownership and deletes the end held before; null becomes a CLeTable with index -1, which is
// no end.
void CLsBase::SetStartEnd(CLeBase* pEnd)
{
    m_pStart.reset(pEnd != nullptr ? pEnd : new CLeTable);
}

void CLsBase::SetFinishEnd(CLeBase* pEnd)
{
    m_pFinish.reset(pEnd != nullptr ? pEnd : new CLeTable);
}

// The order of the fields is the file format. Version 12, for example, holds the width, a plain
// colour with a short after it, and the two ends; fields absent from an older version keep their
// present values.
void CLsBase::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kLineVersion);
    // Storing a width of 0 also changes the style in memory, so that it matches what will be read
    // back.
    if (ar.IsStoring() && m_width == 0)
        m_width = kThinnest;
    SerializeLong(ar, m_width);
    if (ar.IsLoading() && m_width == 0)
        m_width = kThinnest;
    if (version >= 15)
        SerializeBool(ar, m_internalEnds);
    if (version >= 14) {
        // A tint the colour read next replaces.
        long unused = 0;
        SerializeLong(ar, unused);
    }
    if (version >= 13) {
        m_colour.Serialize(ar);
    } else {
        long colour = 0;
        short dropped = 0;
        SerializeLong(ar, colour);
        SerializeShort(ar, dropped);
        m_colour = CRefColour(static_cast<COLORREF>(colour), nullptr);
    }
    if (version >= 11) {
        if (ar.IsStoring()) {
            ar.WriteObject(m_pStart.get());
            ar.WriteObject(m_pFinish.get());
        } else {
            SetStartEnd(ReadEnd(ar));
            SetFinishEnd(ReadEnd(ar));
        }
    }
    if (version >= 17)
        SerializeByte(ar, m_style17);
    if (version >= 18)
        SerializeByte(ar, m_style18);
}

// Compares only what the mask names, so an empty mask finds any two styles equal.
bool CLsBase::IsEqual(const CLsBase& other, int mask) const
{
    if ((mask & MaskColour) && !(m_colour == other.m_colour))
        return false;
    if ((mask & MaskWidth) && m_width != other.m_width)
        return false;
    // Passes when the other style is of this class or one derived from it, so swapping the two can
    // change the answer.
    if ((mask & MaskKind) && !other.IsKindOf(GetRuntimeClass()))
        return false;
    if ((mask & MaskStartEnd) && !m_pStart->IsEqual(*other.m_pStart))
        return false;
    if ((mask & MaskFinishEnd) && !m_pFinish->IsEqual(*other.m_pFinish))
        return false;
    if ((mask & MaskInternal) && m_internalEnds != other.m_internalEnds)
        return false;
    return true;
}

void CLsBase::ApplyAttributes(const CLsBase& other, int mask)
{
    if (&other == this)
        return;
    if (mask & MaskWidth)
        m_width = other.m_width;
    if (mask & MaskColour)
        m_colour = other.m_colour;
    if (mask & MaskStartEnd)
        SetStartEnd(static_cast<CLeBase*>(other.m_pStart->Clone()));
    if (mask & MaskFinishEnd)
        SetFinishEnd(static_cast<CLeBase*>(other.m_pFinish->Clone()));
    if (mask & MaskInternal)
        m_internalEnds = other.m_internalEnds;
}

// Null tells the caller that this kind has no blend of its own.
CLsBase* CLsBase::Blend(const CLsBase&, int, int) const
{
    return nullptr;
}

CLsBase* CLsBase::BlendAttributes(CLsBase* pResult, const CLsBase& other, int i, int n) const
{
    pResult->m_colour = CRefColour(MixColours(m_colour.GetRGB(), other.m_colour.GetRGB(), i, n), nullptr);
    // Step i of n from this width to the other: 20 towards 60 at step 1 of 4 gives 20 + 10 = 30.
    // The ends are not blended but cloned from this style.
    pResult->m_width = m_width + ::MulDiv(other.m_width - m_width, i, n);
    pResult->SetStartEnd(static_cast<CLeBase*>(m_pStart->Clone()));
    pResult->SetFinishEnd(static_cast<CLeBase*>(m_pFinish->Clone()));
    return pResult;
}

// Fades towards no line: the width shrinks to 0 and the colour goes to white. A width of 40 at
// step 1 of 4 becomes 30. The result keeps the ends it was constructed with.
CLsBase* CLsBase::FadeAttributes(CLsBase* pResult, int i, int n) const
{
    pResult->m_width = ::MulDiv(m_width, n - i, n);
    pResult->m_colour = CRefColour(MixColours(m_colour.GetRGB(), RGB(255, 255, 255), i, n), nullptr);
    return pResult;
}

CLsBase* CLsSolid::Blend(const CLsBase& other, int i, int n) const
{
    if (other.IsNone()) {
        auto* result = new CLsSolid;
        return FadeAttributes(result, i, n);
    }
    if (other.IsSolid())
        return BlendAttributes(new CLsSolid, other, i, n);
    // Step 1 of 4 from here is step 3 of 4 from the other side. The other kind must handle a solid
    // line itself, since passing it back would recurse without end.
    return other.Blend(*this, n - i, n);
}

CLsBase* CLsNone::Blend(const CLsBase& other, int i, int n) const
{
    if (other.IsNone())
        return new CLsNone;
    return other.Blend(*this, n - i, n);
}
