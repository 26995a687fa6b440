/*
 * Splits each accepted line of a column into runs and turns the glyphs of a run into text pieces
 * with whole-unit advances. For each run VisitLine sets the pen, calls BeginRun, gathers
 * characters through AddChar and VisitTab, then calls Flush and EndRun. The gathered text, its
 * advances and their sum are shared state that Flush hands to AddText and clears, so each run
 * starts empty.
 */
#include "effects/text/TextVisitor.h"

#include <Story/Column.h>
#include <Story/FontMetrics.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV {

namespace {

LONG Round(double v) { return LONG(std::lround(v)); }

} // namespace

void CTextVisitor::SetSelection(int first, int last)
{
    m_selFirst = first;
    // A last before first is raised to first: (5, 3) becomes 5 to 5, which selects nothing.
    m_selLast = std::max(first, last);
}

void CTextVisitor::VisitColumn(const Story::CColumn& column)
{
    const Story::CLayout* layout = column.GetLayout();
    if (!layout || !layout->GetStory())
        return;
    for (int l = 0; l < column.GetLineCount(); ++l)
        VisitLine(column, column.GetLine(l));
}

void CTextVisitor::VisitLine(const Story::CColumn& column, const Story::CLine& line)
{
    const Story::CStory& story = *column.GetLayout()->GetStory();
    // The glyph count is held to the shorter of the two position arrays, since place and the loops
    // below index both of them.
    const int count = std::min<int>(line.count, int(std::min(line.x.size(), line.advance.size())));
    if (count <= 0)
        return;
    const CRect box(Round(line.startX), Round(line.top), Round(line.startX + std::max(line.width, 0.0)),
                    Round(line.bottom));
    if (!AcceptLine(box))
        return;
    m_lineBox = box;
    // Glyph places in whole units; each advance runs to the next place, so
    // the pieces of a line join without gaps.
    auto place = [&](int k) {
        // Rounding places rather than advances keeps errors from adding up. Glyphs at 0, 10.4 and
        // 20.8, each 10.4 wide, get places 0, 10, 21 and 31, so their advances are 10, 11 and 10.
        return k < count ? Round(line.startX + line.x[size_t(k)])
                         : Round(line.startX + line.x[size_t(count) - 1] + line.advance[size_t(count) - 1]);
    };
    auto attsAt = [&](int k) {
        const Story::CGlyphAtts* atts = line.GetLaidAtts(k);
        return atts ? atts : &story.GetGlyphAtts(line.first + k);
    };
    m_pen = CPoint(place(0), Round(line.baseline));
    int k = 0;
    while (k < count) {
        const Story::CGlyphAtts* atts = attsAt(k);
        const bool selected = IsSelected(line.first + k);
        int end = k + 1;
        // Attributes are compared by address, so equal attributes held in two objects still make
        // two runs.
        while (end < count && attsAt(end) == atts && IsSelected(line.first + end) == selected)
            ++end;
        if (m_selectionOnly && !selected) {
            k = end;
            continue;
        }
        // The pen is set afresh from the glyph's place, so the width of runs or characters skipped
        // before it does not shift this run.
        m_pen.x = place(k);
        BeginRun(*atts, selected);
        for (; k < end; ++k) {
            const wchar_t ch = story.GetChar(line.first + k);
            const int advance = place(k + 1) - place(k);
            if (ch == L'\r' || ch == 0)
                continue;
            if (ch == L'\t')
                VisitTab(line.GetTabStop(k), *atts, advance);
            else
                AddChar(ch, advance);
        }
        Flush();
        EndRun();
    }
}

void CTextVisitor::VisitTab(const Story::CTabStop* stop, const Story::CGlyphAtts& atts, int width)
{
    const int leader = stop ? stop->leader : Story::LeaderNone;
    if (leader == Story::LeaderChars) {
        const int charAdvance = Round(Story::CFontMetrics::GetAdvance(atts, stop->leaderChar));
        int left = width;
        // Each piece is the advance of one leader character; what the pieces do not use up is made
        // good by the move after the loop.
        for (int piece : Story::SplitLeader(width, charAdvance)) {
            AddChar(stop->leaderChar, piece);
            left -= piece;
        }
        Move(left);
        return;
    }
    if (leader == Story::LeaderLine || leader == Story::LeaderThickLine) {
        const Story::CFontLineMetrics metrics = Story::CFontMetrics::GetLine(atts);
        // The thickness is kept at one unit or more, so a thin underline in a small font does not
        // round away to nothing.
        const int t = std::max(1, int(Round(metrics.underlineThickness)));
        if (leader == Story::LeaderLine)
            AddLine(t, int(Round(metrics.underlinePos)), width);
        else
            AddLine(2 * t, -t, width);
        return;
    }
    Move(width);
}

void CTextVisitor::AddLine(int, int, int w) { Move(w); }

void CTextVisitor::AddChar(wchar_t ch, int advance)
{
    m_text += ch;
    m_advances.Add(DWORD(advance));
    m_sum += advance;
}

void CTextVisitor::Move(int width)
{
    if (width > 0)
        AddChar(L' ', width);
}

void CTextVisitor::Flush()
{
    if (m_advances.GetSize() > 0)
        AddText(m_pen, m_text, m_advances);
    m_text.Empty();
    // The pen moves on by the flushed width, so text gathered later in the same run starts where
    // this piece ended.
    m_pen.x += m_sum;
    m_advances.RemoveAll();
    m_sum = 0;
}

} // namespace QuarnAV
