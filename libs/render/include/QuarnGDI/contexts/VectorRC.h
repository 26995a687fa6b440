// CVectorRC: a render context that hands what is drawn to a subclass as
// vector primitives in device units (exporters, plotters, recorders). Curves
// arrive mapped to the device (PolyCurve, Curve), polygons as point arrays
// (PolyPolygon, Polygon, PolyLine), bitmaps with their device rectangle; the
// subclass reads the current pen and brush and the fill mode while one is
// being drawn; clip areas pushed on the stack arrive as BeginClip/EndClip.
// Every primitive does nothing here; PolyCurve calls Curve for each curve
// and PolyPolygon Polygon for each ring.
#pragma once
#include <afxtempl.h>
#include "DrawState.h"
#include "RenderContext.h"

namespace QuarnGDI {

class CVectorRC : public CRenderContext {
public:
    // The device rectangle the primitives may fill (empty: unbounded).
    explicit CVectorRC(const CRect &deviceRect = CRect());
    ~CVectorRC() override;

    CRect GetDeviceRect() const override { return m_deviceRect; }
    BOOL RectVisible(const CRect *) const override { return TRUE; }

    // During a primitive: what it is drawn with.
    const CGDIPen &CurrentPen() const { return m_state.pen; }
    const CGDIBrush &CurrentBrush() const { return m_state.brush; }
    const Q2DLtGeneral &GetCurrentTransform() const { return m_state.toDevice; }
    TagPolyFillMode GetPolyFillMode() const { return m_state.fillMode; }
    // Returns the previous mode.
    TagPolyFillMode SetPolyFillMode(TagPolyFillMode mode);

    // Hands a set of curves (device units) to PolyCurve, one member at a time.
    void DrawOutline(const Q2DPolyPolyCurve &curves);

    void DrawCurves(const Q2DPolyCurve &curves, const CDrawState &state) override;
    void DrawPolygons(const Q2DPolyPolygon &polygons, bool closed, const CDrawState &state) override;
    void DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect, const CDrawState &state) override;
    // Text arrives as its glyph outlines (device units) through PolyCurve.
    bool DrawTextRun(const CTextRun &run, const CDrawState &state) override;
    void BeginClipArea(const Q2DPolyCurve &curves, TagPolyFillMode mode, const Q2DLtGeneral &toDevice) override;
    void EndClipArea() override { EndClip(); }

protected:
    virtual void Curve(const Q2DCurve &) {}
    virtual void PolyCurve(const Q2DPolyCurve &curves);
    virtual void Polygon(const Q2DArrayPoint &) {}
    virtual void PolyPolygon(const Q2DArrayPoint &points, const CArray<int> &counts);
    virtual void PolyLine(const Q2DArrayPoint &) {}
    // The bitmap and its device rectangle (the world rectangle's bounds).
    virtual void DrawBitmap(const CLtBitmap &, const CRect &) {}
    // Later primitives are clipped to the inside of the curves (device
    // units) by the mode, within earlier clips, until the matching EndClip.
    virtual void BeginClip(const Q2DPolyCurve &, TagPolyFillMode) {}
    virtual void EndClip() {}

private:
    CRect m_deviceRect;
    CDrawState m_state;
};

}  // namespace QuarnGDI
