/*
 * Holds the attributes of a run of characters, describes changes to them and sums up what a
 * stretch of text has in common. A range takes in sets one after another, remembers the first and
 * marks whatever differs from it. From that it can make a delta of the uniform attributes, and a
 * delta applied to a base set yields a new set, leaving the base as it was. Colour and client
 * attributes are objects shared by pointer, which is why they are made immutable when they enter a
 * set by loading or by a delta.
 */
#include "Story/GlyphAtts.h"
#include "Story/Story.h"

#include <Common/FF.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Story {

// The number given here stays put; the version that governs the layout of the data is the one
// Serialize writes itself.
IMPLEMENT_SERIAL(CGlyphAtts, CObject, 10)

namespace {

// Sizes and offsets beyond this are damage, not text.
constexpr int kMaxSize = 72000 * 200;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
long RoundGlyph(double v)
{
    return static_cast<long>(std::floor(v + 0.5));
}

} // namespace

CGlyphAtts::CGlyphAtts()
{
    m_ints[GlyphIntSize] = 24 * 1000;  // 24 points
    m_ints[GlyphIntWeight] = 400;
    m_floats[GlyphFloatWidth] = 1.0;
    m_face = L"DejaVu Sans";
}

// The reference count is not copied: a new set starts its own. Colour and client attributes are
// shared with the original, not cloned.
CGlyphAtts::CGlyphAtts(const CGlyphAtts& other)
    : CObject(), Kernel::CRefCount(), m_ints(other.m_ints), m_floats(other.m_floats), m_face(other.m_face),
      m_colour(other.m_colour), m_atts(other.m_atts)
{
}

// Looks only at what changes the glyphs' shape. Underline, strikeout, kerning, colour and offsets
// may differ, so the layout can still kern across two such sets.
bool CGlyphAtts::IsSameFont(const CGlyphAtts& other) const
{
    return m_ints[GlyphIntSize] == other.m_ints[GlyphIntSize] && m_ints[GlyphIntWeight] == other.m_ints[GlyphIntWeight] &&
           m_ints[GlyphIntItalic] == other.m_ints[GlyphIntItalic] &&
           m_floats[GlyphFloatWidth] == other.m_floats[GlyphFloatWidth] && m_face.CompareNoCase(other.m_face) == 0;
}

namespace {

bool SameAtt(const CAtt* a, const CAtt* b)
{
    // Two absent attributes are equal, while an absent one never equals a present one.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a == b || a->IsEqual(*b);
}

bool IsClientSlot(int type) { return type >= GlyphAttFirstClient && type < GlyphAttTypeCount; }

} // namespace

// Stricter than IsSameFont: here face names that differ only in case make the sets unequal.
bool CGlyphAtts::operator==(const CGlyphAtts& other) const
{
    if (m_ints != other.m_ints || m_floats != other.m_floats || m_face != other.m_face)
        return false;
    for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t)
        if (!SameAtt(m_atts[size_t(t)].Get(), other.m_atts[size_t(t)].Get()))
            return false;
    return SameAtt(m_colour.Get(), other.m_colour.Get());
}

CAtt* CGlyphAtts::Get(int type) const
{
    if (type == GlyphAttColour)
        return m_colour.Get();
    return IsClientSlot(type) ? m_atts[size_t(type)].Get() : nullptr;
}

// Types outside the client slots are ignored, and a null attribute empties the slot.
void CGlyphAtts::Set(int type, CAtt* pAtt)
{
    if (IsClientSlot(type))
        m_atts[size_t(type)] = pAtt;
}

bool CGlyphAtts::HasClientAtts() const
{
    return std::any_of(m_atts.begin(), m_atts.end(), [](const Kernel::CPtr<CAtt>& p) { return bool(p); });
}

// Offsets are stored as fractions of the size, so they scale with it: 0.25 at a size of 24000
// gives 6000.
CPoint CGlyphAtts::GetAbsOffset() const
{
    const double size = m_ints[GlyphIntSize];
    return CPoint(RoundGlyph(m_floats[GlyphFloatOffsetX] * size), RoundGlyph(m_floats[GlyphFloatOffsetY] * size));
}

