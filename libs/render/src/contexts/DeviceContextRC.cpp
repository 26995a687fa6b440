/*
 * Draws paths, bitmaps and text runs on a device, choosing between handing geometry straight to it
 * and rasterising in pieces. One of the Init methods must succeed first, as it sets the view
 * transform and the ready flag that the path and bitmap methods test. A plain opaque colour goes
 * from FillDevicePath to FillSolid; other fills and bitmaps go through Rasterise, which passes
 * finished pixel blocks to LayPiece. Plain upright text may go to the DC as text, and the rest
 * falls back to the base class.
 */
#include <vngdi.h>
#include <QuarnGDI/contexts/DeviceContextRC.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/Renderer.h>
#include "ClipMask.h"
#include "bitmaps/Composite.h"
#include "GDIInternal.h"
#include "fills/Painters.h"
#include "bitmaps/ScanConverter.h"
#include "text/TextOutline.h"

#include <algorithm>
#include <cmath>

namespace QuarnGDI {

namespace {

// Largest raster piece (pixels a side) laid on the DC at once.
constexpr int MaxPiece = 2048;

// Gives whole-pixel bounds with one spare pixel at the right and bottom: x from 2.3 to 7.2 gives
// left 2 and right 9. A path without points gives an empty rectangle. Clamping to 2^28 keeps the
// conversion to LONG in range.
CRect PathBounds(const CDevicePath &path)
{
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (size_t i = 0; i + 1 < path.xy.size(); i += 2) {
        l = std::min(l, path.xy[i]);
        r = std::max(r, path.xy[i]);
        t = std::min(t, path.xy[i + 1]);
        b = std::max(b, path.xy[i + 1]);
    }
    if (l > r) return CRect();
    const double lim = 1 << 28;
    return CRect(LONG(std::floor(Detail::ClampDbl(l, -lim, lim))), LONG(std::floor(Detail::ClampDbl(t, -lim, lim))),
                 LONG(std::ceil(Detail::ClampDbl(r, -lim, lim))) + 1, LONG(std::ceil(Detail::ClampDbl(b, -lim, lim))) + 1);
}

// Lays premultiplied pixels (top-down rows of width w) on the DC over dest.
void LayPixels(HDC hdc, const DWORD *pixels, int w, int h, const CRect &dest, bool alpha)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height marks the rows as top-down, matching the pixel buffer.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    if (!alpha) {
        ::StretchDIBits(hdc, dest.left, dest.top, dest.Width(), dest.Height(), 0, 0, w, h, pixels, &bmi,
                        DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // AlphaBlend reads from a DC, so the pixels are copied into a DIB section selected into a
    // memory DC. The old bitmap is selected back before the DC and the section are deleted.
    void *bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) ::DeleteObject(dib);
        return;
    }
    std::memcpy(bits, pixels, size_t(w) * size_t(h) * 4);
    HDC mem = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem, dib);
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ::AlphaBlend(hdc, dest.left, dest.top, dest.Width(), dest.Height(), mem, 0, 0, w, h, blend);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(dib);
}

}  // namespace

CDeviceContextRC::CDeviceContextRC() = default;
CDeviceContextRC::~CDeviceContextRC() = default;

BOOL CDeviceContextRC::InitOnDC(HDC hdc, const CRect &deviceRect, int nDeviceDpi, const CRect &layoutRect)
{
    CRect device = deviceRect, layout = layoutRect;
    device.NormalizeRect();
    // Just the device rectangle is normalised, so a layout rectangle with swapped sides counts as
    // empty and is refused. On refusal no member has been changed.
    if (!hdc || device.IsRectEmpty() || layout.IsRectEmpty()) return FALSE;
    m_hdc = hdc;
    m_ready = true;
    m_deviceRect = device;
    m_deviceDpi = nDeviceDpi > 0 ? nDeviceDpi : 96;
    SetViewTransform(Q2DLtGeneral(static_cast<const RECT &>(device), static_cast<const RECT &>(layout)));
    ResetClipRect();
    return TRUE;
}

