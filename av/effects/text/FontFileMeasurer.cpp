// The text engine's faces measured from the font files, for the titles: the
// engine has no drawing layer. Installed as the fallback when the engine
// loads, so a program that also loads the drawing layer's measurer keeps its
// own (the two agree for the same face and size).
#include <QuarnGDI/text/FontOutlines.h>
#include <Story/FontMetrics.h>

namespace QuarnAV {

namespace {

class CFontFileMeasurer final : public Story::IFontMeasurer
{
public:
    CFontFileMeasurer() { Story::CFontMetrics::SetMeasurer(this, true); }
    ~CFontFileMeasurer() override { Story::CFontMetrics::SetMeasurer(nullptr, true); }

    bool MeasureLine(const LOGFONTW& font, Story::CFontLineMetrics& line) override
    {
        QuarnGDI::FontMetrics metrics;
        if (!QuarnGDI::GetFontMetrics(font, metrics))
            return false;
        line.ascent = metrics.ascent;
        line.descent = metrics.descent;
        line.underlinePos = -metrics.underscorePosition;
        line.underlineThickness = metrics.underscoreSize;
        return true;
    }

    bool MeasureGlyph(const LOGFONTW& font, wchar_t ch, Story::CGlyphMetrics& glyph) override
    {
        QuarnGDI::GlyphMetrics metrics;
        if (!QuarnGDI::GetGlyphMetrics(font, ch, metrics))
            return false;
        glyph.a = metrics.a;
        glyph.b = metrics.b;
        glyph.c = metrics.c;
        return true;
    }
};

const CFontFileMeasurer g_measurer;

} // namespace

} // namespace QuarnAV
