/*
 * Turns curves, text, polygons and bitmaps in document coordinates into device outlines, coverage
 * masks or pixel maps, which go to the context's fill and paint methods. Curves are flattened to a
 * tolerance set by the map's scale, then filled and stroked in the order the line style asks for.
 * Two shortcuts spare that work: outlines kept without the map's shift and moved at each draw, and
 * plain boxes in place of shapes a few pixels across. During a device session curves and text go
 * straight to GDI with whatever pen and brush the DC holds. Scratch paths kept per thread are
 * shared between calls, so each must be used up before the next one is built.
 */
#include <vngdi.h>
#include <QuarnGDI/lines/Chain.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/GDIColourTransform.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContext.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Q2DArrayPoint.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include "GDIInternal.h"
#include "CachedCurves.h"
#include <Q2DPolyPolyCurve.h>
#include "text/TextOutline.h"
#include "bitmaps/ScanConverter.h"
#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>

namespace QuarnGDI {

namespace {

// One switch for the whole process. It gates the glyph masks in DrawTextRun as well as tiny
// shapes. Relaxed access is enough, since no other data is published through it.
std::atomic<bool> g_drawTinyShapes { true };

// How far apart points of a flattened curve may lie from it: a quarter pixel.
double DocumentTolerance(const Q2DLtGeneral &toDevice)
{
    // The square root of the determinant is the map's mean scale: at 2 pixels a unit the tolerance
    // is 0.125 units. A map that collapses the plane or holds a NaN fails the test below and gets
    // 1, which avoids a division by zero.
    const double scale = std::sqrt(std::abs(toDevice.GetDeterminant()));
    if (!(scale > 0) || !std::isfinite(scale)) return 1;
    return 0.25 / scale;
}

// Maps n points, stored as x, y pairs, to the device. The output is resized rather than rebuilt,
// so a caller's loop can reuse one buffer.
void MapRing(const Q2DLtGeneral &t, const double *doc, int n, std::vector<double> &out)
{
    out.resize(size_t(2 * n));
    const double a = t.GetM11(), b = t.GetM12(), c = t.GetM13(), d = t.GetM21(), e = t.GetM22(), f = t.GetM23();
    for (int i = 0; i < n; ++i) {
        out[size_t(2 * i)] = a * doc[2 * i] + b * doc[2 * i + 1] + c;
        out[size_t(2 * i + 1)] = d * doc[2 * i] + e * doc[2 * i + 1] + f;
    }
}

// Gathers a stroke's rings into one device path; chain elements and pieces
// with fills of their own draw at once.
class CPathSink : public CStrokeSink {
public:
    using PieceFiller = std::function<void(const CDevicePath &, const CFill &, const CFill *)>;
    CPathSink(CDevicePath &path, const CDrawState &state, PieceFiller fillPiece)
        : m_path(path), m_state(state), m_fillPiece(std::move(fillPiece))
    {
    }
    void AddRing(const double *xy, int n) override { m_path.AddRing(xy, n); }
    void AddChainElement(const CChain &chain, int index, const Q2DLtGeneral &placement) override
    {
        // Chain elements are drawn through the stack, so a state without one leaves them out.
        if (m_state.pStack) chain.RenderItem(m_state.pStack, placement, index);
    }
    // The rings lie one after another in xy, counts[i] points each. They are gathered into one
    // path before filling, so that inner rings can cut holes in outer ones.
    void AddFilledPiece(const double *xy, const int *counts, int rings, const CFill &fill,
                        const CFill *pTransparency) override
    {
        m_piece.counts.clear();
        m_piece.xy.clear();
        for (int i = 0; i < rings; ++i) {
            m_piece.AddRing(xy, counts[i]);
            xy += 2 * counts[i];
        }
        if (!m_piece.IsEmpty()) m_fillPiece(m_piece, fill, pTransparency);
    }

private:
    // Path and state are held by reference and must outlive the sink. The gathered path is not
    // filled here; that is left to whoever made the sink.
    CDevicePath &m_path;
    const CDrawState &m_state;
    PieceFiller m_fillPiece;
    CDevicePath m_piece;
};

// A stroke's rings kept for later; chain elements cannot be kept.
class CKeepingSink : public CStrokeSink {
public:
    explicit CKeepingSink(CDevicePath &path) : m_path(path) {}
    void AddRing(const double *xy, int n) override { m_path.AddRing(xy, n); }
    void AddChainElement(const CChain &, int, const Q2DLtGeneral &) override { m_chained = true; }
    // A piece with its own fill cannot be kept either, as a kept path has no place for a fill, so
    // it raises the same flag.
    void AddFilledPiece(const double *, const int *, int, const CFill &, const CFill *) override { m_chained = true; }
    bool Chained() const { return m_chained; }

private:
    CDevicePath &m_path;
    bool m_chained { false };
};

// The sub-curves flattened within the tolerance (document units); a closed
// ring does not repeat its first point.
void Flatten(const Q2DPolyCurve &curves, double tolerance, std::vector<std::vector<double>> &lines,
             std::vector<bool> &closed)
{
    // Results are added to lines and closed, which stay parallel; neither is cleared here. Null
    // and empty sub-curves are skipped, so an index into lines need not be the index of the curve.
    Q2DArrayPoint pts;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DCurve *c = curves[i];
        if (!c || c->IsEmpty()) continue;
        pts.RemoveAll();
        c->ExpandAdaptive(pts, tolerance);
        std::vector<double> xy(size_t(pts.GetSize()) * 2);
        for (INT_PTR k = 0; k < pts.GetSize(); ++k) {
            xy[size_t(2 * k)] = pts[k].x;
            xy[size_t(2 * k + 1)] = pts[k].y;
        }
        // A closed curve repeats its first point at the end: the ring closes by itself.
        if (c->IsClosed() && xy.size() >= 4 && xy[0] == xy[xy.size() - 2] && xy[1] == xy[xy.size() - 1]) xy.resize(xy.size() - 2);
        lines.push_back(std::move(xy));
        closed.push_back(c->IsClosed() != FALSE);
    }
}

// The kept outline moved by the draw's shift: the same sums the map itself
// makes (a x + b y, then the shift), so the pixels are the same.
const CDevicePath &Shifted(const CDevicePath &path, double dx, double dy)
{
    // The result lives in this one buffer per thread and holds until the next call on it. Use it
    // before asking for another; two shifted paths cannot be held at once.
    thread_local CDevicePath moved;
    moved.counts = path.counts;
    moved.xy.resize(path.xy.size());
    const double *from = path.xy.data();
    double *to = moved.xy.data();
    for (size_t i = 0; i + 1 < path.xy.size(); i += 2) {
        to[i] = from[i] + dx;
        to[i + 1] = from[i + 1] + dy;
    }
    return moved;
}

}  // namespace

