/*
 * Works out the caret, or the selected stretches of lines, as figures in window pixels and shows
 * them by inverting those pixels. A figure of two points is a line, one of four points a filled
 * quadrilateral. The setters end in Update, which builds the wanted shape from the story,
 * selection and transforms, then has Redraw swap it for what is on the window. The wanted shape
 * and the drawn one are kept apart, because inverting the same figures a second time is what
 * erases them. Undraw must therefore come before Draw whenever the shape has changed.
 */
#include "QuiStory/Caret.h"

#include <Story/Column.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

namespace QuiStory {

namespace {

// The pen x of a glyph in its line (the line's end past its last glyph).
double GlyphX(const Story::CLine& line, int glyph)
{
    // A glyph before the line counts as its first. With first 10, glyph 12 reads x[2]; an index
    // past the array gives the line's right end.
    const auto index = static_cast<size_t>(std::max(glyph - line.first, 0));
    return index < line.x.size() ? line.x[index] : line.startX + line.width;
}

POINT ToDevice(const Q2DLtGeneral& toDevice, Q2DDblPoint at)
{
    toDevice.ApplyTo(at);
    return { static_cast<LONG>(std::lround(at.x)), static_cast<LONG>(std::lround(at.y)) };
}

// The four-iterator form of equal compares lengths too, so a caret line turning into a
// quadrilateral, or a selection gaining a line, counts as a change.
bool SameShape(const std::vector<std::vector<POINT>>& a, const std::vector<std::vector<POINT>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
        return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                          [](const POINT& u, const POINT& v) { return u.x == v.x && u.y == v.y; });
    });
}

} // namespace

void CCaret::Bind(CWnd* pWnd, Story::CRoot* pRoot)
{
    // The emptied shape is redrawn while m_pWnd is still the old window, which erases the figures
    // there. Switching the pointer first would invert them on the new window instead.
    if (pWnd != m_pWnd) {
        // Off the window it was on.
        m_shape.clear();
        Redraw();
        m_pWnd = pWnd;
    }
    m_pRoot = pRoot;
    if (pRoot == nullptr) {
        m_pos = Story::CLayPos();
        m_layout = nullptr;
    }
    Update();
}

// A layout other than the present one starts from a blank position, or from the root's own caret
// when the root is editing that layout. The same layout keeps its position, so a change of mode
// alone does not move the caret.
void CCaret::SetMode(int mode, Story::CLayout* pLayout)
{
    m_nMode = mode;
    if (pLayout != m_pos.layout) {
        m_pos = Story::CLayPos();
        if (pLayout != nullptr && m_pRoot != nullptr && m_pRoot->GetCurrentLayout() == pLayout)
            m_pos = m_pRoot->GetCaretPos();
        m_pos.layout = pLayout;
        m_layout = pLayout;
    }
    Update();
}

void CCaret::SetPaperToDevice(const Q2DLtGeneral& paperToDevice)
{
    m_paperToDevice = paperToDevice;
    Update();
}

// Takes a position together with the transform of the frame it lies in, so both change before the
// one redraw.
void CCaret::Show(const Story::CLayPos& pos, const Q2DLtGeneral& frameToPaper)
{
    m_pos = pos;
    m_layout = pos.layout;
    m_frameToPaper = frameToPaper;
    Update();
}

// True while the last shape still fits the text: any change of the story's version since
// MakeShape, or a layout no longer current, makes it false.
bool CCaret::IsComposed() const
{
    const Story::CStory* pStory = m_pos.layout != nullptr ? m_pos.layout->GetStory() : nullptr;
    return m_nMode != ModeHidden && m_bComposed && pStory != nullptr && m_pos.layout->IsCurrent() &&
           pStory->GetVersion() == m_composedVersion;
}

