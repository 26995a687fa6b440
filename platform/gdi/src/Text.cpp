// Fonts matched through fontconfig (by Qt), text output, measurement and
// glyph outlines. Text is laid out without kerning, one advance per
// character, so that measuring and drawing always agree.
#include "GdiInternal.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace VnGdi {

// There are just two answers: OEM_CHARSET gives 437, and any other charset, DEFAULT_CHARSET
// included, gives 1252.
UINT CodePageOfCharset(BYTE charset)
{
    return charset == OEM_CHARSET ? 437 : 1252;
}

// An unknown DC or one with no font selected counts as ANSI_CHARSET, so the answer is 1252 and the
// caller gets no error.
UINT TextCodePage(HDC hdc)
{
    auto dc = GetDc(hdc);
    return CodePageOfCharset(dc && dc->st.font ? dc->st.font->lf.lfCharSet : (BYTE)ANSI_CHARSET);
}

static QString FaceName(const LOGFONTW &lf)
{
    // The length is counted by hand because a name may fill the whole array with no terminator.
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    QString face = QString::fromWCharArray(lf.lfFaceName, (int)n);
    if (!face.isEmpty()) return face;
    // With no name, the pitch and family bits choose a generic family. Fixed pitch is tested
    // first, so FIXED_PITCH with FF_ROMAN gives Monospace, not Serif.
    int family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return QStringLiteral("Monospace");
    if (family == FF_ROMAN) return QStringLiteral("Serif");
    return QStringLiteral("Sans Serif");
}

// Vertical scale of the DC's mapping: logical font heights become device pixels.
static double YScale(const Dc &dc)
{
    QTransform t = dc.LogicalToDevice();
    // The length of the mapped y unit vector, so a flip or a rotation still gives a positive
    // scale: m21 = 0, m22 = -2 gives 2. A collapsed mapping gives 1 instead of 0, since callers
    // divide by the result.
    double s = std::hypot(t.m21(), t.m22());
    return s > 0 ? s : 1.0;
}

// The same for the x axis. Widths and advances go through this scale, heights through YScale, as
// the two differ in an anisotropic mapping.
static double XScale(const Dc &dc)
{
    QTransform t = dc.LogicalToDevice();
    double s = std::hypot(t.m11(), t.m12());
    return s > 0 ? s : 1.0;
}

// Builds the Qt font at its size in device pixels, so metrics taken from it are device values and
// callers divide by XScale or YScale to return to logical units. devHeight, when given, receives
// the final em size in pixels, not the cell height.
QFont ResolveFont(const LOGFONTW &lf, const Dc &dc, double *devHeight)
{
    // Qt's font classes need the application object, so this comes before the first QFont.
    EnsureGuiApp();
    QFont f(FaceName(lf));
    f.setKerning(false);
    f.setStyleHint(((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) ? QFont::Serif
                   : ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
                       ? QFont::Monospace
                       : QFont::SansSerif);
    // Weight 0 means "don't care" and becomes the normal 400; other values are held to 100..900,
    // so 1000 becomes 900.
    int w = lf.lfWeight == 0 ? 400 : std::clamp((int)lf.lfWeight, 100, 900);
    f.setWeight(QFont::Weight(w));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    double ys = YScale(dc);
    // Height 0 stands for a cell of 16 device pixels whatever the mapping; other heights are
    // logical and scaled.
    double h = lf.lfHeight == 0 ? 16.0 : std::fabs((double)lf.lfHeight) * ys;
    double em = h;
    if (lf.lfHeight > 0 || lf.lfHeight == 0) {
        // A positive height is the cell (ascent plus descent); find the em size that gives it.
        QFont ref = f;
        // The ratio of cell to em is measured at a large size, where rounding in the metrics
        // matters little. If the cell is 300 at 256 pixels, a height of 20 at scale 1 gives an em
        // of 20 * 256 / 300 = 17.07, so 17 pixels. A height of -20 skips this and is an em of 20.
        ref.setPixelSize(256);
        QFontMetricsF m(ref);
        double cell = m.ascent() + m.descent();
        if (cell > 0) em = h * 256.0 / cell;
    }
    // Glyphs are rendered as images: past this size (a damaged file's font) they are capped.
    int px = std::max(1, (int)std::lround(std::min(em, 4096.0)));
    // The pixel size must be set before the width is handled below, because the average width is
    // measured from this font.
    f.setPixelSize(px);
    // A requested width becomes a horizontal stretch in percent: 10 wanted where the font averages
    // 8 gives 125. Zero keeps the font's natural proportions. The clamp is the range that
    // setStretch accepts.
    if (lf.lfWidth != 0) {
        QFontMetricsF m(f);
        double avg = m.averageCharWidth();
        double want = std::fabs((double)lf.lfWidth) * XScale(dc);
        if (avg > 0) f.setStretch(std::clamp((int)std::lround(want / avg * 100.0), 1, 4000));
    }
    if (devHeight) *devHeight = px;
    return f;
}

// With no font selected, a zeroed LOGFONTW is resolved: Sans Serif, weight 400, a cell of 16
// pixels. The font is resolved anew for each call, so a changed mapping takes effect at once.
static QFont DcFont(const Dc &dc)
{
    static const LOGFONTW empty{};
    return ResolveFont(dc.st.font ? dc.st.font->lf : empty, dc);
}

// Device advances of each character, with the DC's character extra.
static std::vector<double> Advances(const Dc &dc, const QFont &font, const QString &s)
{
    QFontMetricsF m(font);
    std::vector<double> a;
    a.reserve((size_t)s.size());
    // The character extra is logical and is added after the glyph's advance is rounded, so its
    // fraction survives: an advance of 7.4 with an extra of 1 at scale 1.5 gives 7 + 1.5 = 8.5.
    double extra = dc.st.charExtra * XScale(dc);
    // Whole device pixels per character, as the classic rasteriser advanced.
    for (QChar c : s) a.push_back(std::round(m.horizontalAdvance(c)) + extra);
    // Each space takes an equal share of the justification: 10 units over 4 breaks adds 2.5 at
    // scale 1. The share comes from the stored count, not from the spaces in this string, so a
    // line put out in several pieces is spread evenly.
    if (dc.st.justifyCount > 0 && dc.st.justifyExtra) {
        double per = dc.st.justifyExtra * XScale(dc) / dc.st.justifyCount;
        for (int i = 0; i < s.size(); ++i)
            if (s[i] == QLatin1Char(' ')) a[(size_t)i] += per;
    }
    return a;
}

// A null pointer or a count of zero or less gives an empty string, which the layout code handles
// as zero width.
static QString ToQString(LPCWSTR s, int n)
{
    if (!s || n <= 0) return QString();
    return QString::fromWCharArray(s, n);
}

}  // namespace VnGdi

