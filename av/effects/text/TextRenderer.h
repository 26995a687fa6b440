// Draws a laid-out column of title text into a drawing context: each run of
// glyphs that share attributes in its font, filled with its brush (a title
// attribute's fill and transparency, a plain colour attribute's colour, or
// the default colour) and outlined with its pen.
#pragma once

#include <windef.h>

namespace Story {
class CColumn;
}

namespace QuarnAV {

class CGDIContext;

class CTextRenderer
{
public:
    CTextRenderer(CGDIContext& context, bool forOutput, COLORREF defaultColour);

    // Under the text engine's lock.
    void RenderColumn(const Story::CColumn& column);

private:
    CGDIContext& m_context;
    bool m_forOutput;
    COLORREF m_defaultColour;
};

} // namespace QuarnAV
