#include "ScanConverter.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace QuarnGDI::Detail {

namespace {

// A pixel's coverage byte from its cells' sum (full cover 1 << shift).
inline BYTE CoverageByte(int cells, int half, int shift)
{
    const int v = (cells * 255 + half) >> shift;
    return BYTE(cells <= 0 ? 0 : v > 255 ? 255 : v);
}

// Row cells lo to hi - 1 summed into coverage bytes (row[x] for cells[x]),
// the cells cleared for the next row; first and last are the first and last
// pixels of them with coverage (-1 when none). Four cells at a time: the sum
// runs across each four in the register, then goes on from the last.
void CoverageRow(int *cells, BYTE *row, int lo, int hi, int half, int shift, int &first, int &last)
{
    int x = lo;
    int sum = 0;
    if (hi - lo >= 4) {
        const __m128i zero = _mm_setzero_si128(), halves = _mm_set1_epi32(half);
        const __m128i count = _mm_cvtsi32_si128(shift);
        __m128i carried = zero;
        for (; x + 4 <= hi; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + x));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(cells + x), zero);
            v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi32(v, carried);
            carried = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
            // (cells * 255 + half) >> shift, held to 0..255 as the packs saturate.
            __m128i t = _mm_sub_epi32(_mm_slli_epi32(v, 8), v);
            t = _mm_sra_epi32(_mm_add_epi32(t, halves), count);
            t = _mm_packs_epi32(t, t);
            const std::uint32_t four = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(t, t)));
            std::memcpy(row + x, &four, 4);
            if (four) {
                if (first < 0) first = x + (__builtin_ctz(four) >> 3);
                last = x + ((31 - __builtin_clz(four)) >> 3);
            }
        }
        sum = _mm_cvtsi128_si32(carried);
    }
    for (; x < hi; ++x) {
        sum += cells[x];
        cells[x] = 0;
        const BYTE c = CoverageByte(sum, half, shift);
        row[x] = c;
        if (c) {
            if (first < 0) first = x;
            last = x;
        }
    }
}

// Grows touched by the pixels left to right - 1 of row y.
inline void Touch(CRect &touched, LONG left, LONG right, int y)
{
    touched.left = std::min<LONG>(touched.left, left);
    touched.right = std::max<LONG>(touched.right, right);
    touched.top = std::min<LONG>(touched.top, y);
    touched.bottom = std::max<LONG>(touched.bottom, y + 1);
}

// More edges than this joining on one sub-scanline are sorted and merged
// rather than inserted one by one.
constexpr size_t kManyJoining = 16;

}  // namespace

void CScanConverter::Reset()
{
    m_edges.clear();
}

void CScanConverter::AddEdge(double x0, double y0, double x1, double y1)
{
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
    if (y0 == y1) return;  // horizontal edges cross no sub-scanline
    // Far beyond any bitmap: keep the arithmetic exact enough and finite.
    const double lim = 1e9;
    x0 = std::clamp(x0, -lim, lim);
    x1 = std::clamp(x1, -lim, lim);
    y0 = std::clamp(y0, -lim, lim);
    y1 = std::clamp(y1, -lim, lim);
    if (y0 == y1) return;
    int dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    if (m_edges.empty()) {
        m_minX = std::min(x0, x1);
        m_maxX = std::max(x0, x1);
        m_minY = y0;
        m_maxY = y1;
    } else {
        m_minX = std::min({ m_minX, x0, x1 });
        m_maxX = std::max({ m_maxX, x0, x1 });
        m_minY = std::min(m_minY, y0);
        m_maxY = std::max(m_maxY, y1);
    }
    m_edges.push_back({ x0, y0, y1, (x1 - x0) / (y1 - y0), dir });
}

void CScanConverter::AddRing(const double *xy, int n)
{
    if (n < 2) return;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 == n ? 0 : i + 1;
        AddEdge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
}