// Sets up the same state as InitOnDC but with no DC, for a derived context that sends its output
// elsewhere by overriding FillSolid and LayPiece. m_ready lets painting go ahead although m_hdc is
// null.
BOOL CDeviceContextRC::InitDevice(const CRect &deviceRect, int nDeviceDpi, const CRect &layoutRect)
{
    CRect device = deviceRect, layout = layoutRect;
    device.NormalizeRect();
    if (device.IsRectEmpty() || layout.IsRectEmpty()) return FALSE;
    m_hdc = nullptr;
    m_ready = true;
    m_deviceRect = device;
    m_deviceDpi = nDeviceDpi > 0 ? nDeviceDpi : 96;
    SetViewTransform(Q2DLtGeneral(static_cast<const RECT &>(device), static_cast<const RECT &>(layout)));
    ResetClipRect();
    return TRUE;
}

void CDeviceContextRC::SetFillBands(int nBands)
{
    // Rasterise divides by this count, so it must be at least 1.
    m_bands = Detail::ClampInt(nBands, 1, 4096);
}

void CDeviceContextRC::Render(CRenderer *pRenderer)
{
    if (!pRenderer || !m_hdc) return;
    CRenderContextStack stack(this);
    pRenderer->Render(&stack);
}

// Writes the run with ExtTextOutW when the flags ask for text, the transform is upright with equal
// scales and the fill is one opaque colour. In other cases the base class draws it. Returning true
// means the run has been dealt with, even if nothing showed.
bool CDeviceContextRC::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    const CFill *fill = state.brush.GetFill();
    const CLineStyle *line = state.pen.GetLineStyle();
    const Q2DLtGeneral &t = state.toDevice;
    // A font has a single size here, so the two scales must agree to one part in a million, with
    // no rotation, skew or mirroring.
    const bool upright = t.GetM12() == 0 && t.GetM21() == 0 && t.GetM11() > 0 && t.GetM22() > 0 &&
                         std::abs(t.GetM11() - t.GetM22()) <= 1e-6 * t.GetM22();
    const bool asText = (GetFlags() & RCFlag_TextAsText) && m_hdc && !InDeviceSession() && state.pFont && run.text &&
                        run.count > 0 && fill && !fill->IsNone() && !state.pClipMask && (!line || line->IsNone()) &&
                        upright && state.pFont->lfEscapement % 3600 == 0 &&
                        (!state.brush.GetTransparency() || state.brush.GetTransparency()->IsNone());
    DWORD pixel = 0;
    std::unique_ptr<CFillPainter> painter;
    if (asText) painter = fill->CreatePainter(CPaintSetup { t, GetColourTransform() });
    // GetUniform fills pixel, so it has to come before the alpha test; the order of the conditions
    // matters.
    if (!painter || !painter->GetUniform(pixel) || (pixel >> 24) != 255) return CRenderContext::DrawTextRun(run, state);

    // The font in device units; characters at the run's advances, rounded
    // along the run so that they do not drift.
    const double scale = t.GetM22();
    LOGFONTW lf = *state.pFont;
    // A height of 0 stands for 12000 document units, which is 12 points at 72000 an inch. Negative
    // heights keep their sign through the scaling.
    const double height = (lf.lfHeight == 0 ? -12000.0 : double(lf.lfHeight)) * scale;
    // Written as a negated comparison so that a NaN height also takes the fallback.
    if (!(std::abs(height) >= 0.5) || std::abs(height) > 1e6) return CRenderContext::DrawTextRun(run, state);
    lf.lfHeight = LONG(std::lround(height));
    lf.lfWidth = LONG(std::lround(lf.lfWidth * t.GetM11()));
    lf.lfEscapement = lf.lfOrientation = 0;
    if (!(run.options & TextRun_Decorations)) lf.lfUnderline = lf.lfStrikeOut = 0;
    std::vector<double> advances(size_t(run.count));
    double width = 0;
    if (run.advances)
        advances.assign(run.advances, run.advances + run.count);
    else if (!Detail::MeasureRun(*state.pFont, run.text, run.count, width, advances.data()))
        return CRenderContext::DrawTextRun(run, state);
    std::vector<INT> dx(size_t(run.count));
    double at = 0;
    for (int i = 0; i < run.count; ++i) {
        // Each position is rounded from the running total. With advances of 10.4 the ends are
        // 10.4, 20.8 and 31.2, so dx becomes 10, 11, 10 and sums to 31; rounding each advance
        // alone would give 30.
        const double next = at + advances[size_t(i)] * t.GetM11();
        dx[size_t(i)] = INT(std::lround(next) - std::lround(at));
        at = next;
    }
    const double x = t.GetM11() * run.x + t.GetM13(), y = t.GetM22() * run.y + t.GetM23();
    const double lim = 1 << 28;
    // A start this far out, or a NaN, could not be converted to int reliably, so the run counts as
    // drawn.
    if (!(std::abs(x) < lim && std::abs(y) < lim)) return true;

    HFONT font = ::CreateFontIndirectW(&lf);
    if (!font) return CRenderContext::DrawTextRun(run, state);
    // SaveDC covers the clip, font, colour, mode and alignment set below. RestoreDC has to come
    // before DeleteObject, as a font must not be deleted while selected.
    const int saved = ::SaveDC(m_hdc);
    CRect clip;
    const CRect own = GetClipRect();
    clip.IntersectRect(&own, &state.clip);
    ::IntersectClipRect(m_hdc, clip.left, clip.top, clip.right, clip.bottom);
    ::SelectObject(m_hdc, font);
    ::SetTextColor(m_hdc, RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    ::SetBkMode(m_hdc, TRANSPARENT);
    ::SetTextAlign(m_hdc, TA_BASELINE | TA_LEFT);
    ::ExtTextOutW(m_hdc, int(std::lround(x)), int(std::lround(y)), 0, nullptr, run.text, UINT(run.count), dx.data());
    ::RestoreDC(m_hdc, saved);
    ::DeleteObject(font);
    return true;
}

