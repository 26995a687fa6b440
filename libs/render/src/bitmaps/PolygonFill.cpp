/*
 * Turns polygons into an 8-bit coverage mask: points go through the transform, become edges in the
 * calling thread's scan converter, and are rendered inside the mask's clip rectangle. The
 * converter keeps its edges between calls, so each fill resets it before adding rings. The fill
 * mode is one value shared by all threads, read just before rendering.
 */
#include <Kernel/BaseBitmap.h>
#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <Q2DLtBase.h>
#include <Q2DMatrix3x3.h>
#include <Q2DPolyPolygon.h>
#include "ScanConverter.h"
#include <atomic>

namespace QuarnGDI {

namespace {

std::atomic<int> g_fillMode { PolyFill_Alternate };

}  // namespace

int SubScanlinesOf(TagDrawQuality quality)
{
    const int q = static_cast<int>(quality);
    // Powers of two only, as Render finds its shift by halving the count: quality 5 gives 8
    // sub-scanlines, so full cover is 8 * 256 = 1 << 11. A count of 1 makes Render fill aliased.
    return q <= 0 ? 1 : q < 4 ? 4 : q < 8 ? 8 : 16;
}

TagPolyFillMode SetPolygonFillMode(TagPolyFillMode mode)
{
    return static_cast<TagPolyFillMode>(g_fillMode.exchange(mode == PolyFill_Winding ? 1 : 0));
}

TagPolyFillMode GetPolygonFillMode()
{
    return static_cast<TagPolyFillMode>(g_fillMode.load());
}

bool IPolyPolygon(Kernel::CBaseBitmap *pMask, const POINT *pts, const int *counts, int nPolygons,
                  const Q2DLtBase &transform, TagDrawQuality quality)
{
    if (!pMask || pMask->GetBitsPerPixel() != 8 || !pMask->GetBits()) return false;
    if (nPolygons < 0 || (nPolygons > 0 && (!pts || !counts))) return false;
    for (int i = 0; i < nPolygons; ++i)
        if (counts[i] < 0) return false;

    Q2DMatrix3x3 m;
    transform.GetMatrix(m);
    const bool affine = transform.IsAffine() != FALSE;
    Detail::CScanConverter &sc = Detail::ThreadConverter();
    sc.Reset();
    std::vector<double> ring;
    const POINT *p = pts;
    for (int i = 0; i < nPolygons; ++i) {
        const int n = counts[i];
        ring.resize(size_t(n) * 2);
        for (int k = 0; k < n; ++k) {
            const double x = p[k].x, y = p[k].y;
            double X = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2];
            double Y = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2];
            const double W = affine ? m.m[2][2] : m.m[2][0] * x + m.m[2][1] * y + m.m[2][2];
            // Where W is 0 the division gives infinity or NaN, and AddEdge drops the edges that
            // touch such a point.
            if (W != 1) {
                X /= W;
                Y /= W;
            }
            ring[size_t(2 * k)] = X;
            ring[size_t(2 * k + 1)] = Y;
        }
        sc.AddRing(ring.data(), n);
        p += n;
    }
    const CRect clip = pMask->GetClipRect();
    if (clip.IsRectEmpty()) return true;
    BYTE *first = pMask->GetBits(clip.TopLeft());
    // Render overwrites the clip rather than adding to it, so a call with no polygons clears it to
    // 0.
    sc.Render(first, pMask->GetRowByteInc(), clip, GetPolygonFillMode() == PolyFill_Alternate,
              SubScanlinesOf(quality));
    return true;
}

bool IPolyPolygon(Kernel::CBaseBitmap *pMask, const Q2DPolyPolygon &polygons, const Q2DLtBase &transform,
                  TagDrawQuality quality)
{
    return IPolyPolygon(pMask, polygons.GetPoints().GetData(), polygons.GetCounts().GetData(),
                        static_cast<int>(polygons.GetPolygonCount()), transform, quality);
}

}  // namespace QuarnGDI