CRenderContext::CRenderContext() = default;
CRenderContext::~CRenderContext() = default;

// The clip is cut to the device when read, not when set, so it follows the current device
// rectangle. Without a clip, the whole device is returned; without an overlap, an empty rectangle.
CRect CRenderContext::GetClipRect() const
{
    const CRect device = GetDeviceRect();
    if (!m_clipSet) return device;
    CRect r;
    r.IntersectRect(&m_clip, &device);
    return r;
}

// A state whose stack draws on this very context brings a clip that is taken as it stands. For
// another context's state, or one without a stack, this context's own clip is applied as well.
CRect CRenderContext::ClipOf(const CDrawState &state) const
{
    if (state.pStack && state.pStack->GetContext() == this) return state.clip;
    const CRect own = GetClipRect();
    CRect clip;
    if (!clip.IntersectRect(&own, &state.clip)) clip.SetRectEmpty();
    return clip;
}

void CRenderContext::SetClipRect(const CRect &clip)
{
    m_clip = clip;
    m_clipSet = true;
}

// A null or empty rectangle is not visible, nor is one that just touches the clip's edge.
BOOL CRenderContext::RectVisible(const CRect *pRect) const
{
    if (!pRect) return FALSE;
    CRect r;
    const CRect clip = GetClipRect();
    return r.IntersectRect(pRect, &clip);
}

void CRenderContext::SetColourTransform(CGDIColourTransform *pTransform)
{
    m_colourTransform = pTransform;
}

// Returns the object selected before, so that the caller can put it back, or null where there is
// no DC or no object.
HGDIOBJ CRenderContext::DeviceSelectObject(HGDIOBJ hObject)
{
    HDC dc = GetDeviceDC();
    return dc && hObject ? ::SelectObject(dc, hObject) : nullptr;
}

int CRenderContext::DeviceSetROP2(int rop2)
{
    HDC dc = GetDeviceDC();
    return dc ? ::SetROP2(dc, rop2) : 0;
}