using namespace VnGdi;

namespace VnGdi {
void RecordTextOut(Dc &dc, int x, int y, UINT options, const RECT *rc, LPCWSTR str, UINT n, const std::vector<INT> &dx,
                   const QRectF &bounds);
}

// Stores a copy of the description and matches no font yet. ResolveFont does that at each use, as
// the pixel size depends on the mapping of the DC the font is selected into.
HFONT CreateFontIndirectW(const LOGFONTW *lf)
{
    if (!lf) {
        SetBadParam();
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    // Later code, such as GetTextFaceW, reads the name as a terminated string, so the last element
    // is forced to zero even if the caller filled the array.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)AddHandle(f);
}

HFONT CreateFontW(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strike,
                  DWORD charset, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCWSTR face)
{
    LOGFONTW lf{};
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strike;
    lf.lfCharSet = (BYTE)charset;
    lf.lfOutPrecision = (BYTE)outPrec;
    lf.lfClipPrecision = (BYTE)clipPrec;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitch;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator
    // in place.
    if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Text output for TextOutW and TabbedTextOutW comes here too. After the shortcut for a bare fill,
// it finds one device advance per character and the reference point, then takes one of three ways:
// a record in a metafile, outlines added to an open path, or painting through PaintShape.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *rc, LPCWSTR str, UINT n, const INT *lpDx)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    if (n > 0 && !str) return FALSE;
    // Longer runs are refused before the count is cast to int and sizes the vectors below.
    if (n > (1u << 20)) return FALSE;
    // The shortcut needs a mapping of at most scale and translation: under a rotation or shear the
    // rectangle would not stay upright in pixels. It also avoids resolving a font.
    if (n == 0 && rc && (options & ETO_OPAQUE) && !dc->rec && dc->IsRaster() && !dc->pathOpen &&
        dc->LogicalToDevice().type() <= QTransform::TxScale) {
        // A background fill alone (FillSolidRect): straight into the pixels.
        QPoint a = dc->ToDevicePt(rc->left, rc->top), b = dc->ToDevicePt(rc->right, rc->bottom);
        // The corners are sorted because the mapping may flip an axis. QRect takes inclusive
        // corners while the right and bottom edges are exclusive, hence the - 1: edges 10 and 30
        // cover pixels 10 to 29. Equal edges give an empty rectangle, which succeeds without
        // drawing.
        QRect r = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1))
                      .translated(dc->org.x, dc->org.y);
        if (r.isEmpty()) return TRUE;
        PatternSource pat;
        pat.value = dc->Pixels()->FromColor(ResolveColor(*dc, dc->st.bkColor));
        // PATCOPY uses the pattern alone, so an empty source is enough.
        RasterBlt(*dc->Pixels(), dc->TargetClip(), r, BltSource{}, &pat, PATCOPY);
        dc->Damaged(r);
        return TRUE;
    }
    QString text = ToQString(str, (int)n);
    QFont font = DcFont(*dc);
    QFontMetricsF m(font);
    std::vector<double> adv;
    double xs = XScale(*dc);
    // The caller's spacing is logical and must hold n entries. It is scaled but not rounded, and
    // neither the character extra nor the justification is added to it.
    if (lpDx) {
        for (UINT i = 0; i < n; ++i) adv.push_back(lpDx[i] * xs);
    } else {
        adv = Advances(*dc, font, text);
    }
    double total = 0;
    for (double a : adv) total += a;
    // With TA_UPDATECP the text starts at the DC's current position and the x and y arguments are
    // ignored.
    bool updateCp = dc->st.textAlign & TA_UPDATECP;
    POINT ref = updateCp ? dc->st.curPos : POINT{x, y};
    if (dc->rec) {
        // The record holds advances in logical units, so the device values are divided by the
        // scale again.
        std::vector<INT> dx;
        for (double a : adv) dx.push_back(DeviceInt(a / xs));
        QPointF p = dc->ToDevice(ref.x, ref.y);
        // A roomy box instead of an exact one: the full width to both sides of the reference point
        // and a line height above and below it, so it holds level text under any alignment.
        QRectF bounds(p.x() - total, p.y() - m.height(), total * 2 + 1, m.height() * 2 + 1);
        RecordTextOut(*dc, ref.x, ref.y, options, rc, str, n, dx, bounds);
        if (updateCp) dc->st.curPos.x = DeviceInt((double)dc->st.curPos.x + total / xs);
        return TRUE;
    }
    const LOGFONTW lf = dc->st.font ? dc->st.font->lf : LOGFONTW{};
    double angle = lf.lfEscapement / 10.0;  // counter-clockwise, degrees
    QPointF origin = dc->ToDevice(ref.x, ref.y);
    // The masked values are compared whole and not bit by bit, because TA_CENTER contains the bit
    // of TA_RIGHT and TA_BASELINE contains the bit of TA_BOTTOM.
    UINT h = dc->st.textAlign & (TA_LEFT | TA_RIGHT | TA_CENTER);
    UINT v = dc->st.textAlign & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    // Both offsets are in the text's own axes, before rotation: ox is where the first character
    // starts, oy where the baseline lies. A run 100 wide starts at -50 when centred, and top
    // alignment puts the baseline one ascent below the reference point.
    double ox = h == TA_RIGHT ? -total : h == TA_CENTER ? -total / 2 : 0;
    double oy = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -m.descent() : m.ascent();
    QTransform place;
    place.translate(origin.x(), origin.y());
    // Qt turns clockwise for positive angles when y points down, so the sign is reversed: an
    // escapement of 900 is 90 degrees and makes the text run upwards.
    place.rotate(-angle);
    QRectF cell(ox, oy - m.ascent(), total, m.ascent() + m.descent());
    QRectF devBounds = place.mapRect(cell);
    std::optional<QRectF> devRect;
    if (rc) {
        QPointF a = dc->ToDevice(rc->left, rc->top), b = dc->ToDevice(rc->right, rc->bottom);
        // Kept to the device: rectangles from files can be any size.
        devRect = QRectF(a, b).normalized().intersected(QRectF(dc->DeviceLimit()));
    }
    // The mix mode is changed in the DC itself and put back after the drawing. A return added in
    // between would leave the DC at R2_COPYPEN.
    int savedRop = dc->st.rop2;
    dc->st.rop2 = R2_COPYPEN;  // text ignores the mix mode
    QColor textColor(ToQRgb(ResolveColor(*dc, dc->st.textColor)));
    QColor bkColor(ToQRgb(ResolveColor(*dc, dc->st.bkColor)));
    bool opaqueCell = dc->st.bkMode == OPAQUE;
    // The area given to PaintShape must cover what the callback paints. The union with the opaque
    // rectangle comes before the cut to the clip, so with both flags the area is exactly the
    // rectangle.
    QRectF area = devBounds;
    if (devRect && (options & ETO_OPAQUE)) area = area.united(*devRect);
    if (devRect && (options & ETO_CLIPPED)) area = area.intersected(*devRect);
    // In an open path the glyphs become outlines and nothing is painted: no opaque rectangle, no
    // cell background. They are added one by one to keep the advances computed above.
    if (dc->pathOpen) {
        double pos = ox;
        for (int i = 0; i < text.size(); ++i) {
            QPainterPath glyph;
            glyph.addText(QPointF(pos, oy), font, QString(text[i]));
            dc->path.addPath(place.map(glyph));
            pos += adv[(size_t)i];
        }
    } else {
        bool aa = lf.lfQuality != NONANTIALIASED_QUALITY;
        PaintShape(*dc, area, [&](QPainter &p) {
            // The clip and the opaque rectangle are in device coordinates, so both are used before
            // the text's placement is set on the painter.
            if (devRect && (options & ETO_CLIPPED)) p.setClipRect(*devRect, Qt::IntersectClip);
            if (devRect && (options & ETO_OPAQUE)) p.fillRect(devRect->toRect(), bkColor);
            // Combined with the painter's present transform, not put in its place. From here on
            // coordinates are the text's own, so the cell background turns with the text.
            p.setTransform(place, true);
            if (opaqueCell) p.fillRect(cell, bkColor);
            p.setFont(font);
            p.setPen(textColor);
            double pos = ox;
            // Only glyphs whose cell can reach the target are drawn.
            QRectF visible = QRectF(dc->DeviceLimit());
            for (int i = 0; i < text.size(); ++i) {
                // Glyphs may reach beyond their advance, as italics do, so the test box is one
                // line height larger on each side. With a height of 20 and an advance of 8 it is
                // 48 by 60.
                QRectF glyphCell(pos - m.height(), oy - m.ascent() - m.height(), adv[(size_t)i] + 2 * m.height(),
                                 3 * m.height());
                if (!text[i].isSpace() && place.mapRect(glyphCell).intersects(visible))
                    p.drawText(QPointF(pos, oy), QString(text[i]));
                // Skipped glyphs and spaces still move the position, or the characters after them
                // would shift.
                pos += adv[(size_t)i];
            }
        }, aa);
    }
    dc->st.rop2 = savedRop;
    // The current position is logical while the total is in device pixels, hence the division.
    // Right-aligned text moves it to the left.
    if (updateCp) dc->st.curPos.x = DeviceInt((double)dc->st.curPos.x + (h == TA_RIGHT ? -total : total) / xs);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR s, int n)
{
    // Checked before the cast, which would turn a negative count into a huge unsigned one.
    if (n < 0) return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, s, (UINT)n, nullptr);
}

