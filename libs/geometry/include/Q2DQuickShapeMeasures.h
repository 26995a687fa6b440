// The measures of the QuickShape kinds that both build their curves from and
// show in their labels: the arrows' shaft and head, the cross's, the tee's
// and the corner's arm widths and radii, for a box of the given size.
#pragma once

class Q2DQuickShapeHandles;

// The arrow and the double arrow: the thickness handle folds about its
// middle, the head's inner corners rise by the inset. headSpan is the height
// one head is measured from (all of it for the arrow, half for the double).
struct Q2DQsArrowMeasure {
    Q2DQsArrowMeasure(const Q2DQuickShapeHandles &s, int width, int headSpan);

    int a;      // from each side to the shaft
    int head;   // the head's height
    int inset;  // how far the head's inner corners rise above its base
};

struct Q2DQsCrossMeasure {
    Q2DQsCrossMeasure(const Q2DQuickShapeHandles &s, int w, int h);

    int p, q, g;  // half the arm widths, the inner corner radius
};

struct Q2DQsTeeMeasure {
    Q2DQsTeeMeasure(const Q2DQuickShapeHandles &s, int w, int h);

    int c, d, g;  // bar height, half the stem width, corner radius
};

struct Q2DQsCornerMeasure {
    Q2DQsCornerMeasure(const Q2DQuickShapeHandles &s, int w, int h);

    int a, g;  // the arm widths
    int f, R;  // the inner and outer corner radii
};
