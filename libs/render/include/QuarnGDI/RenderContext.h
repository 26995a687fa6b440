// CRenderContext: a surface the render-context stack draws on. A context
// maps layout coordinates (what the stack's world transforms produce) to its
// device pixels with its view transform, and has a device rectangle and clip,
// a draw mode (0 normal; callers use 1 and 2 for printing and preview), a
// default draw quality, a raster resolution and an optional colour transform.
//
// The stack hands it curves, polygons and bitmaps with a CDrawState. The base
// class turns them into device paths: curves are flattened to a quarter of a
// device pixel, closed sub-curves are filled with the brush by the stack's
// fill mode, and every sub-curve is stroked with the pen's line style (before
// the fill when the style draws behind it), the stroke filled with the pen's
// fill by the winding rule; then FillDevicePath paints. Raster contexts
// implement FillDevicePath and PaintDeviceBitmap; vector contexts override
// the higher-level calls instead (CVectorRC).
#pragma once
#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <vector>
#include "DevicePath.h"
#include "PolygonFill.h"
#include "QuarnGDIForward.h"

namespace QuarnGDI {

struct CDrawState;

class CRenderContext {
public:
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext &) = delete;
    CRenderContext &operator=(const CRenderContext &) = delete;

    const Q2DLtGeneral &GetViewTransform() const { return m_view; }
    void SetViewTransform(const Q2DLtBase &t) { m_view = t; }
    // The device's pixels.
    virtual CRect GetDeviceRect() const = 0;
    // Where drawing may change pixels: within the device rectangle.
    CRect GetClipRect() const;
    void SetClipRect(const CRect &clip);
    // Whether a device rectangle meets the clip.
    virtual BOOL RectVisible(const CRect *pRect) const;

    int GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(int mode) { m_drawMode = mode; }
    TagDrawQuality GetDrawQuality() const { return m_quality; }
    void SetDrawQuality(TagDrawQuality quality) { m_quality = quality; }
    int GetRasterDpi() const { return m_dpi; }
    void SetRasterDpi(int dpi) { m_dpi = dpi > 0 ? dpi : 96; }
    CGDIColourTransform *GetColourTransform() const { return m_colourTransform.Get(); }
    void SetColourTransform(CGDIColourTransform *pTransform);
    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int mode) { m_blendMode = mode; }

    // What the stack draws.
    virtual void DrawCurves(const Q2DPolyCurve &curves, const CDrawState &state);
    virtual void DrawPolygons(const Q2DPolyPolygon &polygons, bool closed, const CDrawState &state);
    // The bitmap stretched over a world rectangle, through the brush's
    // transparency and the stack's shade and re-colour.
    virtual void DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect, const CDrawState &state);

    // A clip area the stack pushed while this context was on top (world
    // curves, each closed, and the map to the device), and its pop. Raster
    // contexts need nothing here: the stack hands them the area's coverage
    // with every drawing. Vector contexts pass the area on.
    virtual void BeginClipArea(const Q2DPolyCurve &curves, TagPolyFillMode mode, const Q2DLtGeneral &toDevice) {}
    virtual void EndClipArea() {}

protected:
    CRenderContext();

    // Paints the fill through the coverage of the path (device pixels).
    virtual void FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill,
                                const CFill *pTransparency, const CDrawState &state)
    {
    }
    // Paints the bitmap whose pixel space maps to the device by
    // pixelsToDevice, clipped to its own parallelogram.
    virtual void PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                                   const CDrawState &state)
    {
    }
    // Strokes the flattened sub-curves (document units) with the pen.
    void StrokeLines(const std::vector<std::vector<double>> &lines, const std::vector<bool> &closed,
                     const CDrawState &state);

private:
    Q2DLtGeneral m_view;
    CRect m_clip;
    bool m_clipSet { false };
    int m_drawMode { 0 };
    TagDrawQuality m_quality { DrawQuality_High };
    int m_dpi { 96 };
    int m_blendMode { 0 };
    Kernel::CPtr<CGDIColourTransform> m_colourTransform;
};

}  // namespace QuarnGDI
