#include "effects/text/TextRenderer.h"

#include "effects/draw/GDIContext.h"
#include "effects/draw/Pen.h"
#include "effects/text/TextFillAtt.h"
#include "engine/module/ProcessLocks.h"

#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <afxmt.h>

#include <cmath>
#include <optional>

namespace QuarnAV {

namespace {

LONG Round(double v) { return LONG(std::lround(v)); }

} // namespace

CTextRenderer::CTextRenderer(CGDIContext& context, bool forOutput, COLORREF defaultColour)
    : m_context(context), m_forOutput(forOutput), m_defaultColour(defaultColour)
{
}

void CTextRenderer::RenderColumn(const Story::CColumn& column)
{
    CSingleLock lock(&g_csStory, TRUE);
    const Story::CLayout* layout = column.GetLayout();
    const Story::CStory* story = layout ? layout->GetStory() : nullptr;
    if (!story)
        return;
    const CPen noPen;
    for (int l = 0; l < column.GetLineCount(); ++l) {
        const Story::CLine& line = column.GetLine(l);
        const int count = std::min<int>(line.count, int(std::min(line.x.size(), line.advance.size())));
        int k = 0;
        while (k < count) {
            const Story::CGlyphAtts* atts = line.GetLaidAtts(k);
            if (!atts)
                atts = &story->GetGlyphAtts(line.first + k);
            // A run: the glyphs after k that share its attributes.
            CString text;
            CDWordArray advances;
            int first = -1;
            for (; k < count; ++k) {
                const Story::CGlyphAtts* next = line.GetLaidAtts(k);
                if (!next)
                    next = &story->GetGlyphAtts(line.first + k);
                if (next != atts)
                    break;
                const wchar_t ch = story->GetChar(line.first + k);
                if (ch == L'\r' || ch == 0)
                    continue;
                if (first < 0)
                    first = k;
                text += ch;
                // The pen moves to the next glyph's place; the last one by its own advance.
                const double to = k + 1 < count ? line.x[size_t(k) + 1] : line.x[size_t(k)] + line.advance[size_t(k)];
                advances.Add(DWORD(Round(to) - Round(line.x[size_t(k)])));
            }
            if (text.IsEmpty())
                continue;
            LOGFONTW font;
            atts->GetLogFont(font);
            std::optional<CBrush> plain;
            const CBrush* brush = nullptr;
            const CPen* pen = &noPen;
            if (const auto* fill = dynamic_cast<const CTextFillAtt*>(atts->GetColorAtt())) {
                brush = &fill->GetBrush();
                pen = &fill->GetPen();
            } else if (const Story::CColorAtt* colour = atts->GetColorAtt()) {
                plain.emplace(colour->GetColour());
                brush = &*plain;
            } else {
                plain.emplace(m_defaultColour);
                brush = &*plain;
            }
            // Pen places run from the line's start, which its alignment moved.
            const CPoint origin(Round(line.startX + line.x[size_t(first)]), Round(line.baseline));
            const CRect lineRect(Round(line.startX), Round(line.top), Round(line.startX + line.width), Round(line.bottom));
            m_context.PushFont(font);
            m_context.PushBrush(brush);
            m_context.PushPen(pen);
            m_context.TextOutW(origin, text, advances, &lineRect);
            m_context.PopPen();
            m_context.PopBrush();
            m_context.PopFont();
        }
    }
}

} // namespace QuarnAV
