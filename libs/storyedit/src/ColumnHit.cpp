/*
 * Finds the caret position for a point in a column's coordinates by taking the line nearest in
 * height and then the first glyph whose middle lies right of the point.
 */
#include "QuiStory/ColumnHit.h"

#include <Story/Column.h>

#include <cmath>
#include <limits>

namespace QuiStory {

int GlyphAtColumnPoint(const Story::CColumn& column, double x, double y)
{
    const int lines = column.GetLineCount();
    // The caller gets -1 when there is no line to hit.
    if (lines == 0)
        return -1;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < lines; ++i) {
        const Story::CLine& line = column.GetLine(i);
        const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
        // Zero inside the line. On a tie the strict comparison below keeps the earlier line.
        const double distance = y < top ? top - y : y > bottom ? y - bottom : 0.0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    const Story::CLine& line = column.GetLine(best);
    const int count = static_cast<int>(std::min(line.x.size(), line.advance.size()));
    // A glyph at 100 with an advance of 20 is split at 110: left of that the caret goes before it,
    // otherwise the next glyph is tried.
    for (int j = 0; j < count && j < line.count; ++j)
        if (x < line.x[static_cast<size_t>(j)] + line.advance[static_cast<size_t>(j)] / 2)
            return line.first + j;
    // Past the line's end: before its end mark, or at the next line's start
    // for a line that wraps.
    const int end = line.first + line.count;
    const bool lastLine = best + 1 == lines;
    return line.hardEnd || lastLine ? std::max(line.first, end - (line.hardEnd ? 1 : 0)) : end;
}

} // namespace QuiStory
