/*
 * Gets glyph outlines and measurements straight from font files: fontconfig chooses a file for a
 * LOGFONTW, FreeType opens it, and glyphs are read in font units and scaled to the font's height.
 * The public functions at the end follow one path: take the cache's lock, find the face, work out
 * the scale, then read the face or load glyphs one at a time. The lock must stay held until the
 * last read, because a load overwrites the face's single glyph slot. Of the font only the face
 * name, weight, italic flag and height are used, so width and escapement have no effect here.
 */
#include <QuarnGDI/text/FontOutlines.h>

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace QuarnGDI {

namespace {

// One FreeType library and the faces opened so far; FreeType's objects are not
// for two threads at once, so every use holds the lock.
class CFaceCache {
public:
    // Made on first use, which C++ guards against two threads arriving at once, and kept until the
    // program ends.
    static CFaceCache &Instance()
    {
        static CFaceCache cache;
        return cache;
    }
    // Find does not take the lock itself: the caller holds it before the call and for as long as
    // it uses the face. The mutex is not recursive, so one thread must not take it twice.
    std::mutex &Lock() { return m_lock; }

    // The face fontconfig chooses for the font; null when none opens.
    FT_Face Find(const LOGFONTW &font)
    {
        if (!m_library) return nullptr;
        std::string family;
        // A name that fills the whole array has no terminator, so the array size ends the loop as
        // well.
        for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) {
            const wchar_t c = font.lfFaceName[i];
            // Face names are plain; other characters are left out rather than encoded.
            if (c > 0 && c < 0x80) family += char(c);
        }
        // Also reached when the name had no ASCII characters at all.
        if (family.empty()) family = "Arial";
        // Weights fall into two classes, so 400 and 500 share the regular face, and 600 and 900
        // the bold one.
        const bool bold = font.lfWeight >= FW_SEMIBOLD;
        const bool italic = font.lfItalic != 0;
        const auto key = std::make_tuple(family, bold, italic);
        const auto found = m_faces.find(key);
        if (found != m_faces.end()) return found->second;

        FT_Face face = nullptr;
        if (FcPattern *pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Both substitutions have to run before FcFontMatch: the first applies the configured
            // rules, such as family aliases, and the second fills in what is still unset.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
                FcChar8 *file = nullptr;
                int index = 0;
                // The file string belongs to match, so the face is opened before match is
                // destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                    FcPatternGetInteger(match, FC_INDEX, 0, &index);
                    // The face is looked at only if opening succeeded. A face with no units per em
                    // is refused because ScaleOf divides by that number.
                    if (FT_New_Face(m_library, reinterpret_cast<const char *>(file), index, &face) != 0 ||
                        !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
                        if (face) FT_Done_Face(face);
                        face = nullptr;
                    }
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        // A failure is stored as null too, so a font that cannot be opened is not searched for
        // again on each call.
        m_faces[key] = face;
        return face;
    }

private:
    CFaceCache()
    {
        if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
    }
    ~CFaceCache()
    {
        // Faces go before the library: FT_Done_FreeType releases the faces it still owns, and
        // closing them afterwards would touch freed memory.
        for (auto &entry : m_faces)
            if (entry.second) FT_Done_Face(entry.second);
        if (m_library) FT_Done_FreeType(m_library);
    }

    std::mutex m_lock;
    FT_Library m_library = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FT_Face> m_faces;
};

// The font's height in its own units of a cell (ascent plus descent), as GDI
// takes a positive lfHeight.
double CellUnits(FT_Face face)
{
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0) return double(os2->usWinAscent) + os2->usWinDescent;
    // FreeType's descender is normally negative, so subtracting adds it: 1854 and -434 make a cell
    // of 2288.
    const double cell = double(face->ascender) - face->descender;
    // The em stands in for an unusable cell, which keeps the divisor in ScaleOf above zero.
    return cell > 0 ? cell : face->units_per_EM;
}

// Output units per font unit.
double ScaleOf(FT_Face face, const LOGFONTW &font)
{
    // The magnitude of INT_MIN cannot be taken as an int: it is taken as INT_MAX.
    const double height = font.lfHeight == INT_MIN ? double(INT_MAX) : std::abs(double(font.lfHeight));
    // No height means an em of 12 output units. Otherwise, for an em of 2048 and a cell of 2288
    // units, lfHeight -1000 gives 1000 / 2048 = 0.488 and lfHeight 1000 gives 1000 / 2288 = 0.437.
    if (font.lfHeight == 0) return 12.0 / face->units_per_EM;
    if (font.lfHeight < 0) return height / face->units_per_EM;
    return height / CellUnits(face);
}

// Rounds to nearest, halves away from zero, and holds values beyond the int range at its ends. NaN
// fails the first comparison and comes out as INT_MIN.
int Round(double v)
{
    if (!(v > INT_MIN) || !(v < INT_MAX)) return v > 0 ? INT_MAX : INT_MIN;
    return int(std::lround(v));
}

// Gathers the contours of one glyph placed at x, y. The sink owns curve until Close hands it to
// out or deletes it. The last point is kept in font units, because ConicTo needs it before
// mapping.
struct COutlineSink {
    Q2DPolyCurve *out;
    Q2DCurve *curve = nullptr;
    double scale, x, y;
    FT_Vector last {};

    // Font units grow upwards and the output downwards, so y is subtracted: at x 100, y 200 and
    // scale 0.5, the point (20, 40) lands on (110, 180).
    POINT Map(const FT_Vector *v) const { return POINT { Round(x + v->x * scale), Round(y - v->y * scale) }; }
    // FreeType does not report the end of a contour, so this runs at the next MoveTo and once more
    // after the glyph. A contour of a single point is dropped, and a call with no curve open does
    // nothing.
    void Close()
    {
        if (curve) {
            if (curve->GetPointCount() > 1) {
                curve->AddClose();
                out->Add(curve);
            } else {
                delete curve;
            }
        }
        curve = nullptr;
    }
};

// The previous contour is closed first, or its curve would be lost. Like the other callbacks it
// returns 0, since any other value makes FreeType stop the glyph.
int MoveTo(const FT_Vector *to, void *user)
{
    auto &s = *static_cast<COutlineSink *>(user);
    s.Close();
    s.curve = new Q2DCurve;
    s.curve->StartCurve(s.Map(to));
    s.last = *to;
    return 0;
}

int LineTo(const FT_Vector *to, void *user)
{
    auto &s = *static_cast<COutlineSink *>(user);
    if (s.curve) s.curve->AddLine(s.Map(to));
    s.last = *to;
    return 0;
}

int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto &s = *static_cast<COutlineSink *>(user);
    if (s.curve) {
        // The quadratic raised to a cubic: controls two thirds of the way to the quadratic one.
        FT_Vector c1, c2;
        // For a quadratic from 0 to 600 with its control at 300, the cubic's controls are 0 + 300
        // * 2 / 3 = 200 and 600 - 300 * 2 / 3 = 400. Multiplying before dividing keeps the integer
        // loss below one font unit.
        c1.x = s.last.x + (control->x - s.last.x) * 2 / 3;
        c1.y = s.last.y + (control->y - s.last.y) * 2 / 3;
        c2.x = to->x + (control->x - to->x) * 2 / 3;
        c2.y = to->y + (control->y - to->y) * 2 / 3;
        s.curve->AddCubic(s.Map(&c1), s.Map(&c2), s.Map(to));
    }
    s.last = *to;
    return 0;
}

