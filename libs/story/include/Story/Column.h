// CColumn: one area a layout flows its story into: the flow box (in the
// root's units, y down), the measure of its lines, the shapes its lines wrap
// into, and after composing its lines. A column points back at the frame
// that shows it and at the client's own data.
#pragma once

#include "GlyphAtts.h"
#include "StoryForward.h"
#include "TabStops.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afx.h>
#include <atltypes.h>

#include <vector>

namespace Story {

// One composed line: glyphs first .. first + count - 1 of the story.
struct CLine
{
    int para { 0 };
    int first { 0 };
    int count { 0 };
    std::vector<double> x;        // each glyph's pen x
    std::vector<double> advance;  // each glyph's advance (0 for end marks)
    double left { 0 };            // where the line's measure starts (indent included)
    double startX { 0 };          // pen x of the first glyph
    double width { 0 };           // used width, trailing blanks excluded
    double baseline { 0 };
    double ascent { 0 }, descent { 0 };
    double top { 0 }, bottom { 0 };
    double rightIndent { 0 };
    bool hardEnd { false };  // ends its paragraph
    // Blanks the layout added before paragraph end marks: the glyph's place
    // in the line (its advance is the blank's) and the blank's attributes.
    std::vector<std::pair<int, Kernel::CPtr<CGlyphAtts>>> addedBlanks;
    // Where the field expander replaced attributes: one entry a glyph, the
    // set the glyph was laid out with (null: the story's). Empty when none were.
    std::vector<Kernel::CPtr<CGlyphAtts>> laidAtts;
    // The explicit stops the line's tabs reached: the tab's place in the line
    // and the stop (a tab of the even spacing has none).
    std::vector<std::pair<int, CTabStop>> tabStops;

    // The set glyph k of the line was laid out with in place of the story's; null when its own.
    const CGlyphAtts* GetLaidAtts(int k) const
    {
        return static_cast<size_t>(k) < laidAtts.size() ? laidAtts[static_cast<size_t>(k)].Get() : nullptr;
    }
    // The explicit stop the tab at place k reached; null when none.
    const CTabStop* GetTabStop(int k) const
    {
        for (const auto& tab : tabStops)
            if (tab.first == k)
                return &tab.second;
        return nullptr;
    }
};

// A polygon set the lines keep out of (style 4: they flow inside it).
struct CWrapShape
{
    std::vector<POINT> points;
    std::vector<int> counts;
    CRect borders;  // left, top, right, bottom margins
};

class CColumn : public CObject, public Kernel::CRefCount
{
public:
    CColumn() = default;

    const CRect& GetFlowBox() const { return m_flowBox; }
    void SetFlowBox(const CRect& box);
    int GetMeasure() const { return m_measure; }
    void SetMeasure(int measure);
    bool IsSingleLineOnly() const { return m_singleLine; }
    void SetIsSingleLineOnly(bool on);
    void AddWrapShape(const CWrapShape& shape);
    void RemoveWrapShapes();
    const std::vector<CWrapShape>& GetWrapShapes() const { return m_wrapShapes; }

    CObject* GetClientData() const { return m_pClientData; }
    void SetClientData(CObject* pData) { m_pClientData = pData; }
    CFrame* GetFrame() const { return m_pFrame; }
    void SetFrame(CFrame* pFrame) { m_pFrame = pFrame; }
    CLayout* GetLayout() const { return m_pLayout; }

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const CLine& GetLine(int i) const { return m_lines[static_cast<size_t>(i)]; }
    // Hints that the first line's record is read soon (a drawing of many
    // short texts asks ahead of each); nothing changes.
    void PrefetchFirstLine() const
    {
        if (!m_lines.empty())
            __builtin_prefetch(m_lines.data());
    }
    // The union of the lines' boxes (column coordinates); empty without lines.
    CRect GetBBox() const;
    double GetTextWidthUsed(bool = false) const;
    double GetTextHeightUsed(bool = true) const;
    // The first line's left end on its baseline.
    CPoint GetArtisticOrigin() const;

    void Serialize(CArchive& ar) override;

private:
    friend class CLayout;
    friend class CStory;
    void Changed();

    CRect m_flowBox { 0, 0, 0, 0 };
    int m_measure { 1 };
    bool m_singleLine { false };
    std::vector<CWrapShape> m_wrapShapes;
    CObject* m_pClientData { nullptr };
    CFrame* m_pFrame { nullptr };
    CLayout* m_pLayout { nullptr };
    std::vector<CLine> m_lines;
};

} // namespace Story
