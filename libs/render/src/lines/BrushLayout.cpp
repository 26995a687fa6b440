// Laying brushes along strokes: sections and the bending of vector brushes.
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/StrokeRepeatArea.h>
#include <QuarnGDI/lines/StrokeVectorDesc.h>
#include "BrushLayout.h"
#include "GDIInternal.h"
#include <algorithm>
#include <cmath>
#include <memory>

namespace QuarnGDI::Detail {

namespace {

// A flattened path measured along its length: a point at a distance, moved
// across by a share of the half width there. Normals are blended between the
// vertices, so that what is bent along the path turns smoothly at them.
class CPathWarp {
public:
    CPathWarp(const double *xy, int n, bool closed, const std::vector<double> &half)
    {
        for (int i = 0; i < n; ++i) Push(xy[2 * i], xy[2 * i + 1], half[size_t(i)]);
        if (closed && n > 1) Push(xy[0], xy[1], half[0]);
        const size_t m = m_x.size();
        if (m < 2) return;
        // Each segment's left normal (upward on the page for a rightward segment).
        std::vector<double> sx(m - 1), sy(m - 1);
        for (size_t i = 0; i + 1 < m; ++i) {
            const double dx = m_x[i + 1] - m_x[i], dy = m_y[i + 1] - m_y[i], len = std::hypot(dx, dy);
            sx[i] = len > 0 ? dy / len : 0;
            sy[i] = len > 0 ? -dx / len : 0;
        }
        m_nx.resize(m);
        m_ny.resize(m);
        for (size_t i = 0; i < m; ++i) {
            size_t before = i ? i - 1 : (closed ? m - 2 : 0), after = i + 1 < m ? i : (closed ? 0 : m - 2);
            double nx = sx[before] + sx[after], ny = sy[before] + sy[after];
            const double len = std::hypot(nx, ny);
            if (len > 1e-12) {
                nx /= len;
                ny /= len;
            } else {
                // A turn back on itself: the segment's own normal.
                nx = sx[after];
                ny = sy[after];
            }
            m_nx[i] = nx;
            m_ny[i] = ny;
        }
    }

    bool IsValid() const { return m_x.size() >= 2 && m_at.back() > 0; }
    double Length() const { return m_at.empty() ? 0 : m_at.back(); }
    // The distance of each point along the path.
    const std::vector<double> &Distances() const { return m_at; }

    // across: -1 the right edge of the band, 1 its left edge.
    void Map(double s, double across, double &x, double &y) const
    {
        s = ClampDbl(s, 0, Length());
        size_t i = size_t(std::upper_bound(m_at.begin(), m_at.end(), s) - m_at.begin());
        i = std::clamp<size_t>(i, 1, m_at.size() - 1) - 1;
        const double len = m_at[i + 1] - m_at[i];
        const double t = len > 0 ? (s - m_at[i]) / len : 0;
        double nx = Lerp(m_nx[i], m_nx[i + 1], t), ny = Lerp(m_ny[i], m_ny[i + 1], t);
        const double nl = std::hypot(nx, ny);
        if (nl > 1e-12) {
            nx /= nl;
            ny /= nl;
        }
        const double h = Lerp(m_half[i], m_half[i + 1], t) * across;
        x = Lerp(m_x[i], m_x[i + 1], t) + nx * h;
        y = Lerp(m_y[i], m_y[i + 1], t) + ny * h;
    }

private:
    void Push(double x, double y, double half)
    {
        if (!m_x.empty()) {
            const double d = std::hypot(x - m_x.back(), y - m_y.back());
            if (!(d > 0)) return;
            m_at.push_back(m_at.back() + d);
        } else {
            m_at.push_back(0);
        }
        m_x.push_back(x);
        m_y.push_back(y);
        m_half.push_back(half);
    }