int CRenderContext::DeviceSetBkMode(int mode)
{
    HDC dc = GetDeviceDC();
    return dc ? ::SetBkMode(dc, mode) : 0;
}

// Draws for a device session: the state gives the map and the fill mode, while pen, brush and
// raster operation are those already set on the DC. Closed curves go out as polygons and open ones
// as polylines.
void CRenderContext::DrawOnDevice(const Q2DPolyCurve &curves, const CDrawState &state)
{
    HDC dc = GetDeviceDC();
    if (!dc) return;
    const CPoint origin = GetDeviceOrigin();
    const double tolerance = DocumentTolerance(state.toDevice);
    const Q2DLtGeneral &t = state.toDevice;
    std::vector<POINT> closedPts, openPts;
    std::vector<INT> closedCounts;
    std::vector<DWORD> openCounts;
    Q2DArrayPoint pts;
    // Wide enough for any page, yet small enough that adding the device origin stays within a
    // 32-bit LONG.
    const double lim = 1 << 28;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DCurve *c = curves[i];
        if (!c || c->IsEmpty()) continue;
        pts.RemoveAll();
        c->ExpandAdaptive(pts, tolerance);
        if (pts.GetSize() < 2) continue;
        const bool closed = c->IsClosed() != FALSE;
        auto &out = closed ? closedPts : openPts;
        const size_t start = out.size();
        for (INT_PTR k = 0; k < pts.GetSize(); ++k) {
            const double x = t.GetM11() * pts[k].x + t.GetM12() * pts[k].y + t.GetM13();
            const double y = t.GetM21() * pts[k].x + t.GetM22() * pts[k].y + t.GetM23();
            // Whole pixels, as GDI draws them; far points are held to what GDI takes.
            POINT p { LONG(std::floor(Detail::ClampDbl(x, -lim, lim))) + origin.x,
                      LONG(std::floor(Detail::ClampDbl(y, -lim, lim))) + origin.y };
            // Flattened points often fall on the same pixel, and repeats are dropped. The
            // comparison starts at this curve's own first point, so the last point of the curve
            // before it is not mistaken for a repeat.
            if (out.size() > start && out.back().x == p.x && out.back().y == p.y) continue;
            out.push_back(p);
        }
        const size_t n = out.size() - start;
        // The curve shrank to a single pixel; its point is taken back out, or the counts would no
        // longer match the points.
        if (n < 2) {
            out.resize(start);
            continue;
        }
        if (closed)
            closedCounts.push_back(INT(n));
        else
            openCounts.push_back(DWORD(n));
    }
    // One call for all the closed curves lets the fill mode work across them, so that an inner
    // curve can cut a hole. The DC's former mode is put back afterwards.
    if (!closedCounts.empty()) {
        const int oldMode = ::SetPolyFillMode(dc, state.fillMode == PolyFill_Alternate ? ALTERNATE : WINDING);
        ::PolyPolygon(dc, closedPts.data(), closedCounts.data(), int(closedCounts.size()));
        if (oldMode) ::SetPolyFillMode(dc, oldMode);
    }
    if (!openCounts.empty()) ::PolyPolyline(dc, openPts.data(), openCounts.data(), DWORD(openCounts.size()));
}

