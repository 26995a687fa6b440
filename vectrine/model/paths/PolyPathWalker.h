// CPolyPathWalker: one path walker per curve of a poly-curve, all sharing
// the upright flag.
#pragma once

#include "model/paths/PathWalker.h"

#include <memory>
#include <vector>

class Q2DPolyCurve;

class CPolyPathWalker
{
public:
    CPolyPathWalker() = default;

    void Build(const Q2DPolyCurve& curves);
    // Passed to every walker; the owner rebuilds afterwards.
    void SetUpright(bool upright);
    bool IsUpright() const { return m_upright; }
    void Clear() { m_walkers.clear(); }
    int GetCount() const { return static_cast<int>(m_walkers.size()); }
    const CPathWalker& GetWalker(int i) const { return *m_walkers[i]; }

    // Segment -1 gives the sub-path's whole length. The sub-path index is
    // the caller's to keep in range; an index outside answers as an empty walker.
    double GetDistance(int subPath, int segment) const;
    void PointAt(CPoint& point, double& angle, double distance, int subPath) const;

private:
    std::vector<std::unique_ptr<CPathWalker>> m_walkers;
    bool m_upright { false };
};