int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto &s = *static_cast<COutlineSink *>(user);
    if (s.curve) s.curve->AddCubic(s.Map(c1), s.Map(c2), s.Map(to));
    s.last = *to;
    return 0;
}

// Leaves the glyph in face->glyph, replacing the one before. Without scaling, its outline, metrics
// and advance are all in font units, so one cached face serves every size. A character the font
// lacks has index 0 and loads the font's missing-glyph shape.
bool LoadGlyph(FT_Face face, wchar_t c)
{
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    return FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
}

}  // namespace

bool GetFontMetrics(const LOGFONTW &font, FontMetrics &metrics)
{
    CFaceCache &cache = CFaceCache::Instance();
    std::lock_guard<std::mutex> hold(cache.Lock());
    FT_Face face = cache.Find(font);
    if (!face) return false;
    const double s = ScaleOf(face, font);
    // Equals the height asked for when lfHeight is negative. With lfHeight 1000, an em of 2048 and
    // a cell of 2288, it is 895.
    metrics.emHeight = Round(face->units_per_EM * s);
    double ascent = face->ascender, descent = -double(face->descender);
    double strikePosition = face->units_per_EM * 0.26, strikeSize = face->underline_thickness;
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        // The same choice as in CellUnits, so that for a positive lfHeight the ascent and descent
        // add up to it, give or take rounding: 810 + 190 for the 1854 and 434 units at height
        // 1000.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
        if (os2->yStrikeoutSize > 0) {
            strikePosition = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
        }
    }
    metrics.ascent = Round(ascent * s);
    metrics.descent = Round(descent * s);
    // FreeType gives the underline's centre; the top edge is half its thickness above.
    metrics.underscorePosition = Round((face->underline_position + face->underline_thickness / 2.0) * s);
    // At least one unit, so that the line does not vanish at small sizes.
    metrics.underscoreSize = std::max(1, Round(face->underline_thickness * s));
    metrics.strikeoutPosition = Round(strikePosition * s);
    metrics.strikeoutSize = std::max(1, Round(strikeSize * s));
    return true;
}

