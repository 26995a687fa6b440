// Draws a laid-out column of title text into a drawing context: each run of
// glyphs that share attributes in its font, filled with its brush (the fill
// attribute's fill, a plain colour attribute's colour, or the default
// colour, with the transparency attribute's transparency) and outlined with
// its pen attribute's pen; underlined and struck out by its font. Leader
// lines are drawn with the run's brush. Selected runs are drawn in black on
// white across the run's advance and the line's height. Lines the context
// cannot show are skipped.
#pragma once

#include "effects/draw/Brush.h"
#include "effects/draw/Pen.h"
#include "effects/text/TextVisitor.h"

#include <windef.h>

#include <memory>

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
    void AddLine(int a, int b, int w) override;

private:
    CGDIContext& m_context;
    bool m_forOutput;
    COLORREF m_defaultColour;
    bool m_selected { false };
    std::unique_ptr<CBrush> m_brush;
    std::unique_ptr<CPen> m_pen;
};

} // namespace QuarnAV
