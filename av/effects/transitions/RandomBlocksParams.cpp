/*
 * Keeps a shuffled list of cell numbers for a block wipe and carries it through archives. A grid
 * change reaches GenerateOrder through OnGridChange, and GetOrder hands out the list. Loading
 * replaces it with the stored one, so equality has to compare the list as well as the base fields.
 */
#include "effects/transitions/RandomBlocksParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>
#include <crtrand.h>

#include <utility>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CRandomBlocksParams, "class QuarnAV::Compositors::CRandomBlocksParams")

namespace QuarnAV::Compositors {

CRandomBlocksParams::CRandomBlocksParams()
{
    SetColumns(20);
    SetRows(15);
}

void CRandomBlocksParams::GenerateOrder()
{
    const LONG n = GetCellCount();
    m_order.resize(size_t(n));
    for (LONG i = 0; i < n; ++i)
        m_order[size_t(i)] = i;
    // A generator of its own: the calling thread's rand sequence stays as it was.
    VnRandGenerator generator(1234);
    // Swapping entries of the identity list keeps each cell in it exactly once. A 20 by 15 grid
    // has 300 cells and gets 3000 swaps. With no cells the loop never runs, so neither remainder
    // divides by zero.
    for (LONG k = 0; k < 10 * n; ++k) {
        const LONG i = generator.Next() % n;
        const LONG j = generator.Next() % n;
        std::swap(m_order[size_t(i)], m_order[size_t(j)]);
    }
}

void CRandomBlocksParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CBlockWipeParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << LONG(m_order.size());
        for (LONG cell : m_order)
            ar << cell;
        return;
    }
    LONG count = 0;
    ar >> count;
    // The count is checked against what the archive can still hold before
    // anything is made for it.
    if (count < 0 || count > s_nMaxCells || ULONGLONG(count) * 4 > ar.GetAvailableBound())
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // Filled aside and moved in at the end, so a read that throws leaves m_order as it was.
    std::vector<LONG> order(static_cast<size_t>(count));
    for (LONG& cell : order)
        ar >> cell;
    m_order = std::move(order);
}

bool CRandomBlocksParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CRandomBlocksParams*>(&other);
    return same && CBlockWipeParams::operator==(other) && m_order == same->m_order;
}

namespace {

struct CRandomBlocksRegistration
{
    CRandomBlocksRegistration()
    {
        RegisterFactoryByTypeName<CRandomBlocksParams>();
        RegisterFactory<CRandomBlocksParams>("CRandomBlocksParams");
    }
};

const CRandomBlocksRegistration registrationRandomBlocks;

} // namespace

} // namespace QuarnAV::Compositors
