// Where a horizontal or vertical dimension keeps its dragged text: along the
// measured axis (a parameter between the ends, or a distance beyond one of
// them) and across it (a distance from the first end). The vertical router
// is the horizontal one with the axes exchanged.
#pragma once

#include <atltypes.h>

class CArchive;

struct CAxisPlacement
{
    double position { 0 };
    double offset { 0 };
    int outside { 0 };
    int side { 1 };

    // The anchor for the ends; width is the text box's width plus 10000,
    // half its half, measured along the axis.
    CPoint Anchor(const CPoint& end0, const CPoint& end1, bool vertical, double width, double half) const;
    void SetOffsetPoint(const CPoint& point, const CPoint& end0, const CPoint& end1, bool vertical);
    // first and second are the two doubles in the router's stored order.
    void Serialize(CArchive& ar, int schema, double& first, double& second);
};