// Gives the caret's ends in the layout's own coordinates, before any transform. Fails without a
// story or without columns, and composes the layout first, since the lines are read from it.
bool CCaret::GetLine(Q2DDblPoint& top, Q2DDblPoint& bottom)
{
    Story::CLayout* pLayout = m_pos.layout;
    Story::CStory* pStory = pLayout != nullptr ? pLayout->GetStory() : nullptr;
    if (pStory == nullptr || pLayout->GetColumnCount() == 0)
        return false;
    pLayout->ComposeClient(true);
    const int glyph = std::clamp(m_pos.glyph, 0, pStory->GetClientGlyphCount());
    // The line that holds the glyph; past the last line's end, that line.
    const Story::CLine* pFound = nullptr;
    // A position between two lines belongs to the later one: with lines holding glyphs 0 to 9 and
    // 10 to 19, glyph 10 fails the first line's test and is found on the second. Glyph 20 is past
    // both and stays on the last line.
    for (int c = 0; c < pLayout->GetColumnCount() && pFound == nullptr; ++c) {
        const Story::CColumn& column = *pLayout->GetColumn(c);
        for (int i = 0; i < column.GetLineCount(); ++i) {
            const Story::CLine& line = column.GetLine(i);
            if (glyph < line.first)
                continue;
            const bool last = c + 1 == pLayout->GetColumnCount() && i + 1 == column.GetLineCount();
            if (glyph < line.first + line.count || last) {
                pFound = &line;
                break;
            }
        }
    }
    if (pFound != nullptr) {
        const double x = GlyphX(*pFound, glyph);
        top = Q2DDblPoint(x, pFound->baseline - pFound->ascent);
        bottom = Q2DDblPoint(x, pFound->baseline + pFound->descent);
        return true;
    }
    // No line shows the glyph (an empty text): at the start, as high as
    // the text typed there would be.
    const CPoint origin = pLayout->GetColumn(0)->GetArtisticOrigin();
    const Story::CSelection* pSelection = m_pRoot != nullptr ? m_pRoot->GetCurrentSelection() : nullptr;
    // The selection's attributes count only if it lies in this story; otherwise the story's
    // defaults give the height.
    const Story::CGlyphAtts& atts = pSelection != nullptr && pSelection->GetStory() == pStory ? pSelection->GetCurrentGlyphAtts()
                                                                                              : pStory->GetDefaultGlyphAtts();
    // Four fifths of the size go above the baseline and a quarter of that below, so a size of 100
    // gives 80 and 20, together the full size.
    const double ascent = atts.GetInt(Story::GlyphIntSize) * 0.8;
    top = Q2DDblPoint(origin.x, origin.y - ascent);
    bottom = Q2DDblPoint(origin.x, origin.y + ascent / 4);
    return true;
}

std::vector<CCaret::Figure> CCaret::MakeShape()
{
    // Stays false on the early returns, so IsComposed reports a shape only after one was really
    // built.
    m_bComposed = false;
    std::vector<Figure> shape;
    Story::CLayout* pLayout = m_pos.layout;
    Story::CStory* pStory = pLayout != nullptr ? pLayout->GetStory() : nullptr;
    // Only the layout being edited shows a caret.
    if (m_nMode == ModeHidden || pStory == nullptr || m_pRoot == nullptr || m_pRoot->GetCurrentLayout() != pLayout)
        return shape;
    // Frame to paper comes first, then paper to device; the order matters as soon as either one
    // scales or turns.
    Q2DLtGeneral toDevice = m_frameToPaper;
    toDevice += m_paperToDevice;
    const Story::CSelection* pSelection = m_pRoot != nullptr ? m_pRoot->GetCurrentSelection() : nullptr;
    if (pSelection != nullptr && pSelection->GetStory() == pStory && !pSelection->IsEmpty()) {
        // Each line's stretch of the selection.
        pLayout->ComposeClient(true);
        const int first = pSelection->GetFirst(), last = pSelection->GetLast();
        for (int c = 0; c < pLayout->GetColumnCount(); ++c) {
            const Story::CColumn& column = *pLayout->GetColumn(c);
            for (int i = 0; i < column.GetLineCount(); ++i) {
                const Story::CLine& line = column.GetLine(i);
                // The stretch is half open. A selection from 5 to 15 over lines of glyphs 0 to 9
                // and 10 to 19 gives 5 to 10 and 10 to 15; a line outside it gives from >= to and
                // is skipped.
                const int from = std::max(first, line.first), to = std::min(last, line.first + line.count);
                if (from >= to)
                    continue;
                const double left = GlyphX(line, from), right = GlyphX(line, to);
                const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
                // The corners run round the outline, as Polygon needs, and are mapped one by one
                // so that a turned text gets a turned band.
                shape.push_back({ ToDevice(toDevice, { left, top }), ToDevice(toDevice, { right, top }),
                                  ToDevice(toDevice, { right, bottom }), ToDevice(toDevice, { left, bottom }) });
            }
        }
    } else {
        Q2DDblPoint top, bottom;
        if (!GetLine(top, bottom))
            return shape;
        shape.push_back({ ToDevice(toDevice, top), ToDevice(toDevice, bottom) });
    }
    m_bComposed = true;
    m_composedVersion = pStory->GetVersion();
    return shape;
}