// False means that font, text or count is missing. True means the run is dealt with, even where
// nothing showed. Glyphs come from kept masks where the context allows it and no pen outlines
// them, otherwise from their outlines.
bool CRenderContext::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    if (!state.pFont || !run.text || run.count <= 0) return false;
    if (state.clip.IsRectEmpty()) return true;
    const CFill *fill = state.brush.GetFill();
    const CLineStyle *style = state.pen.GetLineStyle();
    // A pen counts only with both a line style and a fill that are not none; otherwise the text is
    // merely filled.
    const bool lined = style && !style->IsNone() && state.pen.GetFill() && !state.pen.GetFill()->IsNone();
    if (m_takesTinyShapes && g_drawTinyShapes.load(std::memory_order_relaxed) && CachesCurves() && !lined) {
        // The screen: glyphs from the masks kept of them.
        if (!fill || fill->IsNone()) return true;
        thread_local Detail::CRunCoverage coverage;
        CRect clip;
        const CRect own = GetClipRect();
        clip.IntersectRect(&own, &state.clip);
        // An opaque colour goes on glyph by glyph (where two glyphs touch a
        // pixel it blends twice, as near as makes no difference); anything
        // else through the run's coverage composed.
        const CFill *transparency = state.brush.GetTransparency();
        const bool compose = state.pClipMask || (transparency && !transparency->IsNone()) || typeid(*fill) != typeid(CFillSolid);
        // Where no coverage can be made, control drops through to the outlines below.
        if (Detail::RunCoverage(*state.pFont, run, state.toDevice, clip, SubScanlinesOf(state.quality), compose, coverage)) {
            if (!coverage.pieces.empty()) {
                FillDeviceCoveragePieces(coverage.pieces, *fill, state);
            } else if (!coverage.rect.IsRectEmpty()) {
                // The mask holds one byte a pixel with rows packed tight, so the rectangle's width
                // is also its stride.
                FillDeviceCoverage(coverage.bytes.data(), coverage.rect.Width(), coverage.rect, *fill, transparency, state);
            }
            return true;
        }
    }
    thread_local CDevicePath path;
    path.Clear();
    if (!Detail::RunDevicePath(*state.pFont, run, state.toDevice, state.clip, path)) return true;
    if (path.IsEmpty()) return true;
    if (InDeviceSession()) {
        // Feedback text: the outlines through the session's pen and brush.
        Q2DPolyCurve curves;
        const double *p = path.xy.data();
        for (int n : path.counts) {
            auto *c = new Q2DCurve;
            for (int k = 0; k < n; ++k) {
                // Rounded here to the nearest pixel; DrawOnDevice's rounding down then leaves
                // these whole numbers unchanged.
                const POINT pt { LONG(std::lround(p[2 * k])), LONG(std::lround(p[2 * k + 1])) };
                k == 0 ? c->StartCurve(pt) : c->AddLine(pt);
            }
            c->SetIsClosed(TRUE);
            curves.Add(c);
            p += 2 * n;
        }
        CDrawState device = state;
        // The points are in device pixels already, so the state's map must not be applied to them
        // again.
        device.toDevice = Q2DLtGeneral();
        device.fillMode = PolyFill_Winding;
        DrawOnDevice(curves, device);
        return true;
    }
    if (fill && !fill->IsNone()) FillDevicePath(path, false, *fill, state.brush.GetTransparency(), state);
    // A pen outlines the glyphs as it would any shape.
    if (lined && state.toDevice.HasInverse()) {
        // StrokeLines takes document coordinates and applies the map itself, line width included.
        // The outlines are therefore brought back through the inverse first; a map without one
        // gets no outline.
        const Q2DLtGeneral back = state.toDevice.GetInverse();
        std::vector<std::vector<double>> lines;
        std::vector<bool> closed;
        const double *p = path.xy.data();
        for (int n : path.counts) {
            std::vector<double> ring(size_t(2 * n));
            for (int k = 0; k < n; ++k) {
                ring[size_t(2 * k)] = back.GetM11() * p[2 * k] + back.GetM12() * p[2 * k + 1] + back.GetM13();
                ring[size_t(2 * k + 1)] = back.GetM21() * p[2 * k] + back.GetM22() * p[2 * k + 1] + back.GetM23();
            }
            lines.push_back(std::move(ring));
            closed.push_back(true);
            p += 2 * n;
        }
        StrokeLines(lines, closed, state);
    }
    return true;
}

// Strokes flattened lines given in document units, with closed[i] belonging to lines[i]. Chain
// elements and pieces with their own fill are drawn while the style works through the lines, so
// the gathered outline is painted after them.
void CRenderContext::StrokeLines(const std::vector<std::vector<double>> &lines, const std::vector<bool> &closed,
                                 const CDrawState &state)
{
    const CLineStyle *style = state.pen.GetLineStyle();
    if (!style || style->IsNone()) return;
    const CFill *fill = state.pen.GetFill();
    CDevicePath path;
    // A piece with its own fill (a vector brush's item) takes the stroke's
    // own opacity too: the pen's transparency where it has none, the product
    // of two flat levels.
    CPathSink sink(path, state, [this, &state](const CDevicePath &piece, const CFill &pieceFill, const CFill *pPieceT) {
        const CFill *penT = state.pen.GetTransparency();
        // Owns the combined transparency, and so has to live until the fill below has used it.
        std::unique_ptr<CFill> both;
        if (penT && !penT->IsNone()) {
            const auto *flatPen = dynamic_cast<const CTransparencyFlat *>(penT);
            const auto *flatPiece = dynamic_cast<const CTransparencyFlat *>(pPieceT);
            if (!pPieceT || pPieceT->IsNone())
                pPieceT = penT;
            else if (flatPen && flatPiece)
                pPieceT = (both = std::make_unique<CTransparencyFlat>(
                               int(Detail::Mul255(unsigned(flatPen->GetLevel()), unsigned(flatPiece->GetLevel())))))
                              .get();
        }
        // A piece is filled even-odd, while the stroke's gathered outline is filled by winding, so
        // overlapping parts of the outline do not cancel.
        FillDevicePath(piece, true, pieceFill, pPieceT, state);
    });
    for (size_t i = 0; i < lines.size(); ++i)
        style->Stroke(lines[i].data(), int(lines[i].size() / 2), closed[i], state.toDevice, sink);
    // The whole outline in one pass, so that strokes of touching sub-curves
    // do not blend twice where they meet.
    if (!path.IsEmpty() && fill && !fill->IsNone()) FillDevicePath(path, false, *fill, state.pen.GetTransparency(), state);
}