    std::vector<double> m_x, m_y, m_half, m_at, m_nx, m_ny;
};

// The part of a ring (u v pairs) whose u lies on the kept side of the line
// u = edge; the cut runs along that line.
void ClipRing(const std::vector<double> &in, double edge, bool keepAbove, std::vector<double> &out)
{
    out.clear();
    const size_t n = in.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const double ua = in[2 * i], va = in[2 * i + 1], ub = in[2 * j], vb = in[2 * j + 1];
        const bool ina = keepAbove ? ua >= edge : ua <= edge;
        const bool inb = keepAbove ? ub >= edge : ub <= edge;
        if (ina) {
            out.push_back(ua);
            out.push_back(va);
        }
        if (ina != inb) {
            const double t = (edge - ua) / (ub - ua);
            out.push_back(edge);
            out.push_back(va + (vb - va) * t);
        }
    }
}

}  // namespace

std::vector<CBrushSpan> LayBrushSpans(const std::vector<CStrokeRepeatArea> &areas, double naturalLength,
                                      double length)
{
    std::vector<CBrushSpan> spans;
    if (!(length > 0)) return spans;
    if (areas.size() != 3 || !(naturalLength > 0)) {
        spans.push_back({ 0, 1, 0, length });
        return spans;
    }
    const double head = ClampDbl(areas[1].start, 0, 1), tail = ClampDbl(areas[2].start, head, 1);
    double headLength = head * naturalLength, tailLength = (1 - tail) * naturalLength;
    // Head and tail share a stroke too short for both.
    if (headLength + tailLength > length) {
        const double shrink = length / (headLength + tailLength);
        headLength *= shrink;
        tailLength *= shrink;
    }
    if (headLength > 0) spans.push_back({ 0, head, 0, headLength });
    const double s0 = headLength, s1 = length - tailLength, body = s1 - s0;
    const double bodyNatural = (tail - head) * naturalLength;
    if (body > 0 && tail > head) {
        const int method = areas[1].method;
        if (method <= 0 || !(bodyNatural > 0)) {
            spans.push_back({ head, tail, s0, s1 });
        } else {
            const int parts = method;
            const double piece = bodyNatural / parts;
            // Whole copies, each stretched a little to fill the body; a bound
            // keeps absurdly long strokes of tiny brushes drawable.
            const int copies = int(ClampDbl(std::round(body / piece), 1, 4096));
            const double each = body / copies;
            for (int k = 0; k < copies; ++k) {
                const int part = k % parts;
                const double u0 = head + (tail - head) * part / parts, u1 = head + (tail - head) * (part + 1) / parts;
                spans.push_back({ u0, u1, s0 + each * k, k + 1 == copies ? s1 : s0 + each * (k + 1) });
            }
        }
    }
    if (tailLength > 0) spans.push_back({ tail, 1, length - tailLength, length });
    return spans;
}

