// The attributes of one paragraph: alignment, leading, indents, the space
// above and below it, the spacing of its even tab stops and its explicit
// tab stops.
#pragma once

#include "StoryForward.h"
#include "TabStops.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afx.h>

#include <array>

namespace Story {

enum ParaInt {
    ParaIntAlign = 0,        // 0 left, 1 centre, 2 right, 3 justified but the last line, 4 every line justified
    ParaIntLeadingType = 1,  // 0 and 3: the float leading scales the font's line; 1 exact; 2 extra
    ParaIntLeading = 2,      // leading of types 1 and 2, in the root's units
    ParaIntLeftIndent = 3,
    ParaIntRightIndent = 4,
    ParaIntFirstIndent = 5,  // the first line's indent from the left indent (may be negative)
    ParaIntSpaceAbove = 6,   // before the paragraph, unless it starts a column
    ParaIntSpaceBelow = 7,   // after the paragraph
    ParaIntTabSpacing = 8,   // tab stops this far apart from the line's start; 0: a tab is twice the font size
    ParaIntCount = 16
};

// Alignments beyond the first three.
enum ParaAlign { ParaAlignJustify = 3, ParaAlignForceJustify = 4 };

enum ParaFloat {
    ParaFloatLeading = 0,  // factor of the font's line height for types 0 and 3
    ParaFloatCount = 4
};

class CParaAtts : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CParaAtts)
public:
    CParaAtts();
    CParaAtts(const CParaAtts& other);
    CParaAtts& operator=(const CParaAtts&) = delete;

    int GetInt(int i) const { return i >= 0 && i < ParaIntCount ? m_ints[i] : 0; }
    double GetFloat(int i) const { return i >= 0 && i < ParaFloatCount ? m_floats[i] : 0; }
    void SetInt(int i, int v) { if (i >= 0 && i < ParaIntCount) m_ints[i] = v; }
    void SetFloat(int i, double v) { if (i >= 0 && i < ParaFloatCount) m_floats[i] = v; }
    const CTabStops& GetTabStops() const { return m_tabs; }
    void SetTabStops(const CTabStops& tabs) { m_tabs = tabs; }
    bool operator==(const CParaAtts& other) const
    {
        return m_ints == other.m_ints && m_floats == other.m_floats && m_tabs == other.m_tabs;
    }

    // The first form (schema 10) holds eight integers and knows neither the
    // first-line indent, the spacing nor justified text; the second (11)
    // knows no explicit tab stops. A set is written in the first form that
    // holds all it uses, and reading an older form leaves off what it lacks.
    void Serialize(CArchive& ar) override;

private:
    std::array<int, ParaIntCount> m_ints {};
    std::array<double, ParaFloatCount> m_floats {};
    CTabStops m_tabs;
};

class CParaAttsDelta : public Kernel::CRefCount
{
public:
    void SetInt(int i, int v);
    void SetFloat(int i, double v);
    // The change of the explicit tab stops (none: they stay).
    void SetTabStopsDelta(CTabStopsDelta* pDelta) { m_tabs = pDelta; }
    const CTabStopsDelta* GetTabStopsDelta() const { return m_tabs.Get(); }
    bool IsEmpty() const { return m_intMask == 0 && m_floatMask == 0 && !m_tabs; }
    CParaAtts* Apply(const CParaAtts& base) const;

private:
    unsigned m_intMask { 0 };
    unsigned m_floatMask { 0 };
    std::array<int, ParaIntCount> m_ints {};
    std::array<double, ParaFloatCount> m_floats {};
    Kernel::CPtr<CTabStopsDelta> m_tabs;
};

// What a run of paragraphs has in common, as CGlyphAttsRange does for glyphs.
class CParaAttsRange : public Kernel::CRefCount
{
public:
    CParaAttsRange() = default;
    explicit CParaAttsRange(const CParaAtts& atts) { Add(atts); }

    void Add(const CParaAtts& atts);
    // The paragraphs first..last (last excluded).
    void AddStory(const CStory& story, int firstPara, int lastPara);
    bool IsEmpty() const { return !m_values; }
    const CParaAtts* GetValues() const { return m_values.Get(); }
    bool IsIntMixed(int i) const { return (m_intMixed >> i) & 1u; }
    bool IsFloatMixed(int i) const { return (m_floatMixed >> i) & 1u; }
    bool AreTabStopsMixed() const { return m_tabsMixed; }
    bool operator==(const CParaAttsRange& other) const;
    // Tab stops the paragraphs share are carried whole: the delta replaces
    // the stops of the paragraphs it meets.
    CParaAttsDelta* MakeDelta() const;
    // Schema 11 adds the mixed flag of the tab stops, written only when set.
    void Serialize(CArchive& ar);

private:
    Kernel::CPtr<CParaAtts> m_values;
    unsigned m_intMixed { 0 };
    unsigned m_floatMixed { 0 };
    bool m_tabsMixed { false };
};

} // namespace Story
