/*
 * Keeps one walker per curve, in the order of the poly-curve, and hands distance and point queries
 * to the walker at the sub-path index.
 */
#include "model/paths/PolyPathWalker.h"

#include <Q2DPolyCurve.h>

void CPolyPathWalker::Build(const Q2DPolyCurve& curves)
{
    Clear();
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        auto walker = std::make_unique<CPathWalker>();
        // Set before building, since changing the flag afterwards would drop the measured
        // segments.
        walker->SetUpright(m_upright);
        walker->BuildFromCurve(*curves.GetAt(i));
        m_walkers.push_back(std::move(walker));
    }
}

void CPolyPathWalker::SetUpright(bool upright)
{
    m_upright = upright;
    for (auto& walker : m_walkers)
        walker->SetUpright(upright);
}

double CPolyPathWalker::GetDistance(int subPath, int segment) const
{
    if (subPath < 0 || subPath >= GetCount())
        return 0;
    // Segment -1 becomes the largest unsigned value, which the walker answers with its whole
    // length.
    return m_walkers[static_cast<size_t>(subPath)]->GetDistance(static_cast<unsigned>(segment));
}

void CPolyPathWalker::PointAt(CPoint& point, double& angle, double distance, int subPath) const
{
    if (subPath < 0 || subPath >= GetCount()) {
        point = CPoint(0, 0);
        angle = 0;
        return;
    }
    m_walkers[static_cast<size_t>(subPath)]->PointAt(distance, point, angle);
}