// Sums the same Advances that ExtTextOutW draws with, so character extra and justification are
// part of the width.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int n, LPSIZE size)
{
    auto dc = GetDc(hdc);
    if (!dc || !size || n < 0 || (n > 0 && !s)) return FALSE;
    QFont font = DcFont(*dc);
    QFontMetricsF m(font);
    std::vector<double> adv = Advances(*dc, font, ToQString(s, n));
    double total = 0;
    for (double a : adv) total += a;
    size->cx = (LONG)std::lround(total / XScale(*dc));
    // Ascent and descent are rounded separately before they are added, so at scale 1 the height
    // equals tmHeight in FillMetrics: 14.5 and 3.5 give 15 + 4 = 19, not 18.
    size->cy = (LONG)std::lround((std::lround(m.ascent()) + std::lround(m.descent())) / YScale(*dc));
    return TRUE;
}

BOOL GetTextExtentPointW(HDC hdc, LPCWSTR s, int n, LPSIZE size) { return GetTextExtentPoint32W(hdc, s, n, size); }

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR s, int n, int maxExtent, LPINT fit, LPINT dx, LPSIZE size)
{
    auto dc = GetDc(hdc);
    if (!dc || n < 0 || (n > 0 && !s)) return FALSE;
    QFont font = DcFont(*dc);
    QFontMetricsF m(font);
    std::vector<double> adv = Advances(*dc, font, ToQString(s, n));
    double xs = XScale(*dc), total = 0;
    int fits = 0;
    // dx receives the extent up to the end of each character, for all n of them, also those past
    // maxExtent. The running total is rounded instead of each advance, so errors do not add up.
    // Advances of 7, 7 and 7 with a maximum of 15 give 7, 14, 21 and a fit of 2.
    for (int i = 0; i < n; ++i) {
        total += adv[(size_t)i];
        LONG l = (LONG)std::lround(total / xs);
        if (dx) dx[i] = l;
        if (l <= maxExtent) fits = i + 1;
    }
    // fit, dx and size are each optional; a null one is skipped.
    if (fit) *fit = fits;
    if (size) {
        size->cx = (LONG)std::lround(total / xs);
        size->cy = (LONG)std::lround((std::lround(m.ascent()) + std::lround(m.descent())) / YScale(*dc));
    }
    return TRUE;
}