void CGlyphAtts::GetLogFont(LOGFONTW& font) const
{
    std::memset(&font, 0, sizeof(font));
    // A negative height asks GDI for the em height rather than the height of the character cell.
    font.lfHeight = -m_ints[GlyphIntSize];
    font.lfWidth = 0;
    font.lfWeight = m_ints[GlyphIntWeight];
    font.lfItalic = m_ints[GlyphIntItalic] ? 1 : 0;
    font.lfUnderline = m_ints[GlyphIntUnderline] ? 1 : 0;
    font.lfStrikeOut = m_ints[GlyphIntStrikeOut] ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font.lfQuality = ANTIALIASED_QUALITY;
    // Longer names are cut to leave the last place free, where the zero from the memset ends the
    // string.
    const int n = std::min(m_face.GetLength(), LF_FACESIZE - 1);
    for (int i = 0; i < n; ++i)
        font.lfFaceName[i] = m_face[i];
}

void CGlyphAtts::Serialize(CArchive& ar)
{
    int schema = 10;
    // Writes the lowest schema that can hold the set: strikeout or any client attribute needs 12,
    // kerning alone needs 11, and a set with none of these stays at 10.
    if (ar.IsStoring())
        schema = m_ints[GlyphIntStrikeOut] != 0 || HasClientAtts() ? 12 : m_ints[GlyphIntKerning] != 0 ? 11 : 10;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 12))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The whole array is stored under every schema, so the loops for reading and writing are the
    // same.
    for (int& v : m_ints)
        QCFF::Serialize(ar, v);
    // Older schemas give these slots no meaning, so the values just read are discarded. Schema 10
    // loses both kerning and strikeout, schema 11 only strikeout.
    if (ar.IsLoading() && schema == 10)
        m_ints[GlyphIntKerning] = 0;
    if (ar.IsLoading() && schema < 12)
        m_ints[GlyphIntStrikeOut] = 0;
    for (double& v : m_floats)
        QCFF::Serialize(ar, v);
    QCFF::Serialize(ar, m_face);
    if (ar.IsStoring()) {
        ar.WriteObject(m_colour.Get());
        if (schema > 11) {
            // Bit t stands for slot t, so slot 5 adds 32. The objects follow in rising slot order
            // without their numbers, and the loader must walk the bits in the same order.
            unsigned long mask = 0;
            for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t)
                if (m_atts[size_t(t)])
                    mask |= 1ul << t;
            QCFF::Serialize(ar, mask);
            for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t)
                if (m_atts[size_t(t)])
                    ar.WriteObject(m_atts[size_t(t)].Get());
        }
        return;
    }
    // A size must be positive and at most 14400000, since widths, heights and offsets are all
    // multiplied by it.
    if (m_ints[GlyphIntSize] <= 0 || m_ints[GlyphIntSize] > kMaxSize || m_face.GetLength() > 256)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The finite test is needed besides the limit, because NaN compares false with 1000 and would
    // pass.
    for (double v : m_floats)
        if (!std::isfinite(v) || std::fabs(v) > 1000)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CColorAtt));
    m_colour = static_cast<CColorAtt*>(pObject);
    if (m_colour)
        m_colour->MakeImmutable();
    // Clears what the object held before, ahead of the return for older schemas, which carry no
    // slots.
    for (auto& att : m_atts)
        att = nullptr;
    if (schema < 12)
        return;
    unsigned long mask = 0;
    QCFF::Serialize(ar, mask);
    // Refuses bits above the last slot and below the first client slot, since no object could be
    // placed for them.
    if (mask >> GlyphAttTypeCount != 0 || (mask & ((1ul << GlyphAttFirstClient) - 1)) != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t) {
        if (!((mask >> t) & 1ul))
            continue;
        Kernel::CPtr<CAtt> att(static_cast<CAtt*>(ar.ReadObject(RUNTIME_CLASS(CAtt))));
        // Each slot holds only its own kind of attribute.
        if (!att || att->GetGlyphAttType() != t)
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        att->MakeImmutable();
        m_atts[size_t(t)] = att;
    }
}