// The distance in pixels the view must move to show the caret, zero when it is in view or not
// composed. The frame's transform comes from the caller and need not be the one last given to
// Show.
CSize CCaret::GetScrollToShow(const Q2DLtGeneral& frameToPaper, const CRect& visiblePaper)
{
    Q2DDblPoint top, bottom;
    if (!IsComposed() || !GetLine(top, bottom))
        return CSize(0, 0);
    Q2DLtGeneral toDevice = frameToPaper;
    toDevice += m_paperToDevice;
    const POINT a = ToDevice(toDevice, top), b = ToDevice(toDevice, bottom);
    // The added pixel gives an upright caret, whose ends share one x, a width of 1.
    CRect caret(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    CRect visible = visiblePaper;
    m_paperToDevice.ApplyToMaxRect(visible);
    visible.NormalizeRect();
    // The nearer edge comes into view; a caret taller than the view shows its top.
    const auto along = [](int low, int high, int from, int to) {
        // With a view from 0 to 100, a caret from 90 to 120 gives 20 and one from -10 to 10 gives
        // -10. One from 50 to 250 is too long to fit and gives 50, which brings its start to the
        // edge.
        if (high - low > to - from || low < from)
            return low - from;
        return high > to ? high - to : 0;
    };
    return CSize(along(caret.left, caret.right, visible.left, visible.right),
                 along(caret.top, caret.bottom, visible.top, visible.bottom));
}

void CCaret::Update()
{
    m_shape = MakeShape();
    Redraw();
}

void CCaret::Redraw()
{
    // An unchanged shape is left alone, which avoids flicker. An emptied shape differs from the
    // drawn one and goes on to be erased.
    if (m_bDrawn && SameShape(m_shape, m_drawn))
        return;
    if (!m_bDrawn && m_shape.empty())
        return;
    HWND hWnd = m_pWnd != nullptr ? m_pWnd->GetSafeHwnd() : nullptr;
    HDC hdc = hWnd != nullptr ? ::GetDC(hWnd) : nullptr;
    if (hdc == nullptr) {
        // Nothing on a window: the next paint draws it.
        m_bDrawn = false;
        m_drawn.clear();
        return;
    }
    CDC& dc = *CDC::FromHandle(hdc);
    Undraw(dc);
    Draw(dc);
    ::ReleaseDC(hWnd, hdc);
}

void CCaret::Undraw(CDC& dc)
{
    if (!m_bDrawn)
        return;
    // Paints the figures kept from drawing, since m_shape may hold the next shape by now;
    // inverting other pixels would leave traces of the old one.
    Paint(dc, m_drawn);
    m_bDrawn = false;
}

void CCaret::Draw(CDC& dc)
{
    if (m_bDrawn)
        return;
    // The copy is what Undraw will invert later, so it must match what is painted here. An empty
    // shape leaves m_bDrawn false, as there is nothing to erase.
    m_drawn = m_shape;
    Paint(dc, m_drawn);
    m_bDrawn = !m_drawn.empty();
}

void CCaret::Paint(CDC& dc, const std::vector<Figure>& shape)
{
    if (shape.empty())
        return;
    // R2_NOT inverts the pixels below whatever the pen's colour, so the same call both draws and
    // erases.
    const int oldRop = dc.SetROP2(R2_NOT);
    CGdiObject* pOldPen = dc.SelectStockObject(BLACK_PEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(BLACK_BRUSH);
    for (const Figure& figure : shape) {
        if (figure.size() == 2) {
            dc.MoveTo(figure[0]);
            dc.LineTo(figure[1]);
        } else {
            // Without an outline, neighbouring bands do not share edge pixels, which would be
            // inverted twice and look unselected.
            dc.SelectStockObject(NULL_PEN);
            dc.Polygon(figure.data(), static_cast<int>(figure.size()));
            dc.SelectStockObject(BLACK_PEN);
        }
    }
    // The caller's device context gets back its own objects and drawing mode.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    dc.SetROP2(oldRop);
}

// The pixels the wanted shape covers, an empty rectangle when there is none. It reads m_shape,
// whether or not that is on the window yet.
CRect CCaret::GetBounds() const
{
    CRect bounds(0, 0, 0, 0);
    for (const Figure& figure : m_shape) {
        CRect box;
        if (figure.size() == 2) {
            // A line leaves out its last pixel, along its longer extent.
            const POINT& from = figure[0];
            const POINT& to = figure[1];
            // A caret from (10, 20) to (10, 40) first gives the box 10, 20, 11, 41; taking off the
            // undrawn end pixel makes its bottom 40. When the line runs upwards, the top edge
            // moves down instead.
            box = CRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1);
            if (std::abs(to.y - from.y) >= std::abs(to.x - from.x))
                (to.y > from.y ? box.bottom : box.top) += to.y > from.y ? -1 : 1;
            else
                (to.x > from.x ? box.right : box.left) += to.x > from.x ? -1 : 1;
        } else {
            // A filled polygon leaves out its right and bottom edges.
            box = CRect(figure[0], figure[0]);
            for (const POINT& p : figure)
                box = CRect(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y));
        }
        if (box.IsRectEmpty())
            continue;
        // The first box replaces the empty bounds rather than joining them, since a union with the
        // zero rectangle would stretch them to the window's origin.
        bounds = bounds.IsRectEmpty() ? box : CRect(std::min(bounds.left, box.left), std::min(bounds.top, box.top),
                                                    std::max(bounds.right, box.right), std::max(bounds.bottom, box.bottom));
    }
    return bounds;
}

} // namespace QuiStory