// Fills and strokes a set of curves through one flattening, so that both follow the same points.
// Work that cannot show is turned away before that step.
void CRenderContext::DrawCurves(const Q2DPolyCurve &curves, const CDrawState &state)
{
    if (InDeviceSession()) {
        DrawOnDevice(curves, state);
        return;
    }
    if (curves.IsEmpty() || state.clip.IsRectEmpty()) return;
    const CLineStyle *style = state.pen.GetLineStyle();
    const bool line = style && !style->IsNone() && state.pen.GetFill() && !state.pen.GetFill()->IsNone();
    const CFill *fill = state.brush.GetFill();
    const bool filled = fill && !fill->IsNone();
    if (!line && !filled) return;
    // Nothing of it shows: nothing to flatten.
    CRect box = curves.GetBBox();
    // The line reaches beyond the curve itself, and the style knows how far; testing the bare box
    // would lose strokes whose curve lies just outside the clip.
    if (line) box = style->GetBBox(box);
    // A straight horizontal or vertical line has a box without height or width, which
    // IntersectRect would treat as empty. The margin keeps it alive.
    box.InflateRect(1, 1);
    state.toDevice.ApplyToMaxRect(box);
    CRect meet;
    if (!meet.IntersectRect(&box, &state.clip)) return;

    std::vector<std::vector<double>> lines;
    std::vector<bool> closed;
    Flatten(curves, DocumentTolerance(state.toDevice), lines, closed);
    // A line marked as behind is painted first, so the fill hides its inner half; otherwise it
    // goes on top of the fill.
    const bool behind = line && style->IsBehindFill();
    if (behind) StrokeLines(lines, closed, state);
    if (filled) {
        CDevicePath path;
        std::vector<double> ring;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Open curves are stroked but not filled.
            if (!closed[i]) continue;
            MapRing(state.toDevice, lines[i].data(), int(lines[i].size() / 2), ring);
            path.AddRing(ring.data(), int(ring.size() / 2));
        }
        if (!path.IsEmpty())
            FillDevicePath(path, state.fillMode == PolyFill_Alternate, *fill, state.brush.GetTransparency(), state);
    }
    if (line && !behind) StrokeLines(lines, closed, state);
}