// The mask, not the value, records a change, so setting 0 is a change like any other. Indexes out
// of range are ignored.
void CGlyphAttsDelta::SetInt(int i, int v)
{
    if (i < 0 || i >= GlyphIntCount)
        return;
    m_ints[static_cast<size_t>(i)] = v;
    m_intMask |= 1u << i;
}

// A null attribute is a real change here: Apply will empty that slot in the new set.
void CGlyphAttsDelta::SetAtt(int type, CAtt* pAtt)
{
    if (!IsClientSlot(type))
        return;
    m_atts[size_t(type)] = pAtt;
    m_attMask |= 1u << type;
}

void CGlyphAttsDelta::SetFloat(int i, double v)
{
    if (i < 0 || i >= GlyphFloatCount)
        return;
    m_floats[static_cast<size_t>(i)] = v;
    m_floatMask |= 1u << i;
}

// Returns a newly allocated set that the caller takes over. Attributes without a mask bit or flag
// keep the base's value.
CGlyphAtts* CGlyphAttsDelta::Apply(const CGlyphAtts& base) const
{
    auto* p = new CGlyphAtts(base);
    for (int i = 0; i < GlyphIntCount; ++i)
        if (ChangesInt(i))
            p->SetInt(i, m_ints[static_cast<size_t>(i)]);
    for (int i = 0; i < GlyphFloatCount; ++i)
        if (ChangesFloat(i))
            p->SetFloat(i, m_floats[static_cast<size_t>(i)]);
    if (m_hasFace)
        p->SetFace(m_face);
    if (m_hasColour) {
        // A colour change with a null colour is allowed and takes away the set's own colour.
        if (m_colour)
            m_colour->MakeImmutable();
        p->SetColorAtt(m_colour);
    }
    for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t) {
        if (!ChangesAtt(t))
            continue;
        if (m_atts[size_t(t)])
            m_atts[size_t(t)]->MakeImmutable();
        p->Set(t, m_atts[size_t(t)]);
    }
    return p;
}

void CGlyphAttsRange::Add(const CGlyphAtts& atts)
{
    // The first set is copied as the yardstick, and later ones are compared with it alone. Sizes
    // 10, 12, 10 mark the size as mixed at the second set, and the third does not undo that.
    if (!m_values) {
        m_values = new CGlyphAtts(atts);
        return;
    }
    for (int i = 0; i < GlyphIntCount; ++i)
        if (m_values->GetInt(i) != atts.GetInt(i))
            m_intMixed |= 1u << i;
    for (int i = 0; i < GlyphFloatCount; ++i)
        if (m_values->GetFloat(i) != atts.GetFloat(i))
            m_floatMixed |= 1u << i;
    // Case is ignored, as in IsSameFont, so two spellings of one face do not count as mixed.
    m_faceMixed = m_faceMixed || m_values->GetFace().CompareNoCase(atts.GetFace()) != 0;
    m_colourMixed = m_colourMixed || !SameAtt(m_values->GetColorAtt(), atts.GetColorAtt());
    for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t)
        if (!SameAtt(m_values->Get(t), atts.Get(t)))
            m_attMixed |= 1u << t;
}

void CGlyphAttsRange::AddStory(const CStory& story, int first, int last)
{
    first = std::max(first, 0);
    // The bound allows one glyph beyond the client count. A range that is empty after clamping
    // adds nothing.
    last = std::min(last, story.GetClientGlyphCount() + 1);
    const CGlyphAtts* pPrevious = nullptr;
    for (int glyph = first; glyph < last; ++glyph) {
        const CGlyphAtts& atts = story.GetGlyphAtts(glyph);
        // Sets are shared: a run of one set is compared once.
        if (&atts != pPrevious)
            Add(atts);
        pPrevious = &atts;
    }
}

