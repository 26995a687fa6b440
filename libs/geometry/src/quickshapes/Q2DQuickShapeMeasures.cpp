/*
 * Turns handle values into the lengths the arrow, cross, tee and corner are drawn from. Each
 * constructor scales the clamped V by M, so lengths follow the size passed in.
 */
#include "Q2DQuickShapeMeasures.h"
#include "quickshapes/Q2DQsBuild.h"
#include <algorithm>

Q2DQsArrowMeasure::Q2DQsArrowMeasure(const Q2DQuickShapeHandles &s, int width, int headSpan)
{
    const int m1 = s.M(1), v1 = s.V(1);
    // Values past the middle mirror back: of 1000, both 250 and 750 give 250.
    const int thickness = v1 < m1 / 2 ? v1 : m1 - v1;
    a = MulDiv(width, thickness, m1);
    head = MulDiv(headSpan, s.V(0), s.M(0));
    // At V(2) = 0 the inset is full and the shoulder lies on the head's slanted side; at the
    // maximum it is 0 and the head's base is flat.
    inset = MulDiv(MulDiv(head, 2 * thickness, m1), s.M(2) - s.V(2), s.M(2));
}

Q2DQsCrossMeasure::Q2DQsCrossMeasure(const Q2DQuickShapeHandles &s, int w, int h)
{
    p = MulDiv(w, s.V(0), s.M(0)) / 2;
    q = MulDiv(h, s.V(1), s.M(1)) / 2;
    // The floor at 0 keeps the rounding from turning negative when the arms leave no room.
    const int e = std::max(std::min(w - 2 * p, h - 2 * q), 0);
    g = Q2DQs::MulDivLong(e, s.V(2), 2LL * s.M(2));
}

Q2DQsTeeMeasure::Q2DQsTeeMeasure(const Q2DQuickShapeHandles &s, int w, int h)
{
    c = 2 * MulDiv(h / 2, s.V(1), s.M(1));
    d = MulDiv(w / 2, s.V(0), s.M(0));
    const int e = std::max(std::min(h - c, w - 2 * d), 0);
    g = Q2DQs::MulDivLong(e, s.V(2), 2LL * s.M(2));
}

Q2DQsCornerMeasure::Q2DQsCornerMeasure(const Q2DQuickShapeHandles &s, int w, int h)
{
    a = MulDiv(w / 2, s.V(0), s.M(0));
    g = MulDiv(h / 2, s.V(1), s.M(1));
    const int e = std::max(std::min((w - a) / 2, (h - g) / 2), 0);
    f = MulDiv(e, s.V(2), s.M(2));
    R = f + std::min(a, g);
}
