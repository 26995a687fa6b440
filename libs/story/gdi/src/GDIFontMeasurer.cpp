// The text engine's faces measured through the drawing layer's fonts.
#include <Story/FontMetrics.h>

#include <vngdi.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Story {

namespace {

// Measures line heights, underlines, glyph widths and kerning by selecting a cached font into one
// memory DC and asking GDI. The constructor registers the object with CFontMetrics and the
// destructor withdraws it. The measuring methods go through Select and put the old font back
// before returning, so no cached font stays selected between calls. MeasureKerning needs the DC
// only the first time it meets a font.
class CGDIFontMeasurer final : public IFontMeasurer
{
public:
    CGDIFontMeasurer() { CFontMetrics::SetMeasurer(this); }
    ~CGDIFontMeasurer() override
    {
        CFontMetrics::SetMeasurer(nullptr);
        // DeleteObject fails on a font still selected into a DC, so this relies on each method
        // having restored the old selection.
        for (auto& [key, font] : m_fonts)
            ::DeleteObject(font);
        if (m_dc)
            ::DeleteDC(m_dc);
    }

    bool MeasureLine(const LOGFONTW& font, CFontLineMetrics& line) override
    {
        HGDIOBJ old = Select(font);
        if (!old)
            return false;
        TEXTMETRICW tm {};
        const bool measured = ::GetTextMetricsW(m_dc, &tm) != 0;
        if (measured) {
            line.ascent = tm.tmAscent;
            line.descent = tm.tmDescent;
        }
        OUTLINETEXTMETRICW otm {};
        otm.otmSize = sizeof(otm);
        // Fails for fonts without outline metrics, such as bitmap fonts; the underline fields then
        // keep the caller's values and the result still follows tm alone.
        if (::GetOutlineTextMetricsW(m_dc, sizeof(otm), &otm) != 0) {
            // GDI counts the position upwards from the baseline; negated, a position of -2 becomes
            // 2 below it.
            line.underlinePos = -otm.otmsUnderscorePosition;
            line.underlineThickness = otm.otmsUnderscoreSize;
        }
        ::SelectObject(m_dc, old);
        return measured;
    }

    bool MeasureGlyph(const LOGFONTW& font, wchar_t ch, CGlyphMetrics& glyph) override
    {
        HGDIOBJ old = Select(font);
        if (!old)
            return false;
        ABCFLOAT abc {};
        const bool measured = ::GetCharABCWidthsFloatW(m_dc, ch, ch, &abc) != 0;
        if (measured) {
            glyph.a = abc.abcfA;
            glyph.b = abc.abcfB;
            glyph.c = abc.abcfC;
        }
        ::SelectObject(m_dc, old);
        return measured;
    }

    bool MeasureKerning(const LOGFONTW& font, wchar_t first, wchar_t second, double& kern) override
    {
        const Key key = KeyOf(font);
        auto found = m_kerning.find(key);
        if (found == m_kerning.end()) {
            HGDIOBJ old = Select(font);
            if (!old)
                return false;
            std::map<std::pair<wchar_t, wchar_t>, int> pairs;
            const DWORD count = ::GetKerningPairsW(m_dc, 0, nullptr);
            // With no pairs, an error or more than 1,048,576 pairs, the table stays empty but is
            // still cached, so the font is not asked again.
            if (count > 0 && count != GDI_ERROR && count <= 1u << 20) {
                std::vector<KERNINGPAIR> read(count);
                const DWORD got = ::GetKerningPairsW(m_dc, count, read.data());
                for (DWORD i = 0; i < got && i < count; ++i)
                    pairs[{ static_cast<wchar_t>(read[i].wFirst), static_cast<wchar_t>(read[i].wSecond) }] = read[i].iKernAmount;
            }
            ::SelectObject(m_dc, old);
            // Emptied before the insertion, so found stays valid; at most 65 tables are held.
            if (m_kerning.size() > 64)
                m_kerning.clear();
            found = m_kerning.emplace(key, std::move(pairs)).first;
        }
        const auto pair = found->second.find({ first, second });
        // A pair the font does not list has kerning 0, which counts as success.
        kern = pair != found->second.end() ? pair->second : 0;
        return true;
    }

private:
    using Key = std::tuple<std::wstring, LONG, LONG, LONG, BYTE>;

    static Key KeyOf(const LOGFONTW& font)
    {
        // The length is bounded because a face name may fill the array without a terminator. Fonts
        // differing only in fields left out here, such as lfUnderline, share one entry.
        return { std::wstring(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE)), font.lfHeight, font.lfWidth,
                 font.lfWeight, font.lfItalic };
    }

    // The font selected into the measuring DC; the old selection, or null.
    HGDIOBJ Select(const LOGFONTW& font)
    {
        if (!m_dc)
            m_dc = ::CreateCompatibleDC(nullptr);
        if (!m_dc)
            return nullptr;
        const Key key = KeyOf(font);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            // Handles are owned by the map, so they are deleted before it is cleared.
            if (m_fonts.size() > 256) {
                for (auto& [k, f] : m_fonts)
                    ::DeleteObject(f);
                m_fonts.clear();
            }
            HFONT made = ::CreateFontIndirectW(&font);
            if (!made)
                return nullptr;
            it = m_fonts.emplace(key, made).first;
        }
        return ::SelectObject(m_dc, it->second);
    }

    HDC m_dc { nullptr };
    std::map<Key, HFONT> m_fonts;
    // Each font's kerning pairs, read once.
    std::map<Key, std::map<std::pair<wchar_t, wchar_t>, int>> m_kerning;
};

const CGDIFontMeasurer g_measurer;

} // namespace

} // namespace Story
