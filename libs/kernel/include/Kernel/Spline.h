// A smooth curve through control points, as the curves adjustment draws it. The
// curve is a monotone cubic: between two points it never rises above or falls
// below both of them, so a tone curve that climbs keeps climbing and no table
// entry overshoots the points the user placed.
#pragma once

#include <afx.h>

#include <vector>

namespace Kernel {

class CSpline
{
public:
    // More points than any curve editor places; loading refuses a larger count
    // so that damaged bytes cannot ask for an unbounded allocation.
    static constexpr LONG s_nMaxPoints = 1024;
    static constexpr LONG s_nSchema = 1;

    CSpline() = default;
    CSpline(const CSpline&) = default;
    CSpline& operator=(const CSpline&) = default;

    // Takes count points (at most s_nMaxPoints; more are dropped), ordered by x.
    // Points of equal x keep the later one.
    void Set(const double* xs, const double* ys, LONG count);
    LONG GetCount() const { return LONG(m_x.size()); }
    double GetX(LONG index) const { return m_x[size_t(index)]; }
    double GetY(LONG index) const { return m_y[size_t(index)]; }

    // The curve at x. Left of the first point the first y, right of the last the
    // last y; with no points, x itself.
    double Evaluate(double x) const;
    // count bytes: entry i is the curve at xFrom + (xTo - xFrom) * i / (count - 1),
    // times yScale plus yOffset, rounded half up and limited to 0..255 (a value
    // that is not a number, from points too large for doubles, gives 0).
    void CreateTable(BYTE* table, LONG count, double xFrom, double xTo, double yScale, double yOffset) const;

    // Equal when the points are the same, exactly.
    bool operator==(const CSpline& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator!=(const CSpline& other) const { return !(*this == other); }

    // A 32-bit schema, a 32-bit point count, then x and y of each point as doubles.
    void Serialize(CArchive& ar);

private:
    void MakeSlopes();

    std::vector<double> m_x;
    std::vector<double> m_y;
    // The curve's slope at each point.
    std::vector<double> m_slope;
};

} // namespace Kernel
