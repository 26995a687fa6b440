// Glyph outlines and font metrics of a LOGFONTW, straight from the font files:
// fontconfig chooses the face by name, weight and slant, FreeType reads it.
// Part of the Qt-free core, so the engine draws text without a window system.
//
// Sizes follow GDI: a negative lfHeight is the em height, a positive one the
// cell height (ascent plus descent), 0 is 12 units of em. Outlines are taken
// unhinted in the font's own units and scaled exactly, so any height, however
// large, gives the same shapes. y grows downward, the origin on the baseline.
#pragma once
#include <wingdi.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

struct FontMetrics {
    int emHeight = 0;
    int ascent = 0;             // above the baseline, positive
    int descent = 0;            // below the baseline, positive
    int underscorePosition = 0; // the underline's top edge, above the baseline (negative below)
    int underscoreSize = 0;
    int strikeoutPosition = 0;  // the strike-out's top edge, above the baseline
    int strikeoutSize = 0;
};

// A glyph's widths as GDI gives them: a the space before its ink, b the ink,
// c the space after it (a + b + c the advance).
struct GlyphMetrics {
    double a = 0, b = 0, c = 0;
};

// False when no face can be had for the font.
bool GetFontMetrics(const LOGFONTW &font, FontMetrics &metrics);

// The outlines of count characters, the first one's origin at origin and
// each next one advances[i] further along x (the font's own advances when
// advances is null); closed curves, to be filled with the winding rule,
// added to out. False when no face can be had.
bool GetTextOutlines(const LOGFONTW &font, const POINT &origin, const wchar_t *text, int count,
                     const DWORD *advances, Q2DPolyCurve &out);

// One glyph's widths, unrounded. False when no face can be had.
bool GetGlyphMetrics(const LOGFONTW &font, wchar_t ch, GlyphMetrics &metrics);

// The font's own advance of each character (count values). False when no
// face can be had.
bool GetTextAdvances(const LOGFONTW &font, const wchar_t *text, int count, int *advances);

}  // namespace QuarnGDI
