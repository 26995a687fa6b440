/*
 * Lists the cells of a grid along a rectangular spiral. GetOrder walks the rings with four bounds
 * that close in, using one helper for each straight run, and reverses the finished list for the
 * two directions that go from the inside out. Nothing is cached: the order is built anew from the
 * grid and the direction on each call. The direction is the one field added to the base's archive
 * form.
 */
#include "effects/transitions/SpiralBlocksParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CSpiralBlocksParams, "class QuarnAV::Compositors::CSpiralBlocksParams")

namespace QuarnAV::Compositors {

CSpiralBlocksParams::CSpiralBlocksParams()
{
    SetColumns(20);
    SetRows(15);
}

void CSpiralBlocksParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CBlockWipeParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

bool CSpiralBlocksParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CSpiralBlocksParams*>(&other);
    return same && CBlockWipeParams::operator==(other) && m_direction == same->m_direction;
}

namespace {

// One straight run of cells; a run whose last comes before its first adds nothing.
void AddLeftRight(std::vector<LONG>& order, size_t& next, LONG columns, LONG line, LONG first, LONG last)
{
    for (LONG c = first; c <= last; ++c)
        if (next < order.size())
            order[next++] = line * columns + c;
}

void AddRightLeft(std::vector<LONG>& order, size_t& next, LONG columns, LONG line, LONG first, LONG last)
{
    for (LONG c = last; c >= first; --c)
        if (next < order.size())
            order[next++] = line * columns + c;
}

void AddTopBottom(std::vector<LONG>& order, size_t& next, LONG columns, LONG line, LONG first, LONG last)
{
    for (LONG r = first; r <= last; ++r)
        if (next < order.size())
            order[next++] = r * columns + line;
}

void AddBottomTop(std::vector<LONG>& order, size_t& next, LONG columns, LONG line, LONG first, LONG last)
{
    for (LONG r = last; r >= first; --r)
        if (next < order.size())
            order[next++] = r * columns + line;
}

} // namespace

void CSpiralBlocksParams::GetOrder(std::vector<LONG>& order) const
{
    const LONG columns = GetColumns();
    order.assign(size_t(GetCellCount()), 0);
    const size_t n = order.size();
    // An unknown direction leaves the list at full length with zero in every entry.
    if (n == 0 || m_direction < 0 || m_direction > 3)
        return;
    LONG top = 0, left = 0, bottom = GetRows() - 1, right = columns - 1;
    size_t next = 0;
    // Each ring takes at least one cell while any are left, so the rings end.
    while (next < n && top <= bottom && left <= right) {
        if (m_direction == 0 || m_direction == 3) {
            AddRightLeft(order, next, columns, top, left, right);
            // If the ring is a single row, that run has finished the list, and going on would walk
            // back over cells already taken.
            if (next >= n)
                break;
            AddTopBottom(order, next, columns, left, top + 1, bottom);
            if (next >= n)
                break;
            // The run starts at left + 1 because the left column has already taken the corner.
            AddLeftRight(order, next, columns, bottom, left + 1, right);
            // Raising the bottom edge now keeps the right column's run from taking the bottom
            // right corner again.
            --bottom;
            if (next >= n)
                break;
            AddBottomTop(order, next, columns, right, top + 1, bottom);
            --right;
        } else {
            // On a 3 by 3 grid this branch gives 0 1 2, 5 8, 7 6, 3 and then 4 from the second
            // ring.
            AddLeftRight(order, next, columns, top, left, right);
            if (next >= n)
                break;
            AddTopBottom(order, next, columns, right, top + 1, bottom);
            // Moved in before the bottom row is walked, since the right column has already taken
            // that row's last cell.
            --right;
            if (next >= n)
                break;
            AddRightLeft(order, next, columns, bottom, left, right);
            --bottom;
            if (next >= n)
                break;
            AddBottomTop(order, next, columns, left, top + 1, bottom);
        }
        // Bottom and right were moved in during the ring; top and left follow here, once the runs
        // that use them are done.
        ++top;
        ++left;
    }
    if (m_direction == 1 || m_direction == 3)
        std::reverse(order.begin(), order.end());
}

namespace {

struct CSpiralBlocksRegistration
{
    CSpiralBlocksRegistration()
    {
        RegisterFactoryByTypeName<CSpiralBlocksParams>();
        RegisterFactory<CSpiralBlocksParams>("CSpiralBlocksParams");
    }
};

const CSpiralBlocksRegistration registrationSpiralBlocks;

} // namespace

} // namespace QuarnAV::Compositors