bool CScanConverter::GetBounds(double &left, double &top, double &right, double &bottom) const
{
    if (m_edges.empty()) return false;
    left = m_minX;
    top = m_minY;
    right = m_maxX;
    bottom = m_maxY;
    return true;
}

CRect CScanConverter::Render(BYTE *first, std::ptrdiff_t stride, const CRect &clip, bool evenOdd, int samples)
{
    const int width = clip.Width(), height = clip.Height();
    if (width <= 0 || height <= 0 || !first) return CRect();
    const bool aliased = samples <= 1;
    if (aliased) samples = 1;
    int shift = 8;
    for (int s = samples; s > 1; s >>= 1) ++shift;  // full cover = samples * 256 = 1 << shift

    // Rows outside the shape are cleared and skipped.
    int rowFirst = clip.top, rowLast = clip.bottom - 1;
    if (!m_edges.empty()) {
        rowFirst = std::max<int>(clip.top, int(std::floor(m_minY)));
        rowLast = std::min<int>(clip.bottom - 1, int(std::ceil(m_maxY)));
    }
    for (int y = clip.top; y < clip.bottom; ++y)
        if (m_edges.empty() || y < rowFirst || y > rowLast) std::memset(first + (y - clip.top) * stride, 0, size_t(width));
    m_rowExtents.assign(size_t(height) * 2, 0);
    CRect touched(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    if (m_edges.empty() || rowFirst > rowLast) return CRect();

    std::sort(m_edges.begin(), m_edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
    m_cells.assign(size_t(width) + 2, 0);
    // At most every edge is active at once: the list never grows while it runs.
    if (m_active.size() < m_edges.size()) m_active.resize(m_edges.size());
    if (m_pairs.size() < m_edges.size() + 1) m_pairs.resize(m_edges.size() + 1);
    // Locals throughout: the coverage bytes written may alias any member.
    Active *const active = m_active.data();
    int *const cells = m_cells.data();
    int *const extents = m_rowExtents.data();
    int *const pairs = m_pairs.data();
    const Edge *const edges = m_edges.data();
    const size_t edgeCount = m_edges.size();
    size_t activeCount = 0;
    size_t next = 0;
    const double step = 1.0 / samples;
    const double left = clip.left;
    const int half = 1 << (shift - 1);
    const __m128d lefts = _mm_set1_pd(left), zeros = _mm_setzero_pd(), widths = _mm_set1_pd(width),
                  scale = _mm_set1_pd(256.0);

    for (int y = rowFirst; y <= rowLast; ++y) {
        int touchLo = width + 1, touchHi = -1;
        // One span [xa, xb) of a sub-scanline: each pixel gains 256 times the
        // part of its width the span covers (aliased spans cover the pixels
        // whose centres they hold, wholly). Inlined: a row of a small shape
        // adds a span per sub-scanline and little else.
        const auto addSpan = [&](double xa, double xb) __attribute__((always_inline)) {
            xa -= left;
            xb -= left;
            if (aliased) {
                xa = std::ceil(xa - 0.5);
                xb = std::ceil(xb - 0.5);
            }
            if (xa < 0) xa = 0;
            if (xb > width) xb = width;
            if (!(xb > xa)) return;
            const int fa = int(xa * 256.0), fb = int(xb * 256.0);
            if (fb <= fa) return;
            const int ia = fa >> 8, ib = fb >> 8, ra = fa & 255, rb = fb & 255;
            cells[ia] += 256 - ra;
            cells[ia + 1] += ra;
            cells[ib] -= 256 - rb;
            cells[ib + 1] -= rb;
            if (ia < touchLo) touchLo = ia;
            if (ib + 1 > touchHi) touchHi = ib + 1;
        };
        // The active edges' spans under the fill rule, as pairs of their
        // indexes (begin, end) in x order; returns how many.
        const auto pairUp = [&]() {
            size_t count = 0;
            int wind = 0, start = 0;
            for (size_t k = 0; k < activeCount; ++k) {
                const bool wasIn = evenOdd ? (wind & 1) != 0 : wind != 0;
                wind += active[k].dir;
                const bool isIn = evenOdd ? (wind & 1) != 0 : wind != 0;
                if (!wasIn && isIn) {
                    start = int(k);
                } else if (wasIn && !isIn) {
                    pairs[2 * count] = start;
                    pairs[2 * count + 1] = int(k);
                    ++count;
                }
            }
            return count;
        };
        // The active edges put back in x order by insertion (after a step the
        // order is nearly right already); returns whether any moved.
        const auto sortActive = [&]() {
            bool moved = false;
            for (size_t i = 1; i < activeCount; ++i) {
                if (!(active[i].x < active[i - 1].x)) continue;
                const Active a = active[i];
                size_t j = i;
                for (; j > 0 && active[j - 1].x > a.x; --j) active[j] = active[j - 1];
                active[j] = a;
                moved = true;
            }
            return moved;
        };
        for (int s = 0; s < samples; ++s) {
            double ys = y + (s + 0.5) * step;
            if (activeCount == 2 && active[0].y1 > ys && active[1].y1 > ys && (next == edgeCount || edges[next].y0 > ys)) {
                // The common case of a convex piece, two edges going on: one
                // span between them on each sub-scanline until either ends
                // or another begins, whichever is left (the order of two
                // edges changes no span).
                const double until = std::min({ active[0].y1, active[1].y1,
                                                next == edgeCount ? active[0].y1 : edges[next].y0 });
                const bool spans = evenOdd || active[0].dir != active[1].dir;
                if (aliased) {
                    const double da = active[0].dx, db = active[1].dx;
                    double a = active[0].x, b = active[1].x;
                    for (;;) {
                        a += da;
                        b += db;
                        if (spans) b < a ? addSpan(b, a) : addSpan(a, b);
                        if (s + 1 == samples) break;
                        const int after = s + 1;
                        ys = y + (after + 0.5) * step;
                        if (!(until > ys)) break;
                        ++s;
                    }
                    active[0].x = a;
                    active[1].x = b;
                    continue;
                }
                // Both edges in one register: the lesser x and the greater
                // are the span's ends, held to the row (as addSpan holds
                // them: a span the clip empties gives ends that meet).
                __m128d x = _mm_set_pd(active[1].x, active[0].x);
                const __m128d dx = _mm_set_pd(active[1].dx, active[0].dx);
                // What the spans' ends add to the two cells at each end,
                // summed while an end stays in its pixel (steep edges stay
                // for several sub-scanlines) and added to the cells when it
                // leaves.
                int ca = -1, addA0 = 0, addA1 = 0, cb = -1, addB0 = 0, addB1 = 0;
                for (;;) {
                    x = _mm_add_pd(x, dx);
                    if (spans) {
                        const __m128d swapped = _mm_shuffle_pd(x, x, 1);
                        __m128d ends = _mm_move_sd(_mm_max_pd(x, swapped), _mm_min_pd(x, swapped));
                        ends = _mm_min_pd(_mm_max_pd(_mm_sub_pd(ends, lefts), zeros), widths);
                        const __m128i fixed = _mm_cvttpd_epi32(_mm_mul_pd(ends, scale));
                        const int fa = _mm_cvtsi128_si32(fixed), fb = _mm_cvtsi128_si32(_mm_shuffle_epi32(fixed, 1));
                        if (fb > fa) {
                            const int ia = fa >> 8, ib = fb >> 8, ra = fa & 255, rb = fb & 255;
                            if (ia != ca) {
                                if (ca >= 0) {
                                    cells[ca] += addA0;
                                    cells[ca + 1] += addA1;
                                }
                                ca = ia;
                                addA0 = addA1 = 0;
                            }
                            addA0 += 256 - ra;
                            addA1 += ra;
                            if (ib != cb) {
                                if (cb >= 0) {
                                    cells[cb] -= addB0;
                                    cells[cb + 1] -= addB1;
                                }
                                cb = ib;
                                addB0 = addB1 = 0;
                            }
                            addB0 += 256 - rb;
                            addB1 += rb;
                            if (ia < touchLo) touchLo = ia;
                            if (ib + 1 > touchHi) touchHi = ib + 1;
                        }
                    }
                    if (s + 1 == samples) break;
                    const int after = s + 1;
                    ys = y + (after + 0.5) * step;
                    if (!(until > ys)) break;
                    ++s;
                }
                if (ca >= 0) {
                    cells[ca] += addA0;
                    cells[ca + 1] += addA1;
                }
                if (cb >= 0) {
                    cells[cb] -= addB0;
                    cells[cb + 1] -= addB1;
                }
                active[0].x = _mm_cvtsd_f64(x);
                active[1].x = _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
                continue;
            }
            // Edges ended above this sub-scanline go; the others step along.
            size_t keep = 0;
            while (keep < activeCount && active[keep].y1 > ys) {
                active[keep].x += active[keep].dx;
                ++keep;
            }
            for (size_t k = keep; k < activeCount; ++k) {
                if (active[k].y1 <= ys) continue;
                active[keep] = active[k];
                active[keep].x += active[keep].dx;
                ++keep;
            }
            activeCount = keep;
            // Edges that begin at or above it join, at their x on it.
            const size_t stepped = activeCount;
            while (next < edgeCount && edges[next].y0 <= ys) {
                const Edge &e = edges[next++];
                if (e.y1 > ys) active[activeCount++] = { e.x0 + (ys - e.y0) * e.dxdy, e.dxdy * step, e.y1, e.dir };
            }
            if (activeCount < 2) continue;
            if (activeCount - stepped > kManyJoining) {
                // Many joining at once (the tops of a line of glyphs): put
                // in one by one they would each move past most of the list.
                const size_t joined = activeCount;
                activeCount = stepped;
                sortActive();
                activeCount = joined;
                const auto byX = [](const Active &a, const Active &b) { return a.x < b.x; };
                std::sort(active + stepped, active + joined, byX);
                std::inplace_merge(active, active + stepped, active + joined, byX);
            } else {
                sortActive();
            }
            if (activeCount == 2) {
                if (evenOdd || active[0].dir != active[1].dir) addSpan(active[0].x, active[1].x);
                continue;
            }
            // The edges that begin and end the spans, as the winding gives
            // them; they hold while the order does.
            size_t pairCount = pairUp();
            for (size_t p = 0; p < pairCount; ++p) addSpan(active[pairs[2 * p]].x, active[pairs[2 * p + 1]].x);
            // While no edge ends or begins, the sub-scanlines only step the
            // edges along (and order them again where they cross).
            double until = next == edgeCount ? active[0].y1 : edges[next].y0;
            for (size_t k = 0; k < activeCount; ++k) until = std::min(until, active[k].y1);
            while (s + 1 < samples) {
                const int after = s + 1;
                if (!(until > y + (after + 0.5) * step)) break;
                ++s;
                for (size_t k = 0; k < activeCount; ++k) active[k].x += active[k].dx;
                if (sortActive()) pairCount = pairUp();
                for (size_t p = 0; p < pairCount; ++p) addSpan(active[pairs[2 * p]].x, active[pairs[2 * p + 1]].x);
            }
        }
        BYTE *row = first + (y - clip.top) * stride;
        if (touchHi < 0) {
            std::memset(row, 0, size_t(width));
            continue;
        }
        const int lo = touchLo, hi = std::min(touchHi, width);
        std::memset(row, 0, size_t(lo));
        int firstCovered = -1, lastCovered = -1;
        CoverageRow(cells, row, lo, hi, half, shift, firstCovered, lastCovered);
        for (int x = hi; x <= touchHi && x < width + 2; ++x) cells[x] = 0;
        if (hi < width) std::memset(row + hi, 0, size_t(width - hi));
        if (firstCovered >= 0) {
            Touch(touched, clip.left + firstCovered, clip.left + lastCovered + 1, y);
            extents[2 * (y - clip.top)] = clip.left + firstCovered;
            extents[2 * (y - clip.top) + 1] = clip.left + lastCovered + 1;
        }
    }
    if (touched.left > touched.right) return CRect();
    return touched;
}

CRect BoxCoverage(const double outer[4], const double *inner, BYTE *first, std::ptrdiff_t stride, const CRect &rect,
                  int samples)
{
    const int width = rect.Width(), height = rect.Height();
    if (width <= 0 || height <= 0 || width > kBoxCoverageSide || !first) return CRect();
    const bool aliased = samples <= 1;
    if (aliased) samples = 1;
    int shift = 8;
    for (int s = samples; s > 1; s >>= 1) ++shift;
    const int half = 1 << (shift - 1);
    const double step = 1.0 / samples;
    const double left = rect.left;
    // A sub-scanline's span between the box's sides, pixel by pixel, as
    // Render's spans add it (their differences summed).
    const auto across = [&](const double *box, int *weights) {
        int cells[kBoxCoverageSide + 2] = {};
        double xa = box[0] - left, xb = box[2] - left;
        if (aliased) {
            xa = std::ceil(xa - 0.5);
            xb = std::ceil(xb - 0.5);
        }
        if (xa < 0) xa = 0;
        if (xb > width) xb = width;
        if (xb > xa) {
            const int fa = int(xa * 256.0), fb = int(xb * 256.0);
            if (fb > fa) {
                const int ia = fa >> 8, ib = fb >> 8, ra = fa & 255, rb = fb & 255;
                cells[ia] += 256 - ra;
                cells[ia + 1] += ra;
                cells[ib] -= 256 - rb;
                cells[ib + 1] -= rb;
            }
        }
        int sum = 0;
        for (int x = 0; x < width; ++x) weights[x] = sum += cells[x];
    };
    // How many of row y's sub-scanlines cross the box's sides.
    // The sub-scanlines rise with their index, so those at or past an edge
    // are all from the first one at or past it: that one is guessed from the
    // edge and then moved until the sub-scanlines' own test agrees.
    const auto firstAtOrPast = [&](double edge, int y) {
        const auto at = [&](int s) { return y + (s + 0.5) * step; };
        const double guess = std::ceil((edge - y) * samples - 0.5);
        int s = guess <= 0 ? 0 : guess >= samples ? samples : int(guess);
        while (s > 0 && at(s - 1) >= edge) --s;
        while (s < samples && !(at(s) >= edge)) ++s;
        return s;
    };
    const auto down = [&](const double *box, int y) {
        if (!(box[3] > box[1])) return 0;
        return std::max(0, firstAtOrPast(box[3], y) - firstAtOrPast(box[1], y));
    };
    int outerWeights[kBoxCoverageSide], innerWeights[kBoxCoverageSide] = {};
    across(outer, outerWeights);
    if (inner) across(inner, innerWeights);
    CRect touched(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = rect.top; y < rect.bottom; ++y) {
        BYTE *row = first + (y - rect.top) * stride;
        const int k = down(outer, y), ki = inner ? down(inner, y) : 0;
        for (int x = 0; x < width; ++x) {
            row[x] = CoverageByte(k * outerWeights[x] - ki * innerWeights[x], half, shift);
            if (row[x] != 0) Touch(touched, rect.left + x, rect.left + x + 1, y);
        }
    }
    if (touched.left > touched.right) return CRect();
    return touched;
}

CScanConverter &ThreadConverter()
{
    thread_local CScanConverter converter;
    return converter;
}

}  // namespace QuarnGDI::Detail
