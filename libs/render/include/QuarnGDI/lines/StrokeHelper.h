// CStrokeHelper: the shapes a brush stroke covers along one polygon, for
// hit testing and outlines: each shape is a closed ring in the transform's
// output units; the stroke covers a point when any shape holds it.
#pragma once
#include <Q2DLtGeneral.h>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CLineStyleStroke;

class CStrokeHelper {
public:
    CStrokeHelper(const CLineStyleStroke &style, const Q2DLtBase &transform, double tolerance = 1);

    // Generates the shapes of the stroke along the points (document units),
    // replacing earlier ones.
    void Generate(const POINT *pts, int count, bool closed);
    void Generate(const double *xy, int count, bool closed);

    int GetShapeCount() const { return int(m_counts.size()); }
    // Shape i: its points (x y pairs) and their count.
    const double *GetShape(int i, int &count) const;
    // Whether a point (output units) lies in any shape, by the even-odd
    // rule of each shape; a point on an edge or corner counts as inside.
    bool IsInside(double x, double y) const;

private:
    const CLineStyleStroke &m_style;
    Q2DLtGeneral m_transform;
    double m_tolerance;
    std::vector<double> m_xy;
    std::vector<int> m_counts;
    std::vector<size_t> m_starts;
};

}  // namespace QuarnGDI
