// Measures of glyphs for a set of glyph attributes, in the root's units:
// each face is measured at a reference size by the font measurer installed
// in the process and scaled, so layout does not depend on any screen
// resolution. The program installs a measurer over the drawing layer
// (QuarnStoryGDIU); the engine, which has no drawing layer, one over the font
// files; where both are loaded the drawing layer's is used.
#pragma once

#include "StoryForward.h"

#include <windef.h>
#include <wingdi.h>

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

// Measures faces for the text engine; called under the engine's own lock.
class IFontMeasurer
{
public:
    virtual ~IFontMeasurer() = default;
    // The face of font (its lfHeight the em, negative) measured at that em;
    // false when no face can be had.
    virtual bool MeasureLine(const LOGFONTW& font, CFontLineMetrics& line) = 0;
    virtual bool MeasureGlyph(const LOGFONTW& font, wchar_t ch, CGlyphMetrics& glyph) = 0;
    // How far the face's kerning moves the second glyph of a pair (negative:
    // closer); false when the measurer knows no kerning.
    virtual bool MeasureKerning(const LOGFONTW&, wchar_t, wchar_t, double&) { return false; }
};

class CFontMetrics
{
public:
    // The measurer stays the caller's and must outlive every measuring. A
    // fallback is used only while no measurer is installed. Installing
    // forgets what was measured before.
    static void SetMeasurer(IFontMeasurer* measurer, bool fallback = false);

    // Unscaled by the width attribute or letter spacing.
    static CGlyphMetrics GetGlyph(const CGlyphAtts& atts, wchar_t ch);
    // The advance the layout gives the character: scaled by the width
    // attribute, with the letter spacing (a tab's is twice the font size).
    static double GetAdvance(const CGlyphAtts& atts, wchar_t ch);
    static CFontLineMetrics GetLine(const CGlyphAtts& atts);
    // The kerning of a pair in the face and size (unscaled by the width
    // attribute); 0 where the face or the measurer has none.
    static double GetKerning(const CGlyphAtts& atts, wchar_t first, wchar_t second);
};

} // namespace Story