// Measures, and if asked draws, the pieces between tabs, so TabbedTextOutW and
// GetTabbedTextExtentW share one layout. Positions are logical, advances are device pixels divided
// by the scale. hdc is used for drawing alone; height is returned in logical units.
static LONG TabbedWidth(Dc &dc, const QString &s, int nTabs, const INT *tabs, int tabOrigin, double &height, bool draw,
                        HDC hdc, int x, int y)
{
    QFont font = DcFont(dc);
    QFontMetricsF m(font);
    double xs = XScale(dc);
    double avg = m.averageCharWidth() / xs;
    auto nextStop = [&](double pos) -> double {
        double rel = pos - tabOrigin;
        // Without a list, stops lie every eight average characters; a single positive entry is
        // itself the interval.
        if (nTabs <= 1 || !tabs) {
            double step = (nTabs == 1 && tabs && tabs[0] > 0) ? tabs[0] : 8 * avg;
            if (step <= 0) step = 8;
            // The + 1 makes a tab move on even when the position is already at a stop: with an
            // interval of 40 and an origin of 0, both 40 and 50 go to 80.
            return tabOrigin + (std::floor(rel / step) + 1) * step;
        }
        // Takes the first entry beyond the position, so the list is expected in ascending order. A
        // negative entry counts by its size. Past the last stop a tab is as wide as a space.
        for (int i = 0; i < nTabs; ++i)
            if (std::abs(tabs[i]) > rel) return tabOrigin + std::abs(tabs[i]);
        return pos + m.horizontalAdvance(QLatin1Char(' ')) / xs;
    };
    double pos = x;
    int start = 0;
    // Runs one step past the last character so that the piece after the last tab is handled like
    // the others; that final step makes no tab jump.
    for (int i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == QLatin1Char('\t')) {
            QString part = s.mid(start, i - start);
            std::vector<double> adv = Advances(dc, font, part);
            double w = 0;
            for (double a : adv) w += a;
            if (draw && !part.isEmpty()) {
                std::wstring ws = part.toStdWString();
                // The position is rounded for drawing only; pos keeps its fraction, so the pieces
                // do not drift from the measured width.
                ExtTextOutW(hdc, (int)std::lround(pos), y, 0, nullptr, ws.c_str(), (UINT)ws.size(), nullptr);
            }
            pos += w / xs;
            if (i < s.size()) pos = nextStop(pos);
            start = i + 1;
        }
    }
    height = (std::lround(m.ascent()) + std::lround(m.descent())) / YScale(dc);
    return (LONG)std::lround(pos - x);
}

LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR s, int n, int nTabs, const INT *tabs, int tabOrigin)
{
    auto dc = GetDc(hdc);
    if (!dc || n < 0) return 0;
    double h = 0;
    UINT align = dc->st.textAlign;
    // With TA_UPDATECP on, ExtTextOutW would ignore the x computed for each piece and start at the
    // current position instead. The flag is put back after the last piece.
    dc->st.textAlign &= ~TA_UPDATECP;
    LONG w = TabbedWidth(*dc, ToQString(s, n), nTabs, tabs, tabOrigin, h, true, hdc, x, y);
    dc->st.textAlign = align;
    // Width goes in the low word and height in the high word, so each is cut to 16 bits.
    return MAKELONG(w, (LONG)std::lround(h));
}

DWORD GetTabbedTextExtentW(HDC hdc, LPCWSTR s, int n, int nTabs, const INT *tabs)
{
    auto dc = GetDc(hdc);
    if (!dc || n < 0) return 0;
    double h = 0;
    // Measured from x = 0 with a tab origin of 0, so stops count from the start of the string.
    LONG w = TabbedWidth(*dc, ToQString(s, n), nTabs, tabs, 0, h, false, hdc, 0, 0);
    return (DWORD)MAKELONG(w, (LONG)std::lround(h));
}

// font must have been resolved for this same DC, since its pixel metrics are divided by the DC's
// scales. lf supplies what is reported as requested: weight, styles, family and charset.
static void FillMetrics(const Dc &dc, const QFont &font, const LOGFONTW &lf, TEXTMETRICW &tm)
{
    QFontMetricsF m(font);
    double ys = YScale(dc), xs = XScale(dc);
    LONG asc = (LONG)std::lround(m.ascent()), desc = (LONG)std::lround(m.descent());
    tm = TEXTMETRICW{};
    tm.tmAscent = (LONG)std::lround(asc / ys);
    tm.tmDescent = (LONG)std::lround(desc / ys);
    // Summed from the rounded parts, so tmHeight equals tmAscent + tmDescent exactly at any scale.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    LONG em = (LONG)std::lround(font.pixelSize() / ys);
    // What the cell has beyond the em: a height of 19 with an em of 16 gives 3. It is held at zero
    // for fonts whose cell is smaller than the em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
    tm.tmExternalLeading = std::max<LONG>(0, (LONG)std::lround(m.leading() / ys));
    tm.tmAveCharWidth = (LONG)std::lround(m.averageCharWidth() / xs);
    tm.tmMaxCharWidth = (LONG)std::lround(m.maxWidth() / xs);
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dc.dpiX;
    tm.tmDigitizedAspectY = dc.dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 255 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
    bool fixed = QFontInfo(font).fixedPitch();
    // The fixed-pitch bit is set for variable-pitch fonts, as it always was.
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (lf.lfPitchAndFamily & 0xF0));
    // DEFAULT_CHARSET is a request and not a charset a font can have, so ANSI_CHARSET is reported
    // for it.
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm)
{
    auto dc = GetDc(hdc);
    if (!dc || !tm) return FALSE;
    const LOGFONTW lf = dc->st.font ? dc->st.font->lf : LOGFONTW{};
    FillMetrics(*dc, DcFont(*dc), lf, *tm);
    return TRUE;
}