bool CGlyphAttsRange::operator==(const CGlyphAttsRange& other) const
{
    // Two empty ranges are equal. Settling this first keeps the comparison below from following a
    // null m_values.
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty();
    return m_intMixed == other.m_intMixed && m_floatMixed == other.m_floatMixed && m_faceMixed == other.m_faceMixed &&
           m_colourMixed == other.m_colourMixed && m_attMixed == other.m_attMixed && *m_values == *other.m_values &&
           SameAtt(m_values->GetColorAtt(), other.m_values->GetColorAtt());
}

// Mixed attributes are left out, so applying the delta leaves each set its own value for them. An
// empty range gives a delta that changes nothing. The caller takes over the result.
CGlyphAttsDelta* CGlyphAttsRange::MakeDelta() const
{
    auto* pDelta = new CGlyphAttsDelta;
    if (!m_values)
        return pDelta;
    for (int i = 0; i < GlyphIntCount; ++i)
        if (!IsIntMixed(i))
            pDelta->SetInt(i, m_values->GetInt(i));
    for (int i = 0; i < GlyphFloatCount; ++i)
        if (!IsFloatMixed(i))
            pDelta->SetFloat(i, m_values->GetFloat(i));
    if (!m_faceMixed)
        pDelta->SetFace(m_values->GetFace());
    // Text without a colour of its own keeps whatever it has.
    if (!m_colourMixed && m_values->GetColorAtt() != nullptr)
        pDelta->SetColorAtt(static_cast<CColorAtt*>(m_values->GetColorAtt()->MakeMutableCopy()));
    // The client slots are carried as they are, present or not.
    for (int t = GlyphAttFirstClient; t < GlyphAttTypeCount; ++t)
        if (!IsAttMixed(t))
            pDelta->SetAtt(t, m_values->Get(t) ? m_values->Get(t)->MakeMutableCopy() : nullptr);
    return pDelta;
}

void CGlyphAttsRange::Serialize(CArchive& ar)
{
    // The mask of mixed client slots is stored only when it has bits, and schema 11 announces it;
    // otherwise the older form is enough.
    int schema = ar.IsStoring() && m_attMixed != 0 ? 11 : 10;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 11))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    bool empty = IsEmpty();
    QCFF::Serialize(ar, empty);
    // Loading fills locals first. The members are replaced only after the masks are checked and
    // the values are read, so an exception on the way leaves the range as it was.
    unsigned long intMixed = m_intMixed, floatMixed = m_floatMixed;
    QCFF::Serialize(ar, intMixed);
    QCFF::Serialize(ar, floatMixed);
    bool faceMixed = m_faceMixed, colourMixed = m_colourMixed;
    QCFF::Serialize(ar, faceMixed);
    QCFF::Serialize(ar, colourMixed);
    unsigned long attMixed = m_attMixed;
    if (schema > 10)
        QCFF::Serialize(ar, attMixed);
    if (ar.IsStoring()) {
        if (!empty)
            m_values->Serialize(ar);
        return;
    }
    // A bit past the last attribute of its kind means damaged data and is refused.
    if (intMixed >> GlyphIntCount != 0 || floatMixed >> GlyphFloatCount != 0 || attMixed >> GlyphAttTypeCount != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    Kernel::CPtr<CGlyphAtts> values;
    if (!empty) {
        values = new CGlyphAtts;
        values->Serialize(ar);
    }
    m_values = values;
    m_intMixed = static_cast<unsigned>(intMixed);
    m_floatMixed = static_cast<unsigned>(floatMixed);
    m_faceMixed = faceMixed;
    m_colourMixed = colourMixed;
    // Bits below the first client slot are masked off rather than refused, because Add never sets
    // them.
    m_attMixed = static_cast<unsigned>(attMixed) & ~((1u << GlyphAttFirstClient) - 1);
}

} // namespace Story