void LayVectorBrush(const CStrokeVectorDesc &desc, const std::vector<CStrokeRepeatArea> &areas, const double *xy,
                    int n, bool closed, const std::vector<double> &halfWidths, const Q2DLtGeneral &toOutput,
                    CStrokeSink &sink, double docTolerance)
{
    const CPathWarp path(xy, n, closed, halfWidths);
    if (!path.IsValid() || desc.IsEmpty()) return;
    const double maxHalf = *std::max_element(halfWidths.begin(), halfWidths.end());
    if (!(maxHalf > 0)) return;
    const double length = path.Length();
    const std::vector<CBrushSpan> spans = LayBrushSpans(areas, 2 * maxHalf, length);
    // The largest stretch of a unit along the stroke sets how finely the
    // brush's curves are flattened; edges are cut short enough to bend.
    double stretch = 2 * maxHalf;
    for (const CBrushSpan &sp : spans)
        if (sp.u1 > sp.u0) stretch = std::max(stretch, (sp.s1 - sp.s0) / (sp.u1 - sp.u0));
    const double tolerance = std::max(docTolerance, 1e-9);
    const double unitTolerance = tolerance / stretch;
    const double step = std::max(length / 1024, 4 * tolerance);
    const double a = toOutput.GetM11(), b = toOutput.GetM12(), c = toOutput.GetM13(), d = toOutput.GetM21(),
                 e = toOutput.GetM22(), f = toOutput.GetM23();
    auto output = [&](double s, double v, std::vector<double> &out) {
        double x, y;
        path.Map(s, 2 * v - 1, x, y);
        out.push_back(a * x + b * y + c);
        out.push_back(d * x + e * y + f);
    };
    // The span's unit square to the output, as a straight band.
    auto SpanMap = [&](const CBrushSpan &sp) {
        std::vector<double> p;
        output(sp.s0, 0, p);
        output(sp.s1, 0, p);
        output(sp.s0, 1, p);
        const double du = sp.u1 - sp.u0;
        const double m11 = (p[2] - p[0]) / du, m21 = (p[3] - p[1]) / du, m12 = p[4] - p[0], m22 = p[5] - p[1];
        return Q2DLtGeneral(m11, m12, p[0] - m11 * sp.u0, m21, m22, p[1] - m21 * sp.u0);
    };

    std::vector<std::vector<double>> unitRings;
    std::vector<double> clipped, cut, ring, pieceXY;
    std::vector<int> counts;
    for (const CStrokeVectorItem &item : desc.GetItems()) {
        if (item.GetFill().IsNone()) continue;
        unitRings.clear();
        for (const CStrokeVectorItem::Curve &curve : item.GetCurves()) {
            CStrokeVectorItem::Flatten(curve, unitTolerance, ring);
            if (ring.size() >= 6) unitRings.push_back(ring);
        }
        for (const CBrushSpan &sp : spans) {
            if (!(sp.u1 > sp.u0)) continue;
            const double scale = (sp.s1 - sp.s0) / (sp.u1 - sp.u0);
            pieceXY.clear();
            counts.clear();
            for (const std::vector<double> &unit : unitRings) {
                ClipRing(unit, sp.u0, true, cut);
                ClipRing(cut, sp.u1, false, clipped);
                const size_t m = clipped.size() / 2;
                if (m < 3) continue;
                const size_t before = pieceXY.size();
                for (size_t i = 0; i < m; ++i) {
                    const size_t j = (i + 1) % m;
                    const double ua = clipped[2 * i], va = clipped[2 * i + 1], ub = clipped[2 * j],
                                 vb = clipped[2 * j + 1];
                    const double run = std::abs(ub - ua) * scale;
                    const int pieces = int(ClampDbl(std::ceil(run / step), 1, 1024));
                    for (int k = 0; k < pieces; ++k) {
                        const double t = double(k) / pieces;
                        output(sp.s0 + (ua + (ub - ua) * t - sp.u0) * scale, va + (vb - va) * t, pieceXY);
                    }
                }
                counts.push_back(int((pieceXY.size() - before) / 2));
            }
            if (counts.empty()) continue;
            // Fill geometry follows the span as it would a straight band.
            const Q2DLtGeneral spanMap = SpanMap(sp);
            std::unique_ptr<CFill> fill(item.GetFill().Clone());
            if (fill->GetControlCount() > 0) fill->Transform(spanMap);
            const CFill *pTransparency = item.GetTransparency();
            std::unique_ptr<CFill> transparency;
            if (pTransparency && pTransparency->GetControlCount() > 0) {
                transparency.reset(pTransparency->Clone());
                transparency->Transform(spanMap);
                pTransparency = transparency.get();
            }
            sink.AddFilledPiece(pieceXY.data(), counts.data(), int(counts.size()), *fill, pTransparency);
        }
    }
}