// Builds the outlines that DrawCachedCurves later moves into place. The result is an object in
// each case; one with drawable false says these curves cannot be kept and must be drawn the usual
// way.
Kernel::CPtr<CCachedCurves> CRenderContext::MakeCachedCurves(const Q2DPolyPolyCurve &curves,
                                                              const CDrawState &state) const
{
    Kernel::CPtr<CCachedCurves> kept(new CCachedCurves);
    kept->SetKey(state);
    const CLineStyle *style = kept->style;
    // Such a style's stroke depends on where it lies, so an outline made at one shift would be
    // wrong at another.
    if (style && !style->IsShiftExact()) {
        kept->drawable = false;
        return kept;
    }
    // The map without its shift; drawing adds the shift last, as the map does.
    const Q2DLtGeneral &t = state.toDevice;
    const Q2DLtGeneral unshifted(t.GetM11(), t.GetM12(), 0, t.GetM21(), t.GetM22(), 0);
    // The shift does not enter the determinant, so the tolerance is the same as for a direct draw.
    const double tolerance = DocumentTolerance(t);
    std::vector<std::vector<double>> lines;
    std::vector<bool> closed;
    std::vector<double> ring;
    kept->parts.reserve(size_t(curves.GetSize()));
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DPolyCurve *list = curves.GetAt(i);
        if (!list) continue;
        // A list with nothing to draw still gets its part, marked empty; a null list gets none.
        kept->parts.emplace_back();
        CCachedCurves::Part &part = kept->parts.back();
        if (list->IsEmpty() || (!kept->line && !kept->filled)) continue;
        part.empty = false;
        // Kept in document units, with the same margins as in DrawCurves, so that each draw can
        // map it afresh and test it against its own clip.
        part.box = list->GetBBox();
        if (kept->line) part.box = style->GetBBox(part.box);
        part.box.InflateRect(1, 1);
        lines.clear();
        closed.clear();
        Flatten(*list, tolerance, lines, closed);
        part.behind = kept->line && style->IsBehindFill();
        if (kept->filled) {
            for (size_t k = 0; k < lines.size(); ++k) {
                if (!closed[k]) continue;
                MapRing(unshifted, lines[k].data(), int(lines[k].size() / 2), ring);
                part.fill.AddRing(ring.data(), int(ring.size() / 2));
            }
        }
        if (kept->line) {
            CKeepingSink sink(part.line);
            for (size_t k = 0; k < lines.size(); ++k)
                style->Stroke(lines[k].data(), int(lines[k].size() / 2), closed[k], unshifted, sink);
            // Chain elements or pieces with their own fill turned up, and the kept path lacks
            // them. The parts made so far are dropped, as drawing them would show an incomplete
            // stroke.
            if (sink.Chained()) {
                kept->drawable = false;
                kept->parts.clear();
                return kept;
            }
        }
    }
    // Comes last, once the parts hold their points.
    kept->CountBytes();
    return kept;
}

// The state must have the scale and turn the outlines were made with; just the shift may differ.
// It must also carry the fills that the line and filled flags promise, as they are used here
// without a test.
void CRenderContext::DrawCachedCurves(const CCachedCurves &curves, const CDrawState &state)
{
    if (state.clip.IsRectEmpty()) return;
    const double dx = state.toDevice.GetM13(), dy = state.toDevice.GetM23();
    const CFill *fill = state.brush.GetFill();
    const CFill *lineFill = state.pen.GetFill();
    for (const CCachedCurves::Part &part : curves.parts) {
        if (part.empty) continue;
        CRect box = part.box;
        // The full map, shift included, places the box, so parts outside the clip are skipped
        // before their points are copied.
        state.toDevice.ApplyToMaxRect(box);
        CRect meet;
        if (!meet.IntersectRect(&box, &state.clip)) continue;
        const bool lined = curves.line && !part.line.IsEmpty();
        // Each shifted path is filled before the next is asked for, because both use the same
        // buffer. The order of line and fill matches DrawCurves.
        if (lined && part.behind) FillDevicePath(Shifted(part.line, dx, dy), false, *lineFill, state.pen.GetTransparency(), state);
        if (curves.filled && !part.fill.IsEmpty())
            FillDevicePath(Shifted(part.fill, dx, dy), state.fillMode == PolyFill_Alternate, *fill,
                           state.brush.GetTransparency(), state);
        if (lined && !part.behind) FillDevicePath(Shifted(part.line, dx, dy), false, *lineFill, state.pen.GetTransparency(), state);
    }
}

void CRenderContext::SetDrawTinyShapes(bool on)
{
    g_drawTinyShapes.store(on, std::memory_order_relaxed);
}

