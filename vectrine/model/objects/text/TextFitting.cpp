/*
 * Measures a laid-out column so that its text can be fitted to a height or a width, and changes
 * nothing in it. The functions that take a whole column loop over its lines and keep the smallest
 * letter spacing or the largest width found by the functions that take one line. Those share one
 * walk over the glyphs, which leaves out trailing white space.
 */
#include "model/objects/text/TextFitting.h"

#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwctype>

namespace {

// Nearest integer, halves going upward.
double RoundFit(double v)
{
    return std::floor(v + 0.5);
}

bool IsWhite(wchar_t c)
{
    return c == 0 || c == L'\r' || std::iswspace(static_cast<wint_t>(c));
}

// The line's glyphs before its trailing white space that have an advance.
template <class Visit> void ForFittingGlyphs(const Story::CColumn& column, const Story::CLine& line, Visit visit)
{
    const Story::CStory* story = column.GetLayout() ? column.GetLayout()->GetStory() : nullptr;
    if (!story)
        return;
    int end = line.count;
    while (end > 0 && IsWhite(story->GetChar(line.first + end - 1)))
        --end;
    for (int k = 0; k < end; ++k) {
        const double advance = line.advance[static_cast<size_t>(k)];
        // A glyph without an advance would add its size to the sums without taking up any width.
        if (advance <= 0)
            continue;
        const Story::CGlyphAtts& atts = story->GetGlyphAtts(line.first + k);
        const double size = atts.GetInt(Story::GlyphIntSize);
        // Letter spacing is kept as a fraction of the glyph size; the product is in the units of
        // the advance.
        visit(advance, size, atts.GetFloat(Story::GlyphFloatLetterSpace) * size);
    }
}

} // namespace

double GetLeadingScaleToHeight(const Story::CColumn& column, double height)
{
    double leading = 0;
    for (int l = 0; l < column.GetLineCount(); ++l)
        leading += column.GetLine(l).bottom - column.GetLine(l).top;
    if (column.GetLineCount() == 0 || leading == 0)
        return 1;
    // Only the line heights stretch, the rest of the used height stays. With lines of 100, 120
    // used and 170 wanted: (100 + 170 - 120) / 100 = 1.5.
    return (leading + height - column.GetTextHeightUsed(true)) / leading;
}

double GetLetterSpaceToWidth(const Story::CColumn& column, const Story::CLine& line, double width)
{
    double spacing = 0, sizes = 0;
    bool any = false;
    ForFittingGlyphs(column, line, [&](double, double size, double letterSpace) {
        spacing += letterSpace;
        sizes += size;
        any = true;
    });
    if (!any || sizes == 0)
        return DBL_MIN;
    return (width - (line.width - spacing)) / sizes;
}

double GetLetterSpaceToWidth(const Story::CColumn& column, double width)
{
    double best = DBL_MAX;
    for (int l = 0; l < column.GetLineCount(); ++l)
        best = std::min(best, GetLetterSpaceToWidth(column, column.GetLine(l), width));
    return best == DBL_MIN ? 0 : best;
}

double GetWidthWithLetterSpace(const Story::CColumn& column, const Story::CLine& line, double factor)
{
    double width = 0;
    ForFittingGlyphs(column, line, [&](double advance, double size, double letterSpace) {
        // The new spacing replaces the old one: advance 60 with spacing 10, size 100 and factor
        // 0.2 give 60 + 20 - 10 = 70.
        width += std::max(0.0, advance + RoundFit(size * factor) - letterSpace);
    });
    return width;
}

double GetWidthWithLetterSpace(const Story::CColumn& column, double factor)
{
    double best = 0;
    for (int l = 0; l < column.GetLineCount(); ++l)
        best = std::max(best, GetWidthWithLetterSpace(column, column.GetLine(l), factor));
    return best;
}