// Picks the cheapest way to fill a path already in device coordinates. FillSolid is used when one
// opaque colour covers it with no clip mask and no effective transparency; otherwise the pixels
// are worked out by Rasterise.
void CDeviceContextRC::FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill,
                                      const CFill *pTransparency, const CDrawState &state)
{
    if (!m_ready || path.IsEmpty()) return;
    CPaintSetup setup { state.toDevice, GetColourTransform() };
    std::unique_ptr<CFillPainter> painter = fill.CreatePainter(setup);
    if (!painter) return;
    DWORD pixel = 0;
    bool opaque = !pTransparency || pTransparency->IsNone();
    if (!opaque) {
        auto levels = pTransparency->CreatePainter(setup);
        DWORD level = 0;
        // A uniform transparency counts as opaque when both its alpha and its low byte are 255, so
        // it does not force rasterising.
        opaque = levels && levels->GetUniform(level) && (level >> 24) == 255 && (level & 0xFF) == 255;
    }
    if (opaque && !state.pClipMask && painter->GetUniform(pixel) && (pixel >> 24) == 255) {
        // A plain colour: the outline itself goes to the device.
        CRect clip;
        const CRect own = GetClipRect();
        clip.IntersectRect(&own, &state.clip);
        // The pixel holds red in bits 16 to 23, while a COLORREF holds it in the low byte, hence
        // the reordering: 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
        FillSolid(path, evenOdd, RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), clip);
        return;
    }
    Rasterise(path, evenOdd, nullptr, &fill, nullptr, nullptr, pTransparency, state);
}

void CDeviceContextRC::FillSolid(const CDevicePath &path, bool evenOdd, COLORREF colour, const CRect &clip)
{
    if (!m_hdc) return;
    std::vector<POINT> pts;
    pts.reserve(path.xy.size() / 2);
    std::vector<INT> counts;
    // Clamping to 2^27 keeps far-off points within what a LONG can hold.
    const double lim = 1 << 27;
    const double *p = path.xy.data();
    for (int n : path.counts) {
        for (int k = 0; k < n; ++k)
            pts.push_back({ LONG(std::lround(Detail::ClampDbl(p[2 * k], -lim, lim))),
                            LONG(std::lround(Detail::ClampDbl(p[2 * k + 1], -lim, lim))) });
        counts.push_back(n);
        p += 2 * n;
    }
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ oldBrush = ::SelectObject(m_hdc, brush);
    // The null pen keeps the polygon to its interior, as a real pen would also stroke the edge.
    HGDIOBJ oldPen = ::SelectObject(m_hdc, ::GetStockObject(NULL_PEN));
    const int oldMode = ::SetPolyFillMode(m_hdc, evenOdd ? ALTERNATE : WINDING);
    const int oldRop = ::SetROP2(m_hdc, R2_COPYPEN);
    // Clipped to the context's clip as a rectangle region.
    const int saved = ::SaveDC(m_hdc);
    ::IntersectClipRect(m_hdc, clip.left, clip.top, clip.right, clip.bottom);
    ::PolyPolygon(m_hdc, pts.data(), counts.data(), int(counts.size()));
    ::RestoreDC(m_hdc, saved);
    if (oldRop) ::SetROP2(m_hdc, oldRop);
    if (oldMode) ::SetPolyFillMode(m_hdc, oldMode);
    ::SelectObject(m_hdc, oldPen);
    ::SelectObject(m_hdc, oldBrush);
    ::DeleteObject(brush);
}