// Draws a shape a few pixels across as a plain box, with share the part of its box that its area
// takes up. False means nothing was drawn and the shape needs the full treatment; true includes
// the case where the clip leaves nothing to show.
bool CRenderContext::DrawTinyShape(const CRect &box, double share, const CDrawState &state)
{
    if (!m_takesTinyShapes || !g_drawTinyShapes.load(std::memory_order_relaxed) || !CachesCurves() || box.right < box.left || box.bottom < box.top) return false;
    const CLineStyle *style = state.pen.GetLineStyle();
    const CFill *lineFill = state.pen.GetFill();
    const bool line = style && !style->IsNone() && lineFill && !lineFill->IsNone();
    const CFill *fill = state.brush.GetFill();
    const bool filled = fill && !fill->IsNone();
    // Dashes, nibs, brushes and line ends change what a stroke covers.
    if (line && (style->GetRuntimeClass() != RUNTIME_CLASS(CLineStyle) || !style->IsShiftExact())) return false;
    // Half the line lies on either side of the box's edge, so the shape grows by this much on each
    // side.
    const double half = line ? std::max(0.0, style->GetEffectiveWidth() / 2) : 0.0;
    const Q2DLtGeneral &t = state.toDevice;
    const double a = t.GetM11(), b = t.GetM12(), c = t.GetM13(), d = t.GetM21(), e = t.GetM22(), f = t.GetM23();
    const double l = box.left, tp = box.top, r = box.right, bt = box.bottom;
    // The device box of the shape with its line, from the map's scales.
    const double w = r - l + 2 * half, h = bt - tp + 2 * half;
    // The size of the upright box around the mapped rectangle. With a = 0.1, b = 0 and a width of
    // 20 units, it is 2 pixels across.
    const double across = std::abs(a) * w + std::abs(b) * h, down = std::abs(d) * w + std::abs(e) * h;
    // Written as a negation so that a NaN from the map also ends here, with nothing drawn.
    if (!(across <= kTinySide && down <= kTinySide)) return false;
    if (state.clip.IsRectEmpty()) return true;
    const bool behind = line && style->IsBehindFill();
    const bool fillBox = filled && r > l && bt > tp && share > 0;
    // The shape's area as a box of its box's proportions about its centre.
    const double side = share < 1 ? std::sqrt(share) : 1.0;
    const double cx = (l + r) / 2, cy = (tp + bt) / 2, hw = (r - l) / 2 * side, hh = (bt - tp) / 2 * side;
    // Where the map keeps the box's sides upright, the boxes' coverage is
    // worked out from their sides: the same bytes their paths would give,
    // without rasterising them. False, having drawn nothing, where it cannot.
    const auto drawUpright = [&]() -> bool {
        // The box's corners to the device as a ring of them would go, the map
        // neither turning nor shearing: its sides stay upright.
        const auto toDevice = [&](double x0, double y0, double x1, double y1, double *out) {
            const double dx0 = a * x0 + b * y0 + c, dx1 = a * x1 + b * y0 + c;
            const double dy0 = d * x0 + e * y0 + f, dy1 = d * x0 + e * y1 + f;
            // A mirroring map swaps left and right or top and bottom, so the sides are put in
            // order again.
            out[0] = std::min(dx0, dx1);
            out[1] = std::min(dy0, dy1);
            out[2] = std::max(dx0, dx1);
            out[3] = std::max(dy0, dy1);
            return std::isfinite(dx0) && std::isfinite(dx1) && std::isfinite(dy0) && std::isfinite(dy1);
        };
        const CRect clip = ClipOf(state);
        if (clip.IsRectEmpty()) return true;
        const int samples = SubScanlinesOf(state.quality);
        // The pixels a shape's coverage may reach, as a path of it would be
        // rasterised over them.
        const auto pixelsOf = [&](const double *sides) {
            // Held to a range that a LONG can take before the conversion. Sides at 2.3 and 4.1
            // give pixels 2 up to, but not including, 6, one more than strictly touched.
            const double lim = 1e9;
            CRect pixels(LONG(std::floor(std::max(sides[0], -lim))), LONG(std::floor(std::max(sides[1], -lim))),
                         LONG(std::ceil(std::min(sides[2], lim))) + 1, LONG(std::ceil(std::min(sides[3], lim))) + 1);
            if (!pixels.IntersectRect(&pixels, &clip)) pixels.SetRectEmpty();
            return pixels;
        };
        double outer[4], inner[4], area[4];
        const double *fillAt = nullptr;
        if (fillBox) {
            if (!toDevice(cx - hw, cy - hh, cx + hw, cy + hh, area)) return false;
            fillAt = area;
        }
        bool hollow = false;
        if (line) {
            // The outline's device box and the inside it leaves, if any.
            if (!toDevice(l - half, tp - half, r + half, bt + half, outer)) return false;
            // The line leaves an inside only where the box is larger than the line's width both
            // ways. A box of 10 with a half width of 1 is hollow, 12 outside and 8 inside; a box
            // of 2 becomes solid.
            hollow = r - l > 2 * half && bt - tp > 2 * half;
            if (hollow && !toDevice(l + half, tp + half, r - half, bt - half, inner)) return false;
        }
        BYTE fillMask[Detail::kBoxCoverageSide * Detail::kBoxCoverageSide];
        BYTE lineMask[Detail::kBoxCoverageSide * Detail::kBoxCoverageSide];
        const CRect fillPixels = fillAt ? pixelsOf(fillAt) : CRect();
        const CRect linePixels = line ? pixelsOf(outer) : CRect();
        // Both sizes are tested before either mask is painted. A later refusal would let the path
        // version below draw the shape a second time over a part already there.
        for (const CRect &p : { fillPixels, linePixels })
            if (p.Width() > Detail::kBoxCoverageSide || p.Height() > Detail::kBoxCoverageSide) return false;
        const auto stroke = [&] {
            if (linePixels.IsRectEmpty()) return;
            // Mask bytes are laid out from linePixels' corner with a fixed stride of
            // kBoxCoverageSide, and the fill below must be given the same pair.
            if (Detail::BoxCoverage(outer, hollow ? inner : nullptr, lineMask, Detail::kBoxCoverageSide, linePixels, samples)
                    .IsRectEmpty())
                return;
            FillDeviceCoverage(lineMask, Detail::kBoxCoverageSide, linePixels, *lineFill, state.pen.GetTransparency(), state);
        };
        if (behind) stroke();
        if (!fillPixels.IsRectEmpty() &&
            !Detail::BoxCoverage(fillAt, nullptr, fillMask, Detail::kBoxCoverageSide, fillPixels, samples).IsRectEmpty())
            FillDeviceCoverage(fillMask, Detail::kBoxCoverageSide, fillPixels, *fill, state.brush.GetTransparency(), state);
        if (!behind) stroke();
        return true;
    };
    // Without cross terms the map keeps sides upright. Turned or sheared boxes, and those the
    // masks could not take, go on as paths.
    if (b == 0 && d == 0 && drawUpright()) return true;
    // One path kept per thread: nothing is allocated once it is warm.
    thread_local CDevicePath path;
    const auto addBox = [&](double x0, double y0, double x1, double y1, bool reversed) {
        const double corners[8] = { x0, y0, x1, y0, x1, y1, x0, y1 };
        double ring[8];
        for (int i = 0; i < 4; ++i) {
            // Reversed corners run 3, 2, 1, 0, so the inner ring winds against the outer one.
            const int k = reversed ? 3 - i : i;
            const double x = corners[2 * k], y = corners[2 * k + 1];
            ring[2 * i] = a * x + b * y + c;
            ring[2 * i + 1] = d * x + e * y + f;
        }
        path.AddRing(ring, 4);
    };
    const auto stroke = [&] {
        // Stroke and fill take turns with the same path, so each clears it first and fills it
        // before the other starts.
        path.Clear();
        addBox(l - half, tp - half, r + half, bt + half, false);
        // The outline's inside, where the line leaves any.
        if (r - l > 2 * half && bt - tp > 2 * half) addBox(l + half, tp + half, r - half, bt - half, true);
        // Even-odd leaves the inner ring as a hole, so just the band of the line is painted.
        FillDevicePath(path, true, *lineFill, state.pen.GetTransparency(), state);
    };
    if (behind) stroke();
    if (fillBox) {
        path.Clear();
        addBox(cx - hw, cy - hh, cx + hw, cy + hh, false);
        FillDevicePath(path, false, *fill, state.brush.GetTransparency(), state);
    }
    if (line && !behind) stroke();
    return true;
}

// The closed flag decides more than the last edge: polygons added as open curves get a line but no
// fill, since DrawCurves fills closed rings alone.
void CRenderContext::DrawPolygons(const Q2DPolyPolygon &polygons, bool closed, const CDrawState &state)
{
    Q2DPolyCurve curves;
    curves.AddCurves(polygons, closed ? TRUE : FALSE);
    DrawCurves(curves, state);
}

// Builds one map from bitmap pixels to the device and leaves the painting to PaintDeviceBitmap.
// Nothing is drawn during a device session, nor for an invalid bitmap or an empty rectangle.
void CRenderContext::DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect, const CDrawState &state)
{
    if (!bitmap.IsValid() || worldRect.IsRectEmpty() || InDeviceSession()) return;
    // Pixel space -> world rectangle -> device.
    Q2DLtGeneral pixels(static_cast<const RECT &>(worldRect), CRect(0, 0, bitmap.Width(), bitmap.Height()));
    // The order matters: pixels go to the world rectangle first and from there to the device. A
    // bitmap 100 pixels wide on a rectangle of 200 units takes 2 units a pixel before the device's
    // scale comes in.
    pixels += state.toDevice;
    PaintDeviceBitmap(bitmap, pixels, state);
}

}  // namespace QuarnGDI
