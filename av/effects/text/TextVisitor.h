// Walks a composed column of title text line by line and run by run. A run
// is the glyphs of a line that share their attributes (and lie all inside
// or all outside the selection); its characters are gathered with their
// advances and handed on as one piece of text at the pen position. A tab is
// a move, and a move is a space of that width, unless the explicit stop it
// reached has a leader: leader characters fill it (their advances adding up
// to its width) or a leader line runs across it. The caller holds the text
// engine's lock for the walk.
#pragma once

#include <afxcoll.h>
#include <atltypes.h>

namespace Story {
class CColumn;
class CGlyphAtts;
struct CLine;
struct CTabStop;
}

namespace QuarnAV {

class CTextVisitor
{
public:
    CTextVisitor(const CTextVisitor&) = delete;
    CTextVisitor& operator=(const CTextVisitor&) = delete;
    virtual ~CTextVisitor() = default;

    void VisitColumn(const Story::CColumn& column);
    // Glyphs first..last (last excluded) of the story; empty when last <= first.
    void SetSelection(int first, int last);

protected:
    CTextVisitor() = default;

    // False skips the line; box in the column's units.
    virtual bool AcceptLine(const CRect&) { return true; }
    virtual void BeginRun(const Story::CGlyphAtts&, bool /*selected*/) {}
    virtual void EndRun() {}
    virtual void AddChar(wchar_t ch, int advance);
    void Move(int width);
    // A leader line of thickness a, b below the baseline, across width w;
    // here only the move.
    virtual void AddLine(int a, int b, int w);
    void Flush();
    // A gathered piece of text with its baseline's start at pen.
    virtual void AddText(const CPoint& pen, const CString& text, const CDWordArray& advances) = 0;

    // Only glyphs inside the selection are walked.
    void SetSelectionOnly(bool on) { m_selectionOnly = on; }
    bool IsSelected(int glyph) const { return glyph >= m_selFirst && glyph < m_selLast; }
    const CRect& GetLineBox() const { return m_lineBox; }
    int GetGatheredWidth() const { return m_sum; }

    const CPoint& GetPen() const { return m_pen; }

private:
    void VisitLine(const Story::CColumn& column, const Story::CLine& line);
    void VisitTab(const Story::CTabStop* stop, const Story::CGlyphAtts& atts, int width);

    CPoint m_pen { 0, 0 };
    CString m_text;
    CDWordArray m_advances;
    int m_sum { 0 };
    CRect m_lineBox { 0, 0, 0, 0 };
    int m_selFirst { 0 };
    int m_selLast { 0 };
    bool m_selectionOnly { false };
};

} // namespace QuarnAV
