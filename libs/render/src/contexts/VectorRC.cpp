/*
 * Turns drawing requests into outline primitives in device coordinates, for output made of shapes
 * instead of pixels. The drawing methods copy the geometry, map it with the state's toDevice,
 * store the state in m_state and then call a primitive such as PolyCurve or PolyLine. The state
 * has to be stored first, because the primitives are not passed it.
 */
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/VectorRC.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include "text/TextOutline.h"
#include <climits>
#include <cmath>

namespace QuarnGDI {

CVectorRC::CVectorRC(const CRect &deviceRect) : m_deviceRect(deviceRect) {}
CVectorRC::~CVectorRC() = default;

TagPolyFillMode CVectorRC::SetPolyFillMode(TagPolyFillMode mode)
{
    const TagPolyFillMode old = m_state.fillMode;
    m_state.fillMode = mode;
    return old;
}

void CVectorRC::PolyCurve(const Q2DPolyCurve &curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (curves[i]) Curve(*curves[i]);
}

// The rings lie back to back in points: counts of 4 and 3 take points 0 to 3, then 4 to 6. A
// negative count or one that runs past the end stops the walk, and rings already passed to Polygon
// stay drawn.
void CVectorRC::PolyPolygon(const Q2DArrayPoint &points, const CArray<int> &counts)
{
    INT_PTR at = 0;
    Q2DArrayPoint ring;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i) {
        const int n = counts[i];
        if (n < 0 || at + n > points.GetSize()) return;
        ring.RemoveAll();
        ring.Append(points.GetData() + at, n);
        Polygon(ring);
        at += n;
    }
}

void CVectorRC::DrawOutline(const Q2DPolyPolyCurve &curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)) PolyCurve(*curves.GetAt(i));
}

// Device sessions (tool feedback) have no device here: nothing of them is
// handed on as drawing.
void CVectorRC::DrawCurves(const Q2DPolyCurve &curves, const CDrawState &state)
{
    if (InDeviceSession()) return;
    m_state = state;
    Q2DPolyCurve device(curves);
    device.Transform(state.toDevice);
    PolyCurve(device);
}

void CVectorRC::DrawPolygons(const Q2DPolyPolygon &polygons, bool closed, const CDrawState &state)
{
    if (InDeviceSession()) return;
    m_state = state;
    Q2DPolyPolygon device(polygons);
    state.toDevice.ApplyTo(device);
    if (closed) {
        PolyPolygon(device.GetPoints(), device.GetCounts());
        return;
    }
    Q2DArrayPoint line;
    for (INT_PTR i = 0; i < device.GetPolygonCount(); ++i) {
        device.GetPolygon(i, line);
        PolyLine(line);
    }
}

void CVectorRC::DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect, const CDrawState &state)
{
    if (InDeviceSession()) return;
    m_state = state;
    CRect r = worldRect;
    state.toDevice.ApplyToMaxRect(r);
    DrawBitmap(bitmap, r);
}

// Returns false only without a font, text or positive count. A device session or a run that yields
// no path still returns true, though nothing is drawn.
bool CVectorRC::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    if (!state.pFont || !run.text || run.count <= 0) return false;
    if (InDeviceSession()) return true;
    CDevicePath path;
    // Vector output keeps every glyph.
    const CRect all(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    // Halving the limits keeps the rectangle's width and height within an int: 1073741823 +
    // 1073741824 is exactly INT_MAX.
    if (!Detail::RunDevicePath(*state.pFont, run, state.toDevice, all, path)) return true;
    // Text reaches the subclass as its outlines, filled by the winding rule.
    Q2DPolyCurve curves;
    const double *p = path.xy.data();
    // All contours share one array of x, y pairs, so p moves on by two numbers for each point
    // used.
    for (int n : path.counts) {
        auto *c = new Q2DCurve;
        for (int k = 0; k < n; ++k) {
            const POINT pt { LONG(std::lround(p[2 * k])), LONG(std::lround(p[2 * k + 1])) };
            k == 0 ? c->StartCurve(pt) : c->AddLine(pt);
        }
        c->SetIsClosed(TRUE);
        curves.Add(c);
        p += 2 * n;
    }
    m_state = state;
    // These overrides must follow the assignment above, which replaces the whole state. The
    // default pen keeps the caller's pen off the glyph outlines.
    m_state.fillMode = PolyFill_Winding;
    m_state.pen = CGDIPen();
    PolyCurve(curves);
    return true;
}

void CVectorRC::BeginClipArea(const Q2DPolyCurve &curves, TagPolyFillMode mode, const Q2DLtGeneral &toDevice)
{
    Q2DPolyCurve device(curves);
    device.Transform(toDevice);
    BeginClip(device, mode);
}

}  // namespace QuarnGDI
