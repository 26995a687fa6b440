// Cells taken ring by ring from the outside in. Direction 0 starts at the top
// right corner and turns anticlockwise, 2 starts at the top left and turns
// clockwise; 3 and 1 are those orders reversed.
#pragma once

#include "effects/transitions/BlockWipeParams.h"

namespace QuarnAV::Compositors {

class CSpiralBlocksParams : public CBlockWipeParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CSpiralBlocksParams();
    CSpiralBlocksParams(const CSpiralBlocksParams&) = default;
    CSpiralBlocksParams& operator=(const CSpiralBlocksParams&) = default;
    ~CSpiralBlocksParams() override = default;

    void Serialize(CArchive& ar) override;
    CSpiralBlocksParams* Clone() const override { return new CSpiralBlocksParams(*this); }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    void GetOrder(std::vector<LONG>& order) const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    LONG m_direction { 2 };
};

} // namespace QuarnAV::Compositors