// Puts one finished block on the DC. With alpha, the pixels carry their own coverage and the path
// is not used; without it, the blocks are opaque and the path becomes a clip region that keeps
// their surroundings off the device.
void CDeviceContextRC::LayPiece(const DWORD *pixels, int w, int h, const CRect &dest, bool alpha,
                                const CDevicePath &path, bool evenOdd)
{
    if (!m_hdc) return;
    if (alpha) {
        LayPixels(m_hdc, pixels, w, h, dest, true);
        return;
    }
    std::vector<POINT> pts;
    std::vector<INT> counts;
    const double *q = path.xy.data();
    for (int n : path.counts) {
        for (int i = 0; i < n; ++i) pts.push_back({ LONG(std::lround(q[2 * i])), LONG(std::lround(q[2 * i + 1])) });
        counts.push_back(n);
        q += 2 * n;
    }
    HRGN rgn = ::CreatePolyPolygonRgn(pts.data(), counts.data(), int(counts.size()), evenOdd ? ALTERNATE : WINDING);
    const int saved = ::SaveDC(m_hdc);
    // RGN_AND narrows the clip already on the DC instead of replacing it. The DC works with a copy
    // of the region, so rgn is still deleted here.
    if (rgn) ::ExtSelectClipRgn(m_hdc, rgn, RGN_AND);
    LayPixels(m_hdc, pixels, w, h, dest, false);
    ::RestoreDC(m_hdc, saved);
    if (rgn) ::DeleteObject(rgn);
}

// Turns the bitmap's rectangle into a four-point path by mapping its corners to the device, so
// rotation and skew need no special case. Rasterise then uses the bitmap as the paint for that
// path.
void CDeviceContextRC::PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                                         const CDrawState &state)
{
    if (!m_ready) return;
    CDevicePath path;
    const double w = bitmap.Width(), h = bitmap.Height();
    const double corners[8] = { 0, 0, w, 0, w, h, 0, h };
    double ring[8];
    for (int i = 0; i < 4; ++i) {
        const double x = corners[2 * i], y = corners[2 * i + 1];
        ring[2 * i] = pixelsToDevice.GetM11() * x + pixelsToDevice.GetM12() * y + pixelsToDevice.GetM13();
        ring[2 * i + 1] = pixelsToDevice.GetM21() * x + pixelsToDevice.GetM22() * y + pixelsToDevice.GetM23();
    }
    path.AddRing(ring, 4);
    Rasterise(path, false, nullptr, nullptr, &bitmap, &pixelsToDevice, state.brush.GetTransparency(), state);
}