// Meant to be called twice: a null otm returns the size needed, the second call fills the buffer.
// A cb smaller than the structure returns 0; one that holds the structure but not all the names
// gets a cut copy, while the return value is still the full size.
UINT GetOutlineTextMetricsW(HDC hdc, UINT cb, LPOUTLINETEXTMETRICW otm)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    QFont font = DcFont(*dc);
    const LOGFONTW lf = dc->st.font ? dc->st.font->lf : LOGFONTW{};
    QRawFont raw = QRawFont::fromFont(font);
    QFontInfo info(font);
    std::wstring family = info.family().toStdWString();
    std::wstring style = info.styleName().toStdWString();
    // Fonts without a style name get one made from the requested weight and slant.
    if (style.empty()) style = lf.lfWeight >= FW_BOLD ? (lf.lfItalic ? L"Bold Italic" : L"Bold") : (lf.lfItalic ? L"Italic" : L"Regular");
    std::wstring full = family + L" " + style;
    // The family is counted twice because it is written as both family name and face name; each
    // string has its terminator. Names of 5 and 7 characters need 6 * 2 + 8 + 14 = 34 characters.
    // This count must match the put calls below.
    size_t strings = (family.size() + 1) * 2 + (style.size() + 1) + (full.size() + 1);
    UINT size = (UINT)(sizeof(OUTLINETEXTMETRICW) + strings * sizeof(WCHAR));
    if (!otm) return size;
    if (cb < sizeof(OUTLINETEXTMETRICW)) return 0;
    // Assembled in a full-size buffer, so the names can be written whatever cb is; members not set
    // below stay zero.
    std::vector<BYTE> buf(size, 0);
    auto *o = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    o->otmSize = size;
    FillMetrics(*dc, font, lf, o->otmTextMetrics);
    QFontMetricsF m(font);
    double ys = YScale(*dc);
    o->otmPanoseNumber.bFamilyType = 2;
    o->otmfsSelection = (lf.lfItalic ? 1 : 0) | (lf.lfUnderline ? 2 : 0) | (lf.lfStrikeOut ? 16 : 0) |
                        (lf.lfWeight >= FW_BOLD ? 32 : 0);
    o->otmsCharSlopeRise = 1;
    o->otmsCharSlopeRun = 0;
    o->otmItalicAngle = lf.lfItalic ? -120 : 0;
    o->otmEMSquare = raw.isValid() ? (UINT)raw.unitsPerEm() : 2048;
    o->otmAscent = (int)std::lround(m.ascent() / ys);
    // Negative, being below the baseline, unlike tmDescent, which is positive.
    o->otmDescent = -(int)std::lround(m.descent() / ys);
    o->otmLineGap = (UINT)std::lround(m.leading() / ys);
    o->otmsCapEmHeight = (UINT)std::lround(m.capHeight() / ys);
    o->otmsXHeight = (UINT)std::lround(m.xHeight() / ys);
    o->otmrcFontBox = RECT{0, o->otmAscent, (LONG)std::lround(m.maxWidth() / XScale(*dc)), o->otmDescent};
    o->otmMacAscent = o->otmAscent;
    o->otmMacDescent = o->otmDescent;
    o->otmMacLineGap = o->otmLineGap;
    o->otmusMinimumPPEM = 9;
    o->otmsStrikeoutSize = (UINT)std::max<LONG>(1, (LONG)std::lround(m.lineWidth() / ys));
    o->otmsStrikeoutPosition = (int)std::lround(m.strikeOutPos() / ys);
    o->otmsUnderscoreSize = (int)std::max<LONG>(1, (LONG)std::lround(m.lineWidth() / ys));
    o->otmsUnderscorePosition = -(int)std::lround(m.underlinePos() / ys);
    LONG em = (LONG)std::lround(font.pixelSize() / ys);
    // Derived from the em and not read from the font: an em of 30 gives a size of 20, a subscript
    // offset of 4 and a superscript offset of 12.
    o->otmptSubscriptSize = POINT{em * 2 / 3, em * 2 / 3};
    o->otmptSubscriptOffset = POINT{0, em / 7};
    o->otmptSuperscriptSize = POINT{em * 2 / 3, em * 2 / 3};
    o->otmptSuperscriptOffset = POINT{0, em * 2 / 5};
    // Names follow the structure; the members hold their offsets.
    size_t at = sizeof(OUTLINETEXTMETRICW);
    // Appends one terminated string and returns its byte offset from the start of the structure,
    // stored in a pointer-typed member. The caller adds it to the structure's address to reach the
    // name.
    auto put = [&](const std::wstring &s) {
        size_t off = at;
        std::memcpy(buf.data() + at, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
        at += (s.size() + 1) * sizeof(WCHAR);
        return reinterpret_cast<PSTR>(off);
    };
    o->otmpFamilyName = put(family);
    o->otmpFaceName = put(family);
    o->otmpStyleName = put(style);
    o->otmpFullName = put(full);
    std::memcpy(otm, buf.data(), std::min<size_t>(cb, size));
    return size;
}

// out needs last - first + 1 entries: 0x41 to 0x5A writes 26. These are the font's own advances,
// without the DC's character extra or justification.
BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT out)
{
    auto dc = GetDc(hdc);
    if (!dc || !out || first > last || last - first > 0x10FFFF) return FALSE;
    QFont font = DcFont(*dc);
    QFontMetricsF m(font);
    double xs = XScale(*dc);
    for (UINT c = first; c <= last; ++c) {
        // Each value is read as a whole UTF-32 code point, so characters above 0xFFFF are measured
        // too.
        QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        out[c - first] = (INT)std::lround(m.horizontalAdvance(s) / xs);
    }
    return TRUE;
}

BOOL GetCharWidthW(HDC hdc, UINT first, UINT last, LPINT out) { return GetCharWidth32W(hdc, first, last, out); }

BOOL GetCharABCWidthsFloatW(HDC hdc, UINT first, UINT last, LPABCFLOAT out)
{
    auto dc = GetDc(hdc);
    if (!dc || !out || first > last || last - first > 0x10FFFF) return FALSE;
    QFont font = DcFont(*dc);
    QFontMetricsF m(font);
    double xs = XScale(*dc);
    for (UINT c = first; c <= last; ++c) {
        // A QChar holds one UTF-16 unit, so code points above 0xFFFF are measured as the
        // replacement character.
        QChar ch = c <= 0xFFFF ? QChar((ushort)c) : QChar(0xFFFD);
        double adv = m.horizontalAdvance(ch), a = m.leftBearing(ch), cc = m.rightBearing(ch);
        // The middle part is what the bearings leave, so the three add up to the advance: an
        // advance of 10 with bearings of 1 and -0.5 gives 9.5.
        out[c - first] = ABCFLOAT{(FLOAT)(a / xs), (FLOAT)((adv - a - cc) / xs), (FLOAT)(cc / xs)};
    }
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, LPABC out)
{
    if (!out || first > last || last - first > 0xFFFF) return FALSE;
    std::vector<ABCFLOAT> f(last - first + 1);
    if (!GetCharABCWidthsFloatW(hdc, first, last, f.data())) return FALSE;
    for (size_t i = 0; i < f.size(); ++i) {
        int a = (int)std::lround(f[i].abcfA), c = (int)std::lround(f[i].abcfC);
        // The advance is rounded as a whole and B takes the rest, so that the parts add up to it.
        // With 0.6, 7.2 and 0.6 the total is 8 and B becomes 8 - 1 - 1 = 6; rounding each part
        // would make 9. B is unsigned, so it is held at zero.
        int total = (int)std::lround(f[i].abcfA + f[i].abcfB + f[i].abcfC);
        out[i] = ABC{a, (UINT)std::max(0, total - a - c), c};
    }
    return TRUE;
}

