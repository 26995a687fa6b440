// The attributes of one glyph: numbered integer and float values, the face,
// the colour attribute (glyph attribute 1) and the client's attributes of
// the further slots (a title's transparency and outline pen, say). Sets are
// shared between glyphs and never changed once shared: deltas make new sets.
#pragma once

#include "Atts.h"
#include "StoryForward.h"

#include <Kernel/Ptr.h>
#include <afx.h>
#include <wingdi.h>

#include <array>

namespace Story {

// Integer glyph attributes.
enum GlyphInt {
    GlyphIntSize = 0,       // font height (em) in the root's units
    GlyphIntWeight = 1,     // 100..900
    GlyphIntItalic = 2,     // 0 or 1
    GlyphIntUnderline = 3,  // 0 or 1: a line under the glyphs at the font's underline position
    GlyphIntRotation = 4,   // character rotation, tenths of a degree, anticlockwise
    GlyphIntStrikeOut = 5,  // 0 or 1: a line through the glyphs at the font's strike-out position
    GlyphIntHidden = 11,    // a glyph the layout added; drawn with the underline band
    GlyphIntAdvanceY = 14,  // older files: a vertical advance, converted on import
    GlyphIntKerning = 15,   // 1: the font's kerning pairs move the glyph's neighbour
    GlyphIntCount = 16
};

// The attribute slots of a set: the colour, then the client's own.
enum GlyphAttType {
    GlyphAttColour = 1,
    GlyphAttFirstClient = 2,
    GlyphAttTransparency = 4,  // a title's transparency
    GlyphAttPen = 5,           // a title's outline pen
    GlyphAttTypeCount = 8
};

// Float glyph attributes.
enum GlyphFloat {
    GlyphFloatWidth = 0,        // horizontal scale of the glyphs
    GlyphFloatLetterSpace = 1,  // extra advance, a fraction of the font height
    GlyphFloatOffsetX = 2,      // offset, a fraction of the font height (right)
    GlyphFloatOffsetY = 3,      // offset, a fraction of the font height (up)
    GlyphFloatCount = 8
};

class CGlyphAtts : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CGlyphAtts)
public:
    CGlyphAtts();
    CGlyphAtts(const CGlyphAtts& other);
    CGlyphAtts& operator=(const CGlyphAtts&) = delete;

    int GetInt(int i) const { return i >= 0 && i < GlyphIntCount ? m_ints[i] : 0; }
    double GetFloat(int i) const { return i >= 0 && i < GlyphFloatCount ? m_floats[i] : 0; }
    void SetInt(int i, int v) { if (i >= 0 && i < GlyphIntCount) m_ints[i] = v; }
    void SetFloat(int i, double v) { if (i >= 0 && i < GlyphFloatCount) m_floats[i] = v; }
    const CString& GetFace() const { return m_face; }
    void SetFace(const CString& face) { m_face = face; }
    CColorAtt* GetColorAtt() const { return m_colour; }
    void SetColorAtt(CColorAtt* pAtt) { m_colour = pAtt; }
    // The attribute of a slot (the colour for GlyphAttColour); null when none.
    CAtt* Get(int type) const;
    // A client slot's attribute; the colour slot and others are left alone.
    void Set(int type, CAtt* pAtt);
    bool HasClientAtts() const;

    bool IsSameFont(const CGlyphAtts& other) const;
    bool operator==(const CGlyphAtts& other) const;
    // The glyph's offset from its pen position, in the root's units (y up):
    // the offset attributes are fractions of the font height.
    CPoint GetAbsOffset() const;
    // The face as a LOGFONTW at scale 1 (height in the root's units).
    void GetLogFont(LOGFONTW& font) const;

    // The first form (schema 10) knows no kerning, the second (11) neither
    // strike-out nor client attributes: a set is written in the first form
    // that holds all it uses, and reading an older form leaves off what it
    // lacks.
    void Serialize(CArchive& ar) override;

private:
    std::array<int, GlyphIntCount> m_ints {};
    std::array<double, GlyphFloatCount> m_floats {};
    CString m_face;
    Kernel::CPtr<CColorAtt> m_colour;
    std::array<Kernel::CPtr<CAtt>, GlyphAttTypeCount> m_atts;  // client slots only
};

// Which attributes a delta changes, and to what.
class CGlyphAttsDelta : public Kernel::CRefCount
{
public:
    void SetInt(int i, int v);
    void SetFloat(int i, double v);
    void SetFace(const CString& face) { m_face = face; m_hasFace = true; }
    void SetColorAtt(CColorAtt* pAtt) { m_colour = pAtt; m_hasColour = true; }
    // A client slot's attribute (null takes it away).
    void SetAtt(int type, CAtt* pAtt);
    bool ChangesAtt(int type) const { return (m_attMask >> type) & 1u; }
    bool IsEmpty() const { return m_intMask == 0 && m_floatMask == 0 && !m_hasFace && !m_hasColour && m_attMask == 0; }
    bool ChangesInt(int i) const { return (m_intMask >> i) & 1u; }
    bool ChangesFloat(int i) const { return (m_floatMask >> i) & 1u; }
    // A new set: the base with this delta's changes.
    CGlyphAtts* Apply(const CGlyphAtts& base) const;

private:
    unsigned m_intMask { 0 };
    unsigned m_floatMask { 0 };
    std::array<int, GlyphIntCount> m_ints {};
    std::array<double, GlyphFloatCount> m_floats {};
    bool m_hasFace { false };
    CString m_face;
    bool m_hasColour { false };
    Kernel::CPtr<CColorAtt> m_colour;
    unsigned m_attMask { 0 };
    std::array<Kernel::CPtr<CAtt>, GlyphAttTypeCount> m_atts;
};

// What a run of glyphs has in common: each value that is the same over
// every set added is kept, one that differs is mixed. The delta it makes
// carries only the values that are not mixed.
class CGlyphAttsRange : public Kernel::CRefCount
{
public:
    CGlyphAttsRange() = default;
    explicit CGlyphAttsRange(const CGlyphAtts& atts) { Add(atts); }

    void Add(const CGlyphAtts& atts);
    // Every set of the glyphs first..last (last excluded).
    void AddStory(const CStory& story, int first, int last);
    bool IsEmpty() const { return !m_values; }
    // Null while empty.
    const CGlyphAtts* GetValues() const { return m_values.Get(); }
    bool IsIntMixed(int i) const { return (m_intMixed >> i) & 1u; }
    bool IsFloatMixed(int i) const { return (m_floatMixed >> i) & 1u; }
    bool IsFaceMixed() const { return m_faceMixed; }
    bool IsColourMixed() const { return m_colourMixed; }
    bool IsAttMixed(int type) const { return (m_attMixed >> type) & 1u; }
    bool operator==(const CGlyphAttsRange& other) const;
    CGlyphAttsDelta* MakeDelta() const;

    // The values as a set (the colour attribute through the archive) and the
    // mixed masks; schema 11 adds the mask of the client slots, written only
    // when one is mixed.
    void Serialize(CArchive& ar);

private:
    Kernel::CPtr<CGlyphAtts> m_values;
    unsigned m_intMixed { 0 };
    unsigned m_floatMixed { 0 };
    bool m_faceMixed { false };
    bool m_colourMixed { false };
    unsigned m_attMixed { 0 };
};

} // namespace Story
