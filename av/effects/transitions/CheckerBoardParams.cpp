/*
 * Orders the cells of a grid in two passes, one for each colour of a chequered board, for the base
 * class to reveal in turn. GetOrder fills the list from the rows, columns and direction, and the
 * base's GetRects uses as much of it as the progress allows.
 */
#include "effects/transitions/CheckerBoardParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CCheckerBoardParams, "class QuarnAV::Compositors::CCheckerBoardParams")

namespace QuarnAV::Compositors {

CCheckerBoardParams::CCheckerBoardParams()
{
    // Replaces the base's 3 x 4 grid; its fields are private, so the setters are the way in.
    SetColumns(8);
    SetRows(6);
}

void CCheckerBoardParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CBlockWipeParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_direction;
    else
        ar >> m_direction;
}

bool CCheckerBoardParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CCheckerBoardParams*>(&other);
    return same && CBlockWipeParams::operator==(other) && m_direction == same->m_direction;
}

void CCheckerBoardParams::GetOrder(std::vector<LONG>& order) const
{
    const LONG rows = GetRows(), columns = GetColumns();
    order.assign(size_t(GetCellCount()), 0);
    if (order.empty())
        return;
    size_t next = 0;
    const bool byRows = m_direction == 0 || m_direction == 1;
    if (!byRows && m_direction != 2 && m_direction != 3)
        return;
    // The inner start alternates with the outer index, which keeps row plus column even in the
    // first pass and odd in the second. Two rows of three columns give 0, 2, 4, 1, 3, 5 by rows
    // and 0, 4, 2, 3, 1, 5 by columns.
    for (LONG parity = 0; parity < 2; ++parity) {
        if (byRows) {
            for (LONG r = 0; r < rows; ++r)
                for (LONG c = (r + parity) % 2; c < columns; c += 2)
                    order[next++] = r * columns + c;
        } else {
            for (LONG c = 0; c < columns; ++c)
                for (LONG r = (c + parity) % 2; r < rows; r += 2)
                    order[next++] = r * columns + c;
        }
    }
    // Reversing the whole list also swaps the passes, so the odd cells come first: 5, 3, 1, 4, 2,
    // 0 for the same grid by rows.
    if (m_direction == 1 || m_direction == 3)
        std::reverse(order.begin(), order.end());
}

namespace {

struct CCheckerBoardRegistration
{
    CCheckerBoardRegistration()
    {
        RegisterFactoryByTypeName<CCheckerBoardParams>();
        RegisterFactory<CCheckerBoardParams>("CCheckerBoardParams");
    }
};

const CCheckerBoardRegistration registrationCheckerBoard;

} // namespace

} // namespace QuarnAV::Compositors