void LayTextureBrush(const CLtBitmap &texture, const CRect &clip, const std::vector<CStrokeRepeatArea> &areas,
                     const double *xy, int n, bool closed, const std::vector<double> &halfWidths,
                     const Q2DLtGeneral &toOutput, CStrokeSink &sink, double docTolerance)
{
    const CPathWarp path(xy, n, closed, halfWidths);
    if (!path.IsValid() || !texture.IsValid() || clip.IsRectEmpty()) return;
    const double maxHalf = *std::max_element(halfWidths.begin(), halfWidths.end());
    if (!(maxHalf > 0)) return;
    // The part used as a picture of its own, which the fill lays as one tile.
    Kernel::CPtr<CLtBitmap> part(const_cast<CLtBitmap *>(&texture));
    if (clip != CRect(0, 0, texture.Width(), texture.Height())) {
        std::vector<DWORD> all;
        texture.GetARGB(all);
        std::vector<DWORD> pixels;
        pixels.reserve(size_t(clip.Width()) * size_t(clip.Height()));
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = clip.left; x < clip.right; ++x) pixels.push_back(all[size_t(y) * size_t(texture.Width()) + size_t(x)]);
        part = new CLtBitmap;
        part->SetARGB(clip.Width(), clip.Height(), pixels.data(), texture.HasAlpha());
    }
    const double w = clip.Width(), h = clip.Height();
    const double length = path.Length();
    const std::vector<CBrushSpan> spans = LayBrushSpans(areas, 2 * maxHalf * w / h, length);
    const double a = toOutput.GetM11(), b = toOutput.GetM12(), c = toOutput.GetM13(), d = toOutput.GetM21(),
                 e = toOutput.GetM22(), f = toOutput.GetM23();
    auto output = [&](double s, double across, double &ox, double &oy) {
        double x, y;
        path.Map(s, across, x, y);
        ox = a * x + b * y + c;
        oy = d * x + e * y + f;
    };
    // Pieces overlap a little along the path, so that no seam of lighter
    // edge pixels shows between them.
    const double overlap = 4 * std::max(docTolerance, 1e-9);
    const std::vector<double> &at = path.Distances();
    CFillBitmap fill;
    fill.SetBitmapForFill(part.Get());
    std::vector<double> cuts;
    for (const CBrushSpan &sp : spans) {
        if (!(sp.s1 > sp.s0) || !(sp.u1 > sp.u0)) continue;
        cuts.assign(1, sp.s0);
        for (double s : at)
            if (s > sp.s0 && s < sp.s1) cuts.push_back(s);
        cuts.push_back(sp.s1);
        const double perS = (sp.u1 - sp.u0) / (sp.s1 - sp.s0) * w;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double sa = cuts[k], sb = cuts[k + 1];
            if (!(sb > sa)) continue;
            const double ta = sp.u0 * w + (sa - sp.s0) * perS, tb = sp.u0 * w + (sb - sp.s0) * perS;
            // The picture's pixels to the output along the piece's middle
            // line (which never folds, as an edge may inside a bend) and
            // across to its left edge at the start: (ta, h / 2) lands on the
            // path at sa, (tb, h / 2) at sb, (ta, 0) on the left edge.
            double ax, ay, bx, by, lx, ly;
            output(sa, 0, ax, ay);
            output(sb, 0, bx, by);
            output(sa, 1, lx, ly);
            const double m11 = (bx - ax) / (tb - ta), m21 = (by - ay) / (tb - ta);
            const double m12 = (ax - lx) / (h / 2), m22 = (ay - ly) / (h / 2);
            auto map = [&](double tx, double ty) {
                return Q2DDblPoint(ax + m11 * (tx - ta) + m12 * (ty - h / 2), ay + m21 * (tx - ta) + m22 * (ty - h / 2));
            };
            fill.SetControlsForTiling(map(w / 2, h / 2), map(w, h / 2), map(w / 2, 0));
            const double end = std::min(sb + overlap, length);
            double quad[8];
            output(sa, -1, quad[0], quad[1]);
            output(end, -1, quad[2], quad[3]);
            output(end, 1, quad[4], quad[5]);
            output(sa, 1, quad[6], quad[7]);
            const int four = 4;
            sink.AddFilledPiece(quad, &four, 1, fill, nullptr);
        }
    }
}

}  // namespace QuarnGDI::Detail
