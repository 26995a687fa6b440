/*
 * Draws a column through a GDI context as the visitor walks it. BeginRun turns a run's attributes
 * into a font, a brush and a pen and pushes them, AddText and AddLine draw with them, and EndRun
 * pops them. m_brush and m_pen own the objects whose bare pointers the context is given.
 */
#include "effects/text/TextRenderer.h"

#include "effects/draw/GDIContext.h"
#include "effects/text/TextFillAtt.h"
#include "effects/text/TextPenAtt.h"
#include "effects/text/TextTransAtt.h"
#include "engine/module/ProcessLocks.h"

#include <Story/GlyphAtts.h>

#include <afxmt.h>

namespace QuarnAV {

CTextRenderer::CTextRenderer(CGDIContext& context, bool forOutput, COLORREF defaultColour)
    : m_context(context), m_forOutput(forOutput), m_defaultColour(defaultColour)
{
}

void CTextRenderer::RenderColumn(const Story::CColumn& column)
{
    // Held for the whole walk, since CTextColumn::Compose takes the same lock before it lays a
    // column out again.
    CSingleLock lock(&g_csStory, TRUE);
    VisitColumn(column);
}

bool CTextRenderer::AcceptLine(const CRect& box) { return m_context.RectVisible(box); }

void CTextRenderer::BeginRun(const Story::CGlyphAtts& atts, bool selected)
{
    m_selected = selected;
    LOGFONTW font;
    atts.GetLogFont(font);
    m_context.PushFont(font);
    // A selected run keeps this black brush and gets a default pen, to stand on the white box
    // AddText draws.
    m_brush = std::make_unique<CBrush>(RGB(0, 0, 0));
    m_pen.reset();
    if (!selected) {
        const auto* fill = dynamic_cast<const CTextFillAtt*>(atts.GetColorAtt());
        if (fill) {
            m_brush->AttachFill(fill->GetFillAtt().CloneFillAndTransform());
            // What the first form of the fill attribute carried.
            if (fill->GetCarriedTransparency())
                m_brush->SetTransparency(*fill->GetCarriedTransparency());
            if (fill->GetCarriedPen())
                m_pen = std::make_unique<CPen>(*fill->GetCarriedPen());
        } else {
            const Story::CColorAtt* colour = atts.GetColorAtt();
            // 0xFFFFFFFF stands for no colour and is replaced by the default colour.
            const COLORREF rgb = colour ? colour->GetColour() : 0xFFFFFFFF;
            m_brush = std::make_unique<CBrush>(rgb == 0xFFFFFFFF ? m_defaultColour : rgb);
        }
        // These come after the carried parts, so the run's own transparency and pen attributes
        // replace them.
        if (const auto* trans = dynamic_cast<const CTextTransAtt*>(atts.Get(Story::GlyphAttTransparency)))
            m_brush->AttachTransparency(trans->GetTransAtt().CloneFillAndTransform());
        if (const auto* pen = dynamic_cast<const CTextPenAtt*>(atts.Get(Story::GlyphAttPen)))
            m_pen.reset(pen->ClonePenAndTransform());
    }
    if (!m_pen)
        m_pen = std::make_unique<CPen>();
    m_context.PushBrush(m_brush.get());
    m_context.PushPen(m_pen.get());
}

void CTextRenderer::EndRun()
{
    // Popped in the reverse order of the pushes, and before the owners below delete the objects.
    m_context.PopPen();
    m_context.PopBrush();
    m_context.PopFont();
    m_pen.reset();
    m_brush.reset();
    m_selected = false;
}

void CTextRenderer::AddText(const CPoint& pen, const CString& text, const CDWordArray& advances)
{
    const CRect& line = GetLineBox();
    // As tall as the line and as wide as the gathered text: pen.x 100 and width 250 span 100 to
    // 350.
    const CRect runRect(pen.x, line.top, pen.x + GetGatheredWidth(), line.bottom);
    if (m_selected) {
        const CBrush white(RGB(255, 255, 255));
        m_context.PushBrush(&white);
        m_context.Rectangle(runRect);
        m_context.PopBrush();
    }
    m_context.TextOutW(pen, text, advances, &runRect);
}

void CTextRenderer::AddLine(int a, int b, int w)
{
    Flush();
    const CBrush* brush = m_context.GetBrush();
    if (brush && w > 0) {
        // The line takes its paint from the current brush, with a as its width. From a pen at
        // (100, 500), b 20 and w 300 draw from (100, 520) to (400, 520).
        const CPen line(double(a), brush->GetFill(), brush->GetTransparency());
        m_context.PushPen(&line);
        const CPoint& at = GetPen();
        m_context.MoveTo(CPoint(at.x, at.y + b));
        m_context.LineTo(CPoint(at.x + w, at.y + b));
        m_context.PopPen();
    }
    // Advances even when nothing was drawn.
    Move(w);
}

} // namespace QuarnAV
