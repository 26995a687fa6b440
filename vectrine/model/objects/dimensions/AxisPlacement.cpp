/*
 * Turns the dragged position of a dimension's text into an anchor point and back, for horizontal
 * and vertical dimensions alike. SetOffsetPoint splits a point into a part along the measured axis
 * and a part across it, and Anchor rebuilds a point from the same fields, nudging it clear of the
 * extension lines. Serialize stores the fields and brings older records to the present units.
 */
#include "model/objects/dimensions/AxisPlacement.h"

#include "model/objects/dimensions/DimensionMath.h"
#include "model/objects/dimensions/DimensionRouter.h"

#include <Common/FF.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAxisLastOldSchema = 11;
// Older schemas kept distances in 1/1440 inch; a parameter has no unit.
constexpr double kAxisOldDistanceScale = 50.0;

// Swaps the coordinates once, so that the code below is written for one direction: along is y and
// across is x when vertical.
struct PlacementAxes
{
    bool vertical;
    double Along(const CPoint& p) const { return vertical ? p.y : p.x; }
    double Across(const CPoint& p) const { return vertical ? p.x : p.y; }
    CPoint Make(double along, double across) const
    {
        return vertical ? DimensionMath::Point(across, along) : DimensionMath::Point(along, across);
    }
};

} // namespace

CPoint CAxisPlacement::Anchor(const CPoint& end0, const CPoint& end1, bool vertical, double width, double half) const
{
    const PlacementAxes axes { vertical };
    const double lo = std::min(axes.Along(end0), axes.Along(end1));
    const double hi = std::max(axes.Along(end0), axes.Along(end1));
    // With both ends in one place and no outside distance, the offset is ignored and the anchor is
    // the end itself.
    if (end0 == end1 && outside == 0)
        return end0;
    const double across = axes.Across(end0) + offset;
    double along = 0;
    if (outside != 0)
        along = side == 1 ? position + lo : side == 2 ? position + hi : 0;
    else
        along = lo == hi ? lo : lo + position * (hi - lo);
    // Keep the text clear of the extension lines: inward when it fits
    // between them, outward when it does not.
    const double span = std::trunc(std::fabs(lo - hi));
    // With ends at 0 and 100000, half 20000 and width 40000, a text at 10000 moves in to 20000.
    // With the far end at 30000 it does not fit, so one at 15000 goes out to -20000.
    if (std::trunc(std::fabs(along - lo)) < half)
        along = span > width ? lo + half : lo - half;
    if (std::trunc(std::fabs(along - hi)) < half)
        along = span > width ? hi - half : hi + half;
    return axes.Make(along, across);
}

void CAxisPlacement::SetOffsetPoint(const CPoint& point, const CPoint& end0, const CPoint& end1, bool vertical)
{
    const PlacementAxes axes { vertical };
    const double lo = std::min(axes.Along(end0), axes.Along(end1));
    const double hi = std::max(axes.Along(end0), axes.Along(end1));
    const double p = axes.Along(point);
    offset = axes.Across(point) - axes.Across(end0);
    // With ends at 0 and 1000, 250 gives parameter 0.25, 1300 gives side 2 with distance 300, and
    // -200 gives side 1 with distance -200.
    if (lo <= p && p <= hi) {
        outside = 0;
        position = lo == hi ? lo : (p - lo) / (hi - lo);
    } else if (p > hi) {
        outside = 1;
        side = 2;
        position = p - hi;
    } else {
        outside = 1;
        side = 1;
        position = p - lo;
    }
}

void CAxisPlacement::Serialize(CArchive& ar, int schema, double& first, double& second)
{
    QCFF::Serialize(ar, first);
    QCFF::Serialize(ar, second);
    if (schema != 0) {
        QCFF::Serialize(ar, outside);
        QCFF::Serialize(ar, side);
    }
    if (!ar.IsLoading())
        return;
    if (!std::isfinite(first) || !std::isfinite(second))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Schema 0 stored no outside flag, so its position is read as a parameter.
    if (schema == 0)
        outside = 0;
    outside = outside != 0 ? 1 : 0;
    // An old offset of 1440 becomes 72000. The position is scaled only when it is a distance, so
    // the outside flag must be settled first.
    if (schema <= kAxisLastOldSchema) {
        offset *= kAxisOldDistanceScale;
        if (outside != 0)
            position *= kAxisOldDistanceScale;
    }
}