// The whole part is signed and the fraction counts upwards from it: -1.25 is stored as value -2
// and fract 0xC000, that is -2 + 0.75.
static double FixedToDouble(FIXED f) { return f.value + f.fract / 65536.0; }

// The inverse of FixedToDouble. The shift rounds down for negative numbers, which keeps the
// fraction positive. The whole part must fit a short.
static FIXED ToFixed(double v)
{
    int32_t x = (int32_t)std::lround(v * 65536.0);
    FIXED f;
    f.value = (short)(x >> 16);
    f.fract = (WORD)(x & 0xFFFF);
    return f;
}

// Fills the glyph metrics first, whatever the format, then writes a bitmap or outline records.
// Unlike the width functions above, the results are in device pixels through the caller's matrix
// and are not divided by the DC's scale. With no buffer, the bitmap and outline formats return the
// size in bytes they need.
DWORD GetGlyphOutlineW(HDC hdc, UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD cb, LPVOID buf, const MAT2 *mat)
{
    auto dc = GetDc(hdc);
    if (!dc || !gm || !mat) return GDI_ERROR;
    QFont font = DcFont(*dc);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return GDI_ERROR;
    quint32 glyph;
    // With GGO_GLYPH_INDEX the number is already a glyph of this font; otherwise it is a code
    // point, looked up here.
    if (format & GGO_GLYPH_INDEX) {
        glyph = ch;
    } else {
        char32_t c = ch;
        QList<quint32> g = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        if (g.isEmpty()) return GDI_ERROR;
        glyph = g[0];
    }
    // The modifier flags are taken off so that the format can be compared as a plain value.
    UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    // Glyph space: pixels with y up, then the caller's matrix.
    QTransform toUp(1, 0, 0, -1, 0, 0);
    QTransform user(FixedToDouble(mat->eM11), FixedToDouble(mat->eM12), FixedToDouble(mat->eM21),
                    FixedToDouble(mat->eM22), 0, 0);
    QPainterPath path = (toUp * user).map(raw.pathForGlyph(glyph));
    QList<QPointF> advs = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
    double adv = advs.isEmpty() ? 0 : advs[0].x();
    QPointF inc = user.map(QPointF(adv, 0));
    QRectF box = path.boundingRect();
    // With y up, the rectangle's bottom() holds the largest y and is the glyph's top edge. Edges
    // round outwards so that no ink is cut: x from 0.4 to 7.2 and y from -2.3 to 9.1 give left 0,
    // right 8, top 10, bottom -3, a box of 8 by 13.
    int left = (int)std::floor(box.left()), top = (int)std::ceil(box.bottom());
    int right = (int)std::ceil(box.right()), bottom = (int)std::floor(box.top());
    // A glyph without ink, such as a space, still reports a box of 1 by 1.
    gm->gmBlackBoxX = (UINT)std::max(1, right - left);
    gm->gmBlackBoxY = (UINT)std::max(1, top - bottom);
    gm->gmptGlyphOrigin = POINT{left, top};
    gm->gmCellIncX = (short)std::lround(inc.x());
    gm->gmCellIncY = (short)std::lround(inc.y());
    if (kind == GGO_METRICS) return 0;
    if (kind == GGO_BITMAP || kind == GGO_GRAY2_BITMAP || kind == GGO_GRAY4_BITMAP || kind == GGO_GRAY8_BITMAP) {
        int w = (int)gm->gmBlackBoxX, h = (int)gm->gmBlackBoxY;
        // Rows end on four-byte boundaries, with one bit or one byte a pixel: a width of 10 takes
        // 4 bytes as a bitmap and 12 as grey.
        size_t stride = kind == GGO_BITMAP ? ((size_t)(w + 31) / 32) * 4 : ((size_t)w + 3) & ~size_t(3);
        DWORD need = (DWORD)(stride * h);
        if (path.isEmpty()) need = 0;
        if (!buf || cb == 0) return need;
        if (cb < need) return GDI_ERROR;
        QImage img(w, h, QImage::Format_Alpha8);
        img.fill(0);
        {
            // The inner block ends the painter before the image's rows are read.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, kind != GGO_BITMAP);
            // Back to y down, glyph origin at the black box's corner.
            p.translate(-left, top);
            p.scale(1, -1);
            p.fillPath(path, QColor(0, 0, 0, 255));
        }
        BYTE *out = static_cast<BYTE *>(buf);
        std::memset(out, 0, need);
        int levels = kind == GGO_GRAY2_BITMAP ? 4 : kind == GGO_GRAY4_BITMAP ? 16 : 64;
        for (int y = 0; y < h; ++y) {
            const uchar *row = img.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                if (kind == GGO_BITMAP) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second
                    // byte.
                    if (row[x] >= 128) out[y * stride + x / 8] |= BYTE(0x80 >> (x % 8));
                } else {
                    // Scales coverage to 0..levels, both ends included, rounding to the nearest:
                    // at 64 levels 255 gives 64 and 128 gives 32.
                    out[y * stride + x] = BYTE((row[x] * levels + 127) / 255);
                }
            }
        }
        return need;
    }
    if (kind != GGO_NATIVE && kind != GGO_BEZIER) return GDI_ERROR;
    // Outlines: one polygon header per contour, then line and curve records.
    Writer w;
    bool cubic = kind == GGO_BEZIER;
    int i = 0, n = path.elementCount();
    while (i < n) {
        QPainterPath::Element e = path.elementAt(i);
        if (!e.isMoveTo()) { ++i; continue; }
        // The size field is written as zero and patched once the contour's records are known; it
        // counts the header too.
        size_t headerAt = w.Size();
        w.U32(0);
        w.U32(TT_POLYGON_TYPE);
        FIXED fx = ToFixed(e.x), fy = ToFixed(e.y);
        w.U16(fx.fract); w.I16(fx.value); w.U16(fy.fract); w.I16(fy.value);
        // The pen position is tracked because turning a cubic into a quadratic needs the curve's
        // starting point.
        QPointF cur(e.x, e.y);
        ++i;
        while (i < n && !path.elementAt(i).isMoveTo()) {
            if (path.elementAt(i).isLineTo()) {
                // Consecutive lines share one record. Its count sits two bytes in, after the type,
                // and is patched low byte first when the run ends.
                size_t recAt = w.Size();
                w.U16(TT_PRIM_LINE);
                w.U16(0);
                WORD count = 0;
                while (i < n && path.elementAt(i).isLineTo()) {
                    QPainterPath::Element l = path.elementAt(i++);
                    FIXED a = ToFixed(l.x), b = ToFixed(l.y);
                    w.U16(a.fract); w.I16(a.value); w.U16(b.fract); w.I16(b.value);
                    cur = QPointF(l.x, l.y);
                    ++count;
                }
                w.b[recAt + 2] = BYTE(count);
                w.b[recAt + 3] = BYTE(count >> 8);
            } else if (path.elementAt(i).type == QPainterPath::CurveToElement && i + 2 < n) {
                // A path stores a cubic as three elements: two control points and the end point.
                // The check on i + 2 keeps all three inside the path.
                QPointF c1 = path.elementAt(i), c2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
                i += 3;
                // GGO_BEZIER passes the cubic through. GGO_NATIVE wants a single control point,
                // which each cubic control point can yield; the two results are averaged. From
                // (0,0) by (2,4) and (4,4) to (6,0), both give (3,6).
                if (cubic) {
                    w.U16(TT_PRIM_CSPLINE);
                    w.U16(3);
                    for (QPointF q : {c1, c2, p3}) {
                        FIXED a = ToFixed(q.x()), b = ToFixed(q.y());
                        w.U16(a.fract); w.I16(a.value); w.U16(b.fract); w.I16(b.value);
                    }
                } else {
                    // The quadratic the cubic was raised from.
                    QPointF q = ((c1 * 3 - cur) / 2 + (c2 * 3 - p3) / 2) / 2;
                    w.U16(TT_PRIM_QSPLINE);
                    w.U16(2);
                    for (QPointF pt : {q, p3}) {
                        FIXED a = ToFixed(pt.x()), b = ToFixed(pt.y());
                        w.U16(a.fract); w.I16(a.value); w.U16(b.fract); w.I16(b.value);
                    }
                }
                cur = p3;
            } else {
                // An element that fits neither case is stepped over, or the loop would not end.
                ++i;
            }
        }
        w.Put32(headerAt, (DWORD)(w.Size() - headerAt));
    }
    if (!buf || cb == 0) return (DWORD)w.Size();
    if (cb < w.Size()) return GDI_ERROR;
    std::memcpy(buf, w.b.data(), w.Size());
    return (DWORD)w.Size();
}

