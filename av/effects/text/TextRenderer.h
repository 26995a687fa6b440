// Draws a laid-out column of title text into a drawing context: each run of
// glyphs that share attributes in its font, filled with its brush (a title
// attribute's fill and transparency, a plain colour attribute's colour, or
// the default colour) and outlined with its pen. Selected runs are drawn in
// black on white across the run's advance and the line's height. Lines the
// context cannot show are skipped.
#pragma once

#include "effects/draw/Brush.h"
#include "effects/draw/Pen.h"
#include "effects/text/TextVisitor.h"

#include <windef.h>

#include <optional>

namespace QuarnAV {

class CGDIContext;

class CTextRenderer : public CTextVisitor
{
public:
    CTextRenderer(CGDIContext& context, bool forOutput, COLORREF defaultColour);

    // Under the text engine's lock; the context's stacks are as before after it.
    void RenderColumn(const Story::CColumn& column);

protected:
    bool AcceptLine(const CRect& box) override;
    void BeginRun(const Story::CGlyphAtts& atts, bool selected) override;
    void EndRun() override;
    void AddText(const CPoint& pen, const CString& text, const CDWordArray& advances) override;

private:
    CGDIContext& m_context;
    bool m_forOutput;
    COLORREF m_defaultColour;
    bool m_selected { false };
    std::optional<CBrush> m_brush;
    std::optional<CPen> m_pen;
};

} // namespace QuarnAV