// Adds the outlines to out, with origin on the baseline. False means that no face was found;
// single glyphs that fail are passed over.
bool GetTextOutlines(const LOGFONTW &font, const POINT &origin, const wchar_t *text, int count,
                     const DWORD *advances, Q2DPolyCurve &out)
{
    CFaceCache &cache = CFaceCache::Instance();
    std::lock_guard<std::mutex> hold(cache.Lock());
    FT_Face face = cache.Find(font);
    if (!face) return false;
    const double s = ScaleOf(face, font);
    FT_Outline_Funcs funcs {};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    // The pen stays a double and only mapped points are rounded, so rounding errors do not build
    // up along the text.
    double x = origin.x;
    for (int i = 0; i < count; ++i) {
        if (LoadGlyph(face, text[i]) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Each glyph gets its own sink, fixed at the current pen position.
            COutlineSink sink { &out, nullptr, s, x, double(origin.y) };
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
            sink.Close();
        }
        // An advance is a DWORD holding a signed value (text may run backwards).
        x += advances ? double(LONG(advances[i])) : (LoadGlyph(face, text[i]) ? face->glyph->advance.x * s : 0.0);
    }
    return true;
}

bool GetGlyphMetrics(const LOGFONTW &font, wchar_t ch, GlyphMetrics &metrics)
{
    CFaceCache &cache = CFaceCache::Instance();
    std::lock_guard<std::mutex> hold(cache.Lock());
    FT_Face face = cache.Find(font);
    if (!face) return false;
    const double s = ScaleOf(face, font);
    // A glyph that cannot be loaded still returns true, with the metrics as newly constructed.
    metrics = GlyphMetrics();
    if (!LoadGlyph(face, ch)) return true;
    const FT_Glyph_Metrics &m = face->glyph->metrics;
    const double advance = face->glyph->advance.x * s;
    // A glyph without ink (a space) is all advance.
    metrics.a = m.width > 0 ? m.horiBearingX * s : 0;
    metrics.b = m.width > 0 ? m.width * s : 0;
    // The remainder of the advance, negative when ink reaches past it: an advance of 600 with a =
    // 50 and b = 580 leaves -30.
    metrics.c = advance - metrics.a - metrics.b;
    return true;
}

// The advances array must have room for count values. Each is rounded by itself, so their sum can
// drift from the pen GetTextOutlines keeps when given no advances: three of 10.4 give 30 here and
// 31.2 there.
bool GetTextAdvances(const LOGFONTW &font, const wchar_t *text, int count, int *advances)
{
    CFaceCache &cache = CFaceCache::Instance();
    std::lock_guard<std::mutex> hold(cache.Lock());
    FT_Face face = cache.Find(font);
    if (!face) return false;
    const double s = ScaleOf(face, font);
    for (int i = 0; i < count; ++i) advances[i] = LoadGlyph(face, text[i]) ? Round(face->glyph->advance.x * s) : 0;
    return true;
}

}  // namespace QuarnGDI