namespace VnGdi {

// The kerning pairs of a font among the printable characters of the first
// 256, in the font's own pixels, read once a font.
static const std::vector<KERNINGPAIR> &KerningPairs(const QFont &font)
{
    static std::mutex mutex;
    static std::map<QString, std::vector<KERNINGPAIR>> known;
    std::lock_guard<std::mutex> lock(mutex);
    // The key includes the size, so one face at two sizes has two entries; the amounts are in
    // pixels and differ between them.
    const QString key = font.key();
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    if (known.size() > 64) known.clear();
    // The entry exists before the font is read, so a font that cannot be read is remembered as
    // having no pairs.
    std::vector<KERNINGPAIR> &pairs = known[key];
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return pairs;
    QString chars;
    // 0x20 to 0x7E and 0xA0 to 0xFF, leaving out the control characters: 191 characters, so up to
    // 36,481 pairs are tried. That cost is why the result is kept.
    for (ushort c = 0x20; c < 0x100; ++c)
        if (c < 0x7F || c >= 0xA0) chars.append(QChar(c));
    const QList<quint32> glyphs = raw.glyphIndexesForString(chars);
    // The loops use one index for glyph and character alike, so the lists must match one to one.
    if (glyphs.size() != chars.size()) return pairs;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 is the font's missing-glyph mark, so such a character takes part in no pair.
        if (!glyphs[i]) continue;
        QPointF plain;
        if (!raw.advancesForGlyphIndexes(&glyphs[i], &plain, 1, QRawFont::SeparateAdvances)) continue;
        for (qsizetype j = 0; j < glyphs.size(); ++j) {
            if (!glyphs[j]) continue;
            const quint32 pair[2] = { glyphs[i], glyphs[j] };
            QPointF kerned[2];
            if (!raw.advancesForGlyphIndexes(pair, kerned, 2, QRawFont::KernedAdvances)) continue;
            // Kerning shows as a change in the first glyph's advance: 8.2 alone and 7.0 before its
            // partner gives -1.2, stored as -1. Changes that round to zero are left out.
            const int amount = (int)std::lround(kerned[0].x() - plain.x());
            if (amount != 0)
                pairs.push_back({ chars[i].unicode(), chars[j].unicode(), amount });
        }
    }
    return pairs;
}

}  // namespace VnGdi

DWORD GetKerningPairsW(HDC hdc, DWORD nPairs, LPKERNINGPAIR pairs)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    const std::vector<KERNINGPAIR> &all = KerningPairs(DcFont(*dc));
    // In logical units, as the DC maps them.
    const double scale = XScale(*dc);
    // With no array the number of pairs is returned; with one, the number copied, at most nPairs.
    if (!pairs) return (DWORD)all.size();
    const DWORD n = std::min<DWORD>(nPairs, (DWORD)all.size());
    for (DWORD i = 0; i < n; ++i) {
        pairs[i] = all[i];
        pairs[i].iKernAmount = (int)std::lround(all[i].iKernAmount / scale);
    }
    return n;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR name)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    const LOGFONTW lf = dc->st.font ? dc->st.font->lf : LOGFONTW{};
    std::wstring face = QFontInfo(DcFont(*dc)).family().toStdWString();
    // The name asked for wins over the family that was matched; the matched one is reported when
    // the font was described without a name.
    if (lf.lfFaceName[0]) face = lf.lfFaceName;
    // The length asked for with a null name includes the terminator, the count returned after a
    // copy does not. For a 5-letter name the first is 6; a buffer of 4 gets 3 letters and a zero,
    // and returns 3.
    if (!name) return (int)face.size() + 1;
    if (c <= 0) return 0;
    int n = std::min<int>(c - 1, (int)face.size());
    std::memcpy(name, face.c_str(), (size_t)n * sizeof(WCHAR));
    name[n] = 0;
    return n;
}

