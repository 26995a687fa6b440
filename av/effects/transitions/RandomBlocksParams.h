// Cells in a fixed shuffled order: the same for a given grid on every machine and
// thread, drawn from the original runtime's generator seeded with 1234. The
// order is stored with the set; a loaded order is used as it was stored.
#pragma once

#include "effects/transitions/BlockWipeParams.h"

namespace QuarnAV::Compositors {

class CRandomBlocksParams : public CBlockWipeParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CRandomBlocksParams();
    CRandomBlocksParams(const CRandomBlocksParams&) = default;
    CRandomBlocksParams& operator=(const CRandomBlocksParams&) = default;
    ~CRandomBlocksParams() override = default;

    void Serialize(CArchive& ar) override;
    CRandomBlocksParams* Clone() const override { return new CRandomBlocksParams(*this); }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    void GetOrder(std::vector<LONG>& order) const override { order = m_order; }

    // Rebuilds the order for the current grid.
    void GenerateOrder();

protected:
    void OnGridChange() override { GenerateOrder(); }

private:
    std::vector<LONG> m_order;
};

} // namespace QuarnAV::Compositors
