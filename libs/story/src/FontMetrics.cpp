/*
 * Answers how wide glyphs are, how pairs kern and how tall lines stand, for a set of glyph
 * attributes. Each face is measured once at a reference em and kept in one cache shared by the
 * whole process, and the public functions scale the cached figures by the set's size. The cache
 * holds one mutex for the whole of each lookup, including the call into the measurer. Replacing a
 * measurer empties the cache, so figures from two measurers never mix.
 */
#include "Story/FontMetrics.h"

#include "Story/GlyphAtts.h"


#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace Story {

namespace {

// Faces are measured at this em and scaled.
constexpr double kRefEm = 1000;

// Size is left out of the key on purpose: text of one face at 12 and at 24 points shares one
// entry.
struct CFaceKey
{
    CString face;
    int weight;
    int italic;
    bool operator<(const CFaceKey& o) const
    {
        // Names that differ only in case count as one face, so weight and italic decide the order
        // between them.
        const int c = face.CompareNoCase(o.face);
        if (c != 0)
            return c < 0;
        return std::tie(weight, italic) < std::tie(o.weight, o.italic);
    }
};

struct CFace
{
    LOGFONTW font {};
    CFontLineMetrics line;  // at the reference em
    std::unordered_map<wchar_t, CGlyphMetrics> glyphs;
    std::unordered_map<unsigned, double> kerning;  // by the pair's two characters
};

class CFaceCache
{
public:
    void SetMeasurer(IFontMeasurer* measurer, bool fallback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (fallback ? m_fallback : m_measurer) = measurer;
        // The faces hold figures from the measurer just replaced. m_pLast points into this map and
        // has to be reset together with it.
        m_faces.clear();
        m_pLast = nullptr;
    }

    CGlyphMetrics Glyph(const CGlyphAtts& atts, wchar_t ch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CFace& face = Face(atts);
        auto it = face.glyphs.find(ch);
        if (it != face.glyphs.end())
            return it->second;
        CGlyphMetrics m;
        // A failed measurement is stored as default metrics too, so the measurer is not asked
        // again for that character while the entry lasts.
        if (IFontMeasurer* measurer = Measurer(); !measurer || !measurer->MeasureGlyph(face.font, ch, m))
            m = CGlyphMetrics();
        if (face.glyphs.size() > 8192)
            face.glyphs.clear();
        face.glyphs.emplace(ch, m);
        return m;
    }

    double Kerning(const CGlyphAtts& atts, wchar_t first, wchar_t second)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CFace& face = Face(atts);
        // The first character takes the high half and the second the low half: 0x41 then 0x56
        // gives 0x00410056, so the reversed pair has a key of its own.
        const unsigned key = static_cast<unsigned>(first) << 16 | static_cast<unsigned>(second & 0xFFFF);
        auto it = face.kerning.find(key);
        if (it != face.kerning.end())
            return it->second;
        double kern = 0;
        if (IFontMeasurer* measurer = Measurer(); !measurer || !measurer->MeasureKerning(face.font, first, second, kern))
            kern = 0;
        if (face.kerning.size() > 65536)
            face.kerning.clear();
        face.kerning.emplace(key, kern);
        return kern;
    }

    CFontLineMetrics Line(const CGlyphAtts& atts)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Face(atts).line;
    }

private:
    IFontMeasurer* Measurer() const { return m_measurer ? m_measurer : m_fallback; }

    // The caller must hold m_mutex, and must drop the reference before releasing it, since a later
    // call may clear the map.
    CFace& Face(const CGlyphAtts& atts)
    {
        // Runs of text ask for one face over and over: the last one found
        // answers without building a key or comparing faces without case.
        const int weight = atts.GetInt(GlyphIntWeight), italic = atts.GetInt(GlyphIntItalic);
        if (m_pLast && m_lastWeight == weight && m_lastItalic == italic && m_lastFace == atts.GetFace())
            return *m_pLast;
        CFaceKey key { atts.GetFace(), weight, italic };
        auto it = m_faces.find(key);
        if (it != m_faces.end())
            return Remember(atts, it->second);
        if (m_faces.size() > 256) {
            m_faces.clear();
            m_pLast = nullptr;
        }
        CFace face;
        atts.GetLogFont(face.font);
        face.font.lfHeight = -static_cast<LONG>(kRefEm);
        IFontMeasurer* measurer = Measurer();
        // With no measurer, or one that fails, the em is split into 800 above the baseline and 200
        // below.
        if (!measurer || !measurer->MeasureLine(face.font, face.line)) {
            face.line.ascent = kRefEm * 0.8;
            face.line.descent = kRefEm * 0.2;
        }
        if (face.line.underlineThickness <= 0) {
            face.line.underlinePos = kRefEm * 0.1;
            face.line.underlineThickness = kRefEm * 0.05;
        }
        // Map nodes keep their address when others are added, so the remembered pointer stays good
        // until the map is cleared.
        return Remember(atts, m_faces.emplace(key, std::move(face)).first->second);
    }

    CFace& Remember(const CGlyphAtts& atts, CFace& face)
    {
        m_pLast = &face;
        m_lastFace = atts.GetFace();
        m_lastWeight = atts.GetInt(GlyphIntWeight);
        m_lastItalic = atts.GetInt(GlyphIntItalic);
        return face;
    }

    std::mutex m_mutex;
    IFontMeasurer* m_measurer { nullptr };
    IFontMeasurer* m_fallback { nullptr };
    CFace* m_pLast { nullptr };
    CString m_lastFace;
    int m_lastWeight { 0 }, m_lastItalic { 0 };
    std::map<CFaceKey, CFace> m_faces;
};

CFaceCache& Cache()
{
    static CFaceCache cache;
    return cache;
}

double Scale(const CGlyphAtts& atts)
{
    // A size of 24000 gives 24, so a glyph 500 wide at the reference em comes out 12000 wide.
    return atts.GetInt(GlyphIntSize) / kRefEm;
}

} // namespace

void CFontMetrics::SetMeasurer(IFontMeasurer* measurer, bool fallback)
{
    Cache().SetMeasurer(measurer, fallback);
}

CGlyphMetrics CFontMetrics::GetGlyph(const CGlyphAtts& atts, wchar_t ch)
{
    CGlyphMetrics m = Cache().Glyph(atts, ch);
    const double s = Scale(atts);
    m.a *= s;
    m.b *= s;
    m.c *= s;
    return m;
}

double CFontMetrics::GetKerning(const CGlyphAtts& atts, wchar_t first, wchar_t second)
{
    return Cache().Kerning(atts, first, second) * Scale(atts);
}

CFontLineMetrics CFontMetrics::GetLine(const CGlyphAtts& atts)
{
    CFontLineMetrics m = Cache().Line(atts);
    const double s = Scale(atts);
    m.ascent *= s;
    m.descent *= s;
    m.underlinePos *= s;
    m.underlineThickness *= s;
    return m;
}

double CFontMetrics::GetAdvance(const CGlyphAtts& atts, wchar_t ch)
{
    const double size = atts.GetInt(GlyphIntSize);
    // Two ems is only a starting value: the layout replaces it when the tab finds a stop or the
    // paragraph has even tab spacing.
    if (ch == L'\t')
        return size * 2;
    const double width = atts.GetFloat(GlyphFloatWidth) > 0 ? atts.GetFloat(GlyphFloatWidth) : 1.0;
    // The width factor stretches the glyph but not the letter space, which is a fraction of the
    // size: 0.1 at 24000 adds 2400.
    return GetGlyph(atts, ch).Advance() * width + atts.GetFloat(GlyphFloatLetterSpace) * size;
}

} // namespace Story