// With an empty name the procedure is called once a family; with a name, once for each style of
// that family, compared without regard to case. A zero from the procedure ends the enumeration and
// is returned; if nothing matches, the result is 1.
int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lf, FONTENUMPROCW proc, LPARAM lParam, DWORD)
{
    // Fonts only: the DC's pixels are not locked while the procedure runs.
    auto dc = GetDc(hdc).Shared();
    if (!dc || !lf || !proc) return 0;
    EnsureGuiApp();
    QString want = QString::fromWCharArray(lf->lfFaceName, (int)wcsnlen(lf->lfFaceName, LF_FACESIZE));
    QStringList families = QFontDatabase::families();
    int result = 1;
    for (const QString &fam : families) {
        if (!want.isEmpty() && fam.compare(want, Qt::CaseInsensitive) != 0) continue;
        // A name this long would not fit lfFaceName with its terminator, so the family is left out
        // instead of being reported under a cut name.
        if (fam.size() >= LF_FACESIZE) continue;
        QStringList styles = want.isEmpty() ? QStringList{QString()} : QFontDatabase::styles(fam);
        // A family that lists no styles is still reported once, as a regular one.
        if (styles.isEmpty()) styles << QString();
        for (const QString &style : styles) {
            ENUMLOGFONTEXW elf{};
            LOGFONTW &l = elf.elfLogFont;
            l.lfHeight = 16;
            l.lfWeight = style.isEmpty() ? FW_NORMAL : QFontDatabase::weight(fam, style) * 1;
            // A weight below 100, such as the -1 Qt gives for an unknown style, is reported as
            // normal.
            if (l.lfWeight < 100) l.lfWeight = FW_NORMAL;
            l.lfItalic = style.isEmpty() ? 0 : (QFontDatabase::italic(fam, style) ? 1 : 0);
            l.lfCharSet = lf->lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf->lfCharSet;
            l.lfOutPrecision = OUT_STROKE_PRECIS;
            l.lfClipPrecision = CLIP_STROKE_PRECIS;
            l.lfQuality = DRAFT_QUALITY;
            bool fixed = QFontDatabase::isFixedPitch(fam, style);
            l.lfPitchAndFamily = BYTE((fixed ? FIXED_PITCH : VARIABLE_PITCH) | (fixed ? FF_MODERN : FF_SWISS));
            std::wstring wf = fam.toStdWString();
            wcsncpy(l.lfFaceName, wf.c_str(), LF_FACESIZE - 1);
            std::wstring full = (fam + (style.isEmpty() ? QString() : QLatin1Char(' ') + style)).toStdWString();
            wcsncpy(elf.elfFullName, full.c_str(), LF_FULLFACESIZE - 1);
            std::wstring ws = (style.isEmpty() ? QStringLiteral("Regular") : style).toStdWString();
            wcsncpy(elf.elfStyle, ws.c_str(), LF_FACESIZE - 1);
            wcsncpy(elf.elfScript, L"Western", LF_FACESIZE - 1);
            NEWTEXTMETRICEXW ntm{};
            TEXTMETRICW tm;
            LOGFONTW probe = l;
            // Negative, so that the metrics are taken at an em of 16 logical units; a positive
            // height would be the cell and make the em smaller.
            probe.lfHeight = -16;
            FillMetrics(*dc, ResolveFont(probe, *dc), l, tm);
            // NEWTEXTMETRICW begins with the members of TEXTMETRICW, so the common part is copied
            // whole and the ntm members after it are set separately.
            std::memcpy(&ntm.ntmTm, &tm, sizeof tm);
            ntm.ntmTm.ntmFlags = (l.lfItalic ? NTM_ITALIC : 0) | (l.lfWeight >= FW_BOLD ? NTM_BOLD : 0) |
                                 (!l.lfItalic && l.lfWeight < FW_BOLD ? NTM_REGULAR : 0);
            ntm.ntmTm.ntmSizeEM = 2048;
            ntm.ntmTm.ntmCellHeight = (UINT)tm.tmHeight;
            ntm.ntmTm.ntmAvgWidth = (UINT)tm.tmAveCharWidth;
            ntm.ntmFontSig.fsCsb[0] = 1;
            // Both structures are locals of this loop, so the procedure must copy what it wants to
            // keep.
            result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW *>(&ntm), TRUETYPE_FONTTYPE, lParam);
            if (!result) return 0;
        }
    }
    return result;
}

// A null family leaves the name empty, which lists every family once.
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam)
{
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (family) wcsncpy(lf.lfFaceName, family, LF_FACESIZE - 1);
    return EnumFontFamiliesExW(hdc, &lf, proc, lParam, 0);
}

namespace {
// Guards the map below, which links each loaded file name to Qt's id for it; removal needs that
// id.
std::mutex g_fontFilesLock;
std::map<std::wstring, int> g_fontFiles;
}  // namespace

int AddFontResourceExW(LPCWSTR name, DWORD, PVOID)
{
    if (!name) return 0;
    EnsureGuiApp();
    int id = QFontDatabase::addApplicationFont(QString::fromWCharArray(name));
    if (id < 0) return 0;
    std::lock_guard<std::mutex> g(g_fontFilesLock);
    g_fontFiles[name] = id;
    // The return value is the number of families in the file, not of files loaded; 0 reports
    // failure.
    return (int)QFontDatabase::applicationFontFamilies(id).size();
}

BOOL RemoveFontResourceExW(LPCWSTR name, DWORD, PVOID)
{
    if (!name) return FALSE;
    std::lock_guard<std::mutex> g(g_fontFilesLock);
    // The name must be spelled exactly as it was when added. The entry is erased with the font, so
    // a second removal returns FALSE.
    auto it = g_fontFiles.find(name);
    if (it == g_fontFiles.end()) return FALSE;
    QFontDatabase::removeApplicationFont(it->second);
    g_fontFiles.erase(it);
    return TRUE;
}
