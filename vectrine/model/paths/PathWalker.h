// CPathWalker: one sub-path measured once as the polyline its curve flattens
// to, then asked where a node lies along it and which point and direction
// lie at a distance. Text on a curve places its glyphs through it and the
// blend engine walks outlines by fractions of their lengths.
#pragma once

#include <atltypes.h>

#include <vector>

class Q2DArrayPoint;
class Q2DCurve;

// One straight piece of the polyline.
struct CPathSegment
{
    CPoint start;
    double length { 0 };
    double startDistance { 0 };
    double angle { 0 };  // radians, anticlockwise on the page; 0 when upright
};

class CPathWalker
{
public:
    CPathWalker() = default;
    explicit CPathWalker(const Q2DCurve& curve, double flatness = 1) { BuildFromCurve(curve, flatness); }

    // Flattened to within the flatness (document units).
    void BuildFromCurve(const Q2DCurve& curve, double flatness = 1);
    void Build(const Q2DArrayPoint& points);
    // A new value drops the segments until the walker is built again.
    void SetUpright(bool upright);
    bool IsUpright() const { return m_upright; }
    bool IsClosed() const { return m_closed; }
    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    const CPathSegment& GetSegment(int i) const { return m_segments[i]; }

    // The distance from the start to the segment's start; an index past the
    // last (callers pass -1) gives the whole length; 0 without segments.
    double GetDistance(unsigned segment) const;
    // The point and direction at the distance. A walker without segments
    // answers its end point (the origin when never built) and angle 0.
    void PointAt(double distance, CPoint& point, double& angle) const;
    CPoint PointAt(double distance) const;

private:
    bool m_closed { false };
    bool m_upright { false };
    CPoint m_end { 0, 0 };
    std::vector<CPathSegment> m_segments;
};
