// Small text on bitmaps (the flag RCFlag_TextAsText): glyphs rendered by the
// font engine at the device size, hinted, read better than exact outlines.
#include <vngdi.h>
#include <vngdi_backend.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/lines/LineStyle.h>
#include "TextOutline.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <vector>

namespace QuarnGDI {

namespace {

// Past this device size text is drawn from outlines anyway.
constexpr double MaxBitmapTextPixels = 256;

}  // namespace

// Returns true when the run is dealt with, even if nothing had to be drawn. The runs it does not
// take go on unchanged to CRenderContext::DrawTextRun, and each of those exits comes before the
// painter is opened, so no run is drawn twice.
bool CBitmapRC::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    const CFill *fill = state.brush.GetFill();
    const CLineStyle *line = state.pen.GetLineStyle();
    const Q2DLtGeneral &t = state.toDevice;
    // Glyphs are rendered at one pixel size taken from M22 alone, so the map may only move and
    // scale evenly. Scales of 0.05 and 0.0501 already fail: they differ by 1e-4, and only 5e-8 is
    // allowed.
    const bool upright = t.GetM12() == 0 && t.GetM21() == 0 && t.GetM11() > 0 && t.GetM22() > 0 &&
                         std::abs(t.GetM11() - t.GetM22()) <= 1e-6 * t.GetM22();
    const bool usable = m_bitmap && m_bitmap->IsValid() && m_bitmap->GetBitsPerPixel() == 32 &&
                        m_bitmap->GetColourOrder() == Kernel::ColourOrder_BGR;
    // Whole turns count as no turn: an escapement of 3600 passes, 900 does not. A set lfWidth
    // would need glyphs stretched across, which the even scale cannot give.
    const bool asText = (GetFlags() & RCFlag_TextAsText) && usable && !m_pColourCount && !InDeviceSession() && state.pFont && run.text &&
                        run.count > 0 && fill && !fill->IsNone() && !state.pClipMask && (!line || line->IsNone()) &&
                        upright && state.pFont->lfEscapement % 3600 == 0 && !state.pFont->lfWidth &&
                        (!state.brush.GetTransparency() || state.brush.GetTransparency()->IsNone());
    // Hinted glyphs cover other pixels than the masks settling notes: such
    // text is drawn anew.
    if (asText && m_settling) {
        m_pSettled->AddOther(ClipOf(state));
        return true;
    }
    DWORD pixel = 0;
    std::unique_ptr<CFillPainter> painter;
    if (asText) painter = fill->CreatePainter(CPaintSetup { t, GetColourTransform() });
    // The painter stays null when asText is false, so this test also turns away the runs refused
    // above. The fill must come down to one opaque colour, since the glyphs are drawn with a plain
    // pen.
    if (!painter || !painter->GetUniform(pixel) || (pixel >> 24) != 255) return CRenderContext::DrawTextRun(run, state);
    double ascent = 0, descent = 0;
    if (!Detail::FontMetrics(*state.pFont, ascent, descent)) return CRenderContext::DrawTextRun(run, state);
    // A negative lfHeight is the em height. A positive one is a cell height and leaves em at 0,
    // which makes the font request below use cell instead.
    const double em = (state.pFont->lfHeight < 0 ? -double(state.pFont->lfHeight)
                                                  : state.pFont->lfHeight == 0 ? 12000.0 : 0) * t.GetM22();
    const double cell = (ascent + descent) * t.GetM22();
    // Written as a negation so that a NaN cell goes to the outlines too.
    if (!(cell >= 1) || cell > MaxBitmapTextPixels) return CRenderContext::DrawTextRun(run, state);

    // Characters stand where the run's (or the font's exact) advances put
    // them, so that small text takes the room it measures.
    std::vector<double> advances(size_t(run.count));
    double width = 0;
    if (run.advances)
        advances.assign(run.advances, run.advances + run.count);
    else if (!Detail::MeasureRun(*state.pFont, run.text, run.count, width, advances.data()))
        return CRenderContext::DrawTextRun(run, state);

    LOGFONTW lf = *state.pFont;
    // With lfHeight -2540 and M22 0.01, em is 25.4 and the font is asked for at -25 pixels.
    lf.lfHeight = em > 0 ? -LONG(std::lround(em)) : LONG(std::lround(cell));
    // A height of 0 would make the system pick a default size, so text that rounds to nothing is
    // left undrawn.
    if (lf.lfHeight == 0) return true;
    lf.lfEscapement = lf.lfOrientation = 0;
    if (!(run.options & TextRun_Decorations)) lf.lfUnderline = lf.lfStrikeOut = 0;
    HFONT h = ::CreateFontIndirectW(&lf);
    QFont font = VnGdi::FontFromHandle(h, 96);
    if (h) ::DeleteObject(h);
    font.setKerning(false);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return CRenderContext::DrawTextRun(run, state);

    QList<quint32> glyphs;
    QList<QPointF> positions;
    double x = t.GetM11() * run.x + t.GetM13();
    const double y = t.GetM22() * run.y + t.GetM23();
    const double lim = 1 << 28;
    // Positions this far off, or NaN, draw nothing and count as done.
    if (!(std::abs(x) < lim && std::abs(y) < lim)) return true;
    for (int i = 0; i < run.count; ++i) {
        const char32_t c = char32_t(run.text[i]);
        const QList<quint32> ids = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        // A character without a glyph is skipped, but x still moves by its advance, so the ones
        // after it keep their places.
        if (!ids.isEmpty()) {
            glyphs.push_back(ids.front());
            positions.push_back(QPointF(x, y));
        }
        x += advances[size_t(i)] * t.GetM11();
    }
    QGlyphRun glyphRun;
    glyphRun.setRawFont(raw);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);

    // The image is laid over the bitmap's own memory, so painting on it writes the bitmap
    // directly.
    QImage image(m_bitmap->GetBits(CPoint(0, 0)), m_bitmap->Width(), m_bitmap->Height(), m_bitmap->GetRowByteInc(),
                 QImage::Format_ARGB32_Premultiplied);
    CRect clip;
    const CRect own = GetClipRect();
    if (!clip.IntersectRect(&own, &state.clip)) return true;
    QPainter p(&image);
    p.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    p.setRenderHint(QPainter::TextAntialiasing, state.quality != DrawQuality_Draft);
    p.setPen(QColor::fromRgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    // The positions are already device pixels, hence the zero origin.
    p.drawGlyphRun(QPointF(0, 0), glyphRun);
    // The underline and strike-out run the whole run, from its start to its
    // end (the glyph run's own decorations do not follow its positions).
    const double start = t.GetM11() * run.x + t.GetM13();
    // By now x is the run's end. Negative advances can put it left of start, so the lines are laid
    // from the smaller of the two.
    if ((lf.lfUnderline || lf.lfStrikeOut) && x != start) {
        const double thick = std::max(1.0, raw.lineThickness());
        const QColor colour = p.pen().color();
        const double left = std::min(start, x), length = std::abs(x - start);
        if (lf.lfUnderline) p.fillRect(QRectF(left, y + raw.underlinePosition(), length, thick), colour);
        if (lf.lfStrikeOut) p.fillRect(QRectF(left, y - raw.ascent() * 0.3, length, thick), colour);
    }
    return true;
}

}  // namespace QuarnGDI
