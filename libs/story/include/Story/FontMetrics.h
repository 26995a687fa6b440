// Measures of glyphs for a set of glyph attributes, in the root's units:
// the faces come from the system's font matching through the drawing layer,
// taken at a reference size and scaled, so layout does not depend on any
// screen resolution.
#pragma once

#include "StoryForward.h"

#include <windef.h>

namespace Story {

struct CGlyphMetrics
{
    double a { 0 }, b { 0 }, c { 0 };  // ABC widths: advance = a + b + c
    double Advance() const { return a + b + c; }
};

struct CFontLineMetrics
{
    double ascent { 0 }, descent { 0 };
    double underlinePos { 0 }, underlineThickness { 0 };  // below the baseline
};

class CFontMetrics
{
public:
    // Unscaled by the width attribute or letter spacing.
    static CGlyphMetrics GetGlyph(const CGlyphAtts& atts, wchar_t ch);
    static CFontLineMetrics GetLine(const CGlyphAtts& atts);
};

} // namespace Story
