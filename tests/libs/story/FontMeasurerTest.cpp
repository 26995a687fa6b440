// The text engine measures with the drawing layer's fonts in the program and
// from the font files in the engine: both give the same measures for the same
// face and size.
#include <QuarnGDI/text/FontOutlines.h>
#include <Story/FontMetrics.h>
#include <Story/GlyphAtts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Clearing the structure leaves the other fields at zero and also ends the face name: at most
// LF_FACESIZE - 1 characters are copied, so the last one stays null.
LOGFONTW FontOf(const wchar_t* face, LONG em, LONG weight)
{
    LOGFONTW font;
    std::memset(&font, 0, sizeof font);
    // A negative height asks for the em size; a positive one would mean the cell height and the
    // two sides would measure different sizes.
    font.lfHeight = -em;
    font.lfWeight = weight;
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

} // namespace

TEST(FontMeasurers, DrawingLayerAndFontFilesAgree)
{
    struct Case {
        const wchar_t* face;
        LONG weight;
    };
    const Case faces[] = { { L"Arial", FW_NORMAL }, { L"Arial", FW_BOLD }, { L"Times New Roman", FW_NORMAL },
                           { L"DejaVu Sans", FW_NORMAL } };
    // Capitals, narrow letters, a descender, a blank and a full stop, so wide, thin and inkless
    // glyphs are all compared.
    const wchar_t* text = L"AWgil .";
    for (const Case& c : faces) {
        for (const LONG em : { 12L, 100L, 1000L }) {
            Story::CGlyphAtts atts;
            atts.SetFace(CString(c.face));
            atts.SetInt(Story::GlyphIntWeight, c.weight);
            atts.SetInt(Story::GlyphIntSize, em);
            const Story::CFontLineMetrics line = Story::CFontMetrics::GetLine(atts);
            QuarnGDI::FontMetrics files;
            ASSERT_TRUE(QuarnGDI::GetFontMetrics(FontOf(c.face, em, c.weight), files));
            // Whole units apart at most (the drawing layer rounds its ascent and descent).
            const double tolerance = std::max(1.0, em / 500.0);
            // The tolerance is 1 at sizes 12 and 100, and 2 at 1000.
            EXPECT_NEAR(line.ascent, files.ascent, tolerance) << em;
            EXPECT_NEAR(line.descent, files.descent, tolerance) << em;
            // Kept only for the printed line; the glyphs are checked one by one below.
            double worst = 0;
            for (const wchar_t* p = text; *p; ++p) {
                const double drawn = Story::CFontMetrics::GetGlyph(atts, *p).Advance();
                QuarnGDI::GlyphMetrics glyph;
                ASSERT_TRUE(QuarnGDI::GetGlyphMetrics(FontOf(c.face, em, c.weight), *p, glyph));
                const double read = glyph.a + glyph.b + glyph.c;
                worst = std::max(worst, std::fabs(drawn - read));
                EXPECT_NEAR(drawn, read, tolerance) << char(*p) << " at " << em;
            }
            // Printed whether the checks pass or not, so gaps within the tolerance can be seen
            // too.
            std::printf("%-16ls %4ld %4ld  ascent %8.2f / %5d  descent %7.2f / %5d  worst advance gap %.3f\n",
                        c.face, long(c.weight), long(em), line.ascent, files.ascent, line.descent, files.descent,
                        worst);
        }
    }
}
