// CDevicePath: rings or polylines in device pixels (doubles), one point
// array with a point count per ring: what the render contexts hand their
// device primitives.
#pragma once
#include <vector>

namespace QuarnGDI {

struct CDevicePath {
    std::vector<double> xy;   // x y pairs of every ring, one after another
    std::vector<int> counts;  // points of each ring

    void Clear()
    {
        xy.clear();
        counts.clear();
    }
    bool IsEmpty() const { return counts.empty(); }
    void AddRing(const double *points, int n)
    {
        if (n <= 0) return;
        xy.insert(xy.end(), points, points + 2 * n);
        counts.push_back(n);
    }
};

}  // namespace QuarnGDI
