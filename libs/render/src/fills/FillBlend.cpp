/*
 * Paints a fill, with an optional transparency, directly into a 32-bit bitmap, either inside
 * polygons or over a rectangle. Both entry points wrap the target as a canvas and create one
 * painter for the colours and, if needed, another for the levels. The polygon path then
 * scan-converts the transformed rings, while the rectangle path blends with full coverage. A false
 * result means the bitmap's format was refused.
 */
#include <Kernel/BaseBitmap.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillBlend.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyPolygon.h>
#include "bitmaps/Composite.h"
#include "bitmaps/ScanConverter.h"

namespace QuarnGDI {

namespace {

// The canvas borrows the bitmap's memory and copies its clip rectangle, so it must not outlive the
// target.
bool CanvasOf(Kernel::CBaseBitmap &target, Detail::CCanvas &c)
{
    if (target.GetBitsPerPixel() != 32 || !target.GetBits() || target.GetColourOrder() != Kernel::ColourOrder_BGR)
        return false;
    c.bits = target.GetBits(CPoint(0, 0));
    c.stride = target.GetRowByteInc();
    c.width = target.Width();
    c.height = target.Height();
    c.clip = target.GetClipRect();
    return true;
}

}  // namespace

bool FillPolyPolygon(Kernel::CBaseBitmap &target, const Q2DPolyPolygon &polygons, const Q2DLtBase &toDevice,
                     const CFill &fill, const CFill *pTransparency, TagPolyFillMode mode, TagDrawQuality quality,
                     const CGDIColourTransform *pColourTransform)
{
    Detail::CCanvas canvas;
    if (!CanvasOf(target, canvas)) return false;
    const Q2DLtGeneral g(toDevice);
    Detail::CScanConverter &sc = Detail::ThreadConverter();
    // The converter is reused between calls, so rings from an earlier shape have to be dropped
    // before new ones are added.
    sc.Reset();
    std::vector<double> ring;
    for (INT_PTR i = 0; i < polygons.GetPolygonCount(); ++i) {
        const INT_PTR start = polygons.GetPolygonStart(i);
        const int n = polygons.GetPolygonSize(i);
        ring.resize(size_t(n) * 2);
        for (int k = 0; k < n; ++k) {
            const CPoint &p = polygons.GetPoints()[start + k];
            // The mapped points stay in doubles, since rounding here would lose the fractions that
            // edge coverage depends on.
            ring[size_t(2 * k)] = g.GetM11() * p.x + g.GetM12() * p.y + g.GetM13();
            ring[size_t(2 * k + 1)] = g.GetM21() * p.x + g.GetM22() * p.y + g.GetM23();
        }
        sc.AddRing(ring.data(), n);
    }
    CPaintSetup setup { g, pColourTransform };
    auto painter = fill.CreatePainter(setup);
    std::unique_ptr<CFillPainter> levels;
    // Both painters get the same setup, which keeps colours and levels aligned under one
    // transform.
    if (pTransparency && !pTransparency->IsNone()) levels = pTransparency->CreatePainter(setup);
    Detail::FillConverted(canvas, sc, mode == PolyFill_Alternate, SubScanlinesOf(quality), *painter, levels.get(),
                          255);
    return true;
}

bool PaintFill(Kernel::CBaseBitmap &target, const CRect &area, const Q2DLtBase &toDevice, const CFill &fill,
               const CFill *pTransparency, const CGDIColourTransform *pColourTransform)
{
    Detail::CCanvas canvas;
    if (!CanvasOf(target, canvas)) return false;
    CRect r;
    // An area wholly outside the clip is a success with nothing to paint.
    if (!r.IntersectRect(&area, &canvas.clip)) return true;
    CPaintSetup setup { Q2DLtGeneral(toDevice), pColourTransform };
    auto painter = fill.CreatePainter(setup);
    std::unique_ptr<CFillPainter> levels;
    if (pTransparency && !pTransparency->IsNone()) levels = pTransparency->CreatePainter(setup);
    // One row of full coverage is enough: the step of 0 passed below makes every row of r read it
    // again.
    std::vector<BYTE> full(size_t(r.Width()), 255);
    Detail::BlendCoverage(canvas, full.data(), 0, r, r, *painter, levels.get(), 255);
    return true;
}

}  // namespace QuarnGDI
