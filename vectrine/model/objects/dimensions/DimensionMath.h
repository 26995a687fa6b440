// Small helpers the dimension routers share: coordinates computed in wider
// types land back in the document's integer range, and route polylines keep
// their place in the outline even when empty.
#pragma once

#include <Q2DArrayPoint.h>
#include <Q2DMath.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolygon.h>

#include <algorithm>
#include <atltypes.h>

namespace DimensionMath {

// Document coordinates stay well inside 32 bits, so that later sums of a
// few of them cannot overflow.
constexpr long long kCoordLimit = 1LL << 30;

inline LONG Coord(long long v)
{
    return static_cast<LONG>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

inline LONG Coord(double v)
{
    if (!(v == v))
        return 0;
    return Q2DRound(std::clamp(v, static_cast<double>(-kCoordLimit), static_cast<double>(kCoordLimit)));
}

inline CPoint Point(double x, double y)
{
    return CPoint(Coord(x), Coord(y));
}

// Added even when it has no points: the polylines' places in the outline
// say which line each is.
inline void AddPolyline(Q2DOutline& outline, const Q2DArrayPoint& points)
{
    auto* pPolygon = new Q2DPolyPolygon;
    if (!points.IsEmpty())
        pPolygon->Add(points);
    outline.Add(pPolygon, FALSE);
}

} // namespace DimensionMath
