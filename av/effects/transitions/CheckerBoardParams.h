// Alternate cells: those whose row and column add up to an even number first,
// then the others. Direction 0 goes row by row, 2 column by column; 1 and 3
// are those orders reversed.
#pragma once

#include "effects/transitions/BlockWipeParams.h"

namespace QuarnAV::Compositors {

class CCheckerBoardParams : public CBlockWipeParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CCheckerBoardParams();
    CCheckerBoardParams(const CCheckerBoardParams&) = default;
    CCheckerBoardParams& operator=(const CCheckerBoardParams&) = default;
    ~CCheckerBoardParams() override = default;

    void Serialize(CArchive& ar) override;
    CCheckerBoardParams* Clone() const override { return new CCheckerBoardParams(*this); }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    void GetOrder(std::vector<LONG>& order) const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    LONG m_direction { 0 };
};

} // namespace QuarnAV::Compositors
