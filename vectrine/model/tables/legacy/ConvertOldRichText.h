// The older rich text poured into a text frame's story: each run of
// characters under its attributes' glyph values, each line feed a paragraph
// break spaced by the largest leading of the paragraph's runs, then the
// frame's alignment and flow box. Sizes of the older text are 1/1440 inch.
#pragma once

#include <afx.h>

#include <vector>

class CCharAttributes;
class CKRichText;
class CTextAtt;

namespace Story {
class CGlyphAtts;
class CParaAttsDelta;
}

// The line spacing of a paragraph's runs, in 1/1440 inch.
struct COldLineSpacing
{
    double leading { 0 };
    double lineHeight { 0 };
    bool absolute { false };

    static COldLineSpacing Of(CCharAttributes& atts);
    // The one with the greater leading; this one on a tie.
    COldLineSpacing Larger(const COldLineSpacing& other) const { return other.leading > leading ? other : *this; }
};

// Characters are taken out in chunks of this many.
constexpr int kOldTextChunk = 128;

// The lengths of the chunks the conversion takes, in order: each within one
// run of equal attributes.
std::vector<int> OldTextChunks(const CKRichText& text);

// Fills the frame's story; the rich text is left empty. The rectangle is in
// 1/1440 inch.
void ConvertOldRichText(CTextAtt& frame, CKRichText& text, const CRect& flow);
// A new set, unreferenced: the base with the attributes' values.
Story::CGlyphAtts* MakeOldGlyphAtts(const Story::CGlyphAtts& base, CCharAttributes& atts);
// The paragraph values a break gives its paragraph, unreferenced;
// a spacing without leading takes the attributes' own.
Story::CParaAttsDelta* MakeOldParagraphBreak(const COldLineSpacing& spacing, CCharAttributes& atts);
