// CPressureProfile: the relative pen pressure along a brush stroke, a curve
// of straight and cubic segments whose x runs from 0 (the start of the
// stroke) to its last node's x (the end; the profile is stretched over the
// stroke's length) and whose y is the pressure, 0 to 1. It stands in for the
// geometry library's double-precision curve until that library has one.
#pragma once
#include <Q2DDblPoint.h>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CPressureProfile {
public:
    void RemoveAll() { m_points.clear(); }
    // Empties the profile and places its first node.
    void StartCurve(const Q2DDblPoint &pt);
    // A straight segment to pt (the first node on an empty profile).
    void AddLine(const Q2DDblPoint &pt);
    // A cubic segment through the control points to end.
    void AddCubic(const Q2DDblPoint &c1, const Q2DDblPoint &c2, const Q2DDblPoint &end);
    // Straight segments through the points.
    void AddPolyline(const std::vector<Q2DDblPoint> &points);

    bool IsEmpty() const { return m_points.empty(); }
    int GetNodeCount() const { return m_points.empty() ? 0 : int(m_points.size() - 1) / 3 + 1; }
    Q2DDblPoint GetNode(int i) const { return m_points[size_t(3 * i)]; }
    // The x of the last node: what the profile is stretched from (0 when empty).
    double GetLength() const { return m_points.empty() ? 0 : m_points.back().x; }
    // The pressure at x (clamped to 0..1); before the first node its y,
    // beyond the last the last's; 1 for an empty profile.
    double GetValueAt(double x) const;
    // The pressure at a fraction (0..1) of the stroke.
    double GetValueAtFraction(double fraction) const;

    bool operator==(const CPressureProfile &other) const { return m_points == other.m_points; }
    bool operator!=(const CPressureProfile &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, the point count, then every point (a node, then three
    // points per segment).
    void Serialize(CArchive &ar);

private:
    // The first node, then (control, control, node) for every segment;
    // straight segments have their ends as control points.
    std::vector<Q2DDblPoint> m_points;
};

}  // namespace QuarnGDI
