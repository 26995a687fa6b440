// Where a point falls in a composed column: the caret position (glyph
// index) nearest to it. A point between two lines takes the nearer line; a
// point on a glyph takes the nearer of its two edges.
#pragma once

#include <Story/StoryForward.h>
#include <atltypes.h>

namespace QuiStory {

// The caret position in the column's coordinates, -1 for a column with no lines.
int GlyphAtColumnPoint(const Story::CColumn& column, double x, double y);

} // namespace QuiStory