// Works out the visible box, builds the painter in raster space, then scans the path once per
// piece and hands each piece to LayPiece. Paint comes from the bitmap when one is given with its
// transform, otherwise from pFillSource. Without a painter nothing is drawn.
void CDeviceContextRC::Rasterise(const CDevicePath &path, bool evenOdd, CFillPainter *, const CFill *pFillSource,
                                 const CLtBitmap *pBitmap, const Q2DLtGeneral *pPixelsToDevice,
                                 const CFill *pTransparency, const CDrawState &state)
{
    CRect box = PathBounds(path);
    CRect clip;
    const CRect own = GetClipRect();
    clip.IntersectRect(&own, &state.clip);
    if (!box.IntersectRect(&box, &clip)) return;
    // Rasterised at the raster resolution when the device is finer (never
    // under clip areas, whose coverage is in device pixels).
    double k = 1;
    // A device of 720 dpi with a raster resolution of 300 gives k of about 0.417, so each raster
    // pixel covers 2.4 device pixels a side.
    if (!state.pClipMask && GetRasterDpi() < m_deviceDpi) k = double(GetRasterDpi()) / m_deviceDpi;
    const Q2DLtGeneral scale(k, 0, 0, 0, k, 0);
    Q2DLtGeneral toRaster = state.toDevice;
    // Painters must work in the same scaled space as the path, or gradients and bitmaps would
    // slide against the outline.
    toRaster += scale;
    // Rounded outwards so that partly covered edge pixels are kept: 10 to 21 at k 0.5 becomes 5 to
    // 11.
    CRect rbox(LONG(std::floor(box.left * k)), LONG(std::floor(box.top * k)), LONG(std::ceil(box.right * k)),
               LONG(std::ceil(box.bottom * k)));
    if (rbox.IsRectEmpty()) return;

    CPaintSetup setup { toRaster, GetColourTransform() };
    std::unique_ptr<CFillPainter> painter;
    if (pBitmap && pPixelsToDevice) {
        Q2DLtGeneral pixels = *pPixelsToDevice;
        pixels += scale;
        const COLORREF *recolour = state.recolour ? &state.recolourRGB : nullptr;
        painter = Detail::MakeBitmapPainter(*pBitmap, pixels, state.shade, GetColourTransform(), recolour,
                                            GetBitmapSmoothing());
    } else if (pFillSource) {
        painter = pFillSource->CreatePainter(setup);
    }
    if (!painter) return;
    std::unique_ptr<CFillPainter> levels;
    if (pTransparency && !pTransparency->IsNone()) levels = pTransparency->CreatePainter(setup);

    std::vector<double> scaled(path.xy.size());
    for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = path.xy[i] * k;

    const bool alpha = KeepsAlpha();
    const int samples = SubScanlinesOf(state.quality);
    // Bands of at most MaxPiece pixels each way, and at least the band count.
    const int bandHeight = std::max(1, std::min(MaxPiece, (rbox.Height() + m_bands - 1) / m_bands));
    std::vector<DWORD> pixels;
    for (int top = rbox.top; top < rbox.bottom; top += bandHeight) {
        for (int left = rbox.left; left < rbox.right; left += MaxPiece) {
            const CRect piece(left, top, std::min<LONG>(rbox.right, left + MaxPiece),
                              std::min<LONG>(rbox.bottom, top + bandHeight));
            const int w = piece.Width(), h = piece.Height();
            // Each piece starts fully transparent, as the buffer is reused and would still hold
            // the last piece.
            pixels.assign(size_t(w) * size_t(h), 0);
            Detail::CCanvas canvas;
            // Row 0, pixel 0 of the canvas is the piece's origin in raster pixels.
            canvas.bits = reinterpret_cast<BYTE *>(pixels.data()) - std::ptrdiff_t(piece.top) * w * 4 -
                          std::ptrdiff_t(piece.left) * 4;
            canvas.stride = std::ptrdiff_t(w) * 4;
            // Width and height are the far edges in raster coordinates, not the piece's size,
            // because bits is shifted back to raster origin. For a piece at left 100, top 50 and
            // 64 wide, that shift is 50 * 64 * 4 + 100 * 4 = 13200 bytes.
            canvas.width = piece.right;
            canvas.height = piece.bottom;
            canvas.clip = piece;
            Detail::CScanConverter &sc = Detail::ThreadConverter();
            // The converter is reused from piece to piece, so it is emptied before the path's
            // rings are added again.
            sc.Reset();
            const double *p = scaled.data();
            for (int n : path.counts) {
                sc.AddRing(p, n);
                p += 2 * n;
            }
            Detail::FillConverted(canvas, sc, evenOdd, samples, *painter, levels.get(), 255, state.pClipMask);
            // Neighbouring pieces round their shared edge by the same formula, so they meet
            // without gap or overlap. With k at 300/720, edge 2048 lands on 4915 for both.
            const CRect dest(LONG(std::floor(piece.left / k + 0.5)), LONG(std::floor(piece.top / k + 0.5)),
                             LONG(std::floor(piece.right / k + 0.5)), LONG(std::floor(piece.bottom / k + 0.5)));
            if (!alpha) {
                // Without alpha: over white, inside the shape's own region.
                for (DWORD &px : pixels) {
                    // Premultiplied channels do not exceed their alpha, so adding the missing
                    // coverage cannot carry into the next channel. Black at alpha 128 becomes grey
                    // 127, and an untouched pixel becomes white.
                    const unsigned missing = 255 - (px >> 24);
                    px = 0xFF000000u | ((((px >> 16) & 0xFF) + missing) << 16) |
                         ((((px >> 8) & 0xFF) + missing) << 8) | ((px & 0xFF) + missing);
                }
            }
            // The path goes along unscaled, since a region made from it is in device pixels like
            // dest.
            LayPiece(pixels.data(), w, h, dest, alpha, path, evenOdd);
        }
    }
}

}  // namespace QuarnGDI
