/*
 * Turns a transition's progress into the list of grid cells to show. GetRects asks the subclass
 * for an order through GetOrder, takes the leading part that the progress allows and makes a pixel
 * rectangle of each index. GetCellCount guards this path: when it returns 0, GetRects stops before
 * it divides by the rows or columns.
 */
#include "effects/transitions/BlockWipeParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cmath>

namespace QuarnAV::Compositors {

void CBlockWipeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CRectangleWipeParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_rows << m_columns;
    else
        ar >> m_rows >> m_columns;
}

bool CBlockWipeParams::operator==(const CCompositorParams& other) const
{
    const auto* blocks = dynamic_cast<const CBlockWipeParams*>(&other);
    return blocks && CRectangleWipeParams::operator==(other) && m_rows == blocks->m_rows &&
           m_columns == blocks->m_columns;
}

void CBlockWipeParams::SetRows(LONG rows)
{
    m_rows = rows;
    // Called after the store, so an override that reads the grid sees the new size.
    OnGridChange();
}

void CBlockWipeParams::SetColumns(LONG columns)
{
    m_columns = columns;
    OnGridChange();
}

LONG CBlockWipeParams::GetCellCount() const
{
    if (m_rows <= 0 || m_columns <= 0)
        return 0;
    // Both factors are widened first: 65536 x 65536 would overflow a LONG, but here it exceeds
    // s_nMaxCells and gives 0.
    const LONGLONG cells = LONGLONG(m_rows) * LONGLONG(m_columns);
    return cells > s_nMaxCells ? 0 : LONG(cells);
}

void CBlockWipeParams::GetRects(std::vector<CRect>& rects) const
{
    rects.clear();
    if (GetCellCount() == 0)
        return;
    std::vector<LONG> order;
    GetOrder(order);
    const LONG n = LONG(order.size());
    const double progress = GetProgress();
    LONG count = 0;
    if (progress >= 1.0)
        count = n;
    else if (progress > 0)
        count = LONG(std::floor(n * progress));
    const CRect project = GetScaledProjectRect();
    const double h = double(project.Height()) / m_rows;
    const double w = double(project.Width()) / m_columns;
    const LONG cells = GetCellCount();
    rects.reserve(size_t(count));
    for (LONG i = 0; i < count; ++i) {
        const LONG c = order[size_t(i)];
        // A loaded order may name cells the grid does not have: they show nothing.
        if (c < 0 || c >= cells)
            continue;
        const LONG r = c / m_columns, k = c % m_columns;
        // Each edge is rounded from its own multiple of the cell size, so neighbours share it and
        // no gap opens: 10 pixels in 3 columns give edges at 0, 3, 7 and 10.
        rects.emplace_back(Effects::RoundHalfUp(k * w), Effects::RoundHalfUp(r * h), Effects::RoundHalfUp((k + 1) * w),
                           Effects::RoundHalfUp((r + 1) * h));
    }
}

} // namespace QuarnAV::Compositors
