#include "effects/text/TextRenderer.h"

#include "effects/draw/GDIContext.h"
#include "effects/text/TextFillAtt.h"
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
    if (selected) {
        m_brush.emplace(RGB(0, 0, 0));
        m_pen.emplace();
    } else if (const auto* fill = dynamic_cast<const CTextFillAtt*>(atts.GetColorAtt())) {
        m_brush.emplace(fill->GetBrush());
        m_pen.emplace(fill->GetPen());
    } else {
        const Story::CColorAtt* colour = atts.GetColorAtt();
        const COLORREF rgb = colour ? colour->GetColour() : 0xFFFFFFFF;
        m_brush.emplace(rgb == 0xFFFFFFFF ? m_defaultColour : rgb);
        m_pen.emplace();
    }
    m_context.PushBrush(&*m_brush);
    m_context.PushPen(&*m_pen);
}

void CTextRenderer::EndRun()
{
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
    const CRect runRect(pen.x, line.top, pen.x + GetGatheredWidth(), line.bottom);
    if (m_selected) {
        const CBrush white(RGB(255, 255, 255));
        m_context.PushBrush(&white);
        m_context.Rectangle(runRect);
        m_context.PopBrush();
    }
    m_context.TextOutW(pen, text, advances, &runRect);
}

} // namespace QuarnAV
