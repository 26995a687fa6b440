/*
 * Lists the cells of a grid in a path that turns back at the end of each line. Directions 0 and 1
 * go by rows, 2 and 3 by columns, and the odd ones are the same path backwards. GetOrder rebuilds
 * the list on each call from the grid and the stored direction.
 */
#include "effects/transitions/ZigZagBlocksParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CZigZagBlocksParams, "class QuarnAV::Compositors::CZigZagBlocksParams")

namespace QuarnAV::Compositors {

CZigZagBlocksParams::CZigZagBlocksParams()
{
    SetColumns(20);
    SetRows(15);
}

void CZigZagBlocksParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CBlockWipeParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

bool CZigZagBlocksParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CZigZagBlocksParams*>(&other);
    return same && CBlockWipeParams::operator==(other) && m_direction == same->m_direction;
}

void CZigZagBlocksParams::GetOrder(std::vector<LONG>& order) const
{
    const LONG rows = GetRows(), columns = GetColumns();
    order.assign(size_t(GetCellCount()), 0);
    // An unknown direction returns a full-length list of zeros.
    if (order.empty() || m_direction < 0 || m_direction > 3)
        return;
    size_t next = 0;
    // On 3 columns by 2 rows, direction 0 gives 0 1 2 5 4 3 and direction 2 gives 0 3 4 1 2 5. The
    // writes have no bounds check and rely on the cell count being rows times columns.
    if (m_direction < 2) {
        for (LONG r = 0; r < rows; ++r)
            for (LONG i = 0; i < columns; ++i)
                order[next++] = r * columns + (r % 2 == 0 ? i : columns - 1 - i);
    } else {
        for (LONG c = 0; c < columns; ++c)
            for (LONG i = 0; i < rows; ++i)
                order[next++] = (c % 2 == 0 ? i : rows - 1 - i) * columns + c;
    }
    if (m_direction == 1 || m_direction == 3)
        std::reverse(order.begin(), order.end());
}

namespace {

struct CZigZagBlocksRegistration
{
    CZigZagBlocksRegistration()
    {
        RegisterFactoryByTypeName<CZigZagBlocksParams>();
        RegisterFactory<CZigZagBlocksParams>("CZigZagBlocksParams");
    }
};

const CZigZagBlocksRegistration registrationZigZagBlocks;

} // namespace

} // namespace QuarnAV::Compositors
