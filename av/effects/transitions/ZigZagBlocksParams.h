// Rows from the top, even rows left to right and odd ones back (direction 0),
// or columns from the left, even ones down and odd ones up (direction 2); 1
// and 3 are those orders reversed.
#pragma once

#include "effects/transitions/BlockWipeParams.h"

namespace QuarnAV::Compositors {

class CZigZagBlocksParams : public CBlockWipeParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CZigZagBlocksParams();
    CZigZagBlocksParams(const CZigZagBlocksParams&) = default;
    CZigZagBlocksParams& operator=(const CZigZagBlocksParams&) = default;
    ~CZigZagBlocksParams() override = default;

    void Serialize(CArchive& ar) override;
    CZigZagBlocksParams* Clone() const override { return new CZigZagBlocksParams(*this); }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    void GetOrder(std::vector<LONG>& order) const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    LONG m_direction { 0 };
};

} // namespace QuarnAV::Compositors
