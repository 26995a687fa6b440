// A weighted sum of pictures: the taps of a temporal resampling, or an effect
// mixed with its unfiltered input.
#pragma once

#include "Cmd/Video/VideoCmd.h"

#include <vector>

namespace QuarnAV::Cmd::Video {

class CLinComb : public CVideoCmd
{
    DECLARE_SERIAL(CLinComb)

public:
    explicit CLinComb(int inputCount = 2);

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Lin. Comb."); }
    // One input is handed on as it is, whatever its weight.
    bool IsIdentity() const override { return GetInputCount() == 1; }
    bool IsLinear() const override { return true; }
    CmdResult Execute() override;

    double GetWeight(int i) const { return m_weights[size_t(i)]; }
    void SetWeight(int i, double weight) { m_weights[size_t(i)] = weight; }

    // The order in which the inputs are added: each next input the first not yet
    // taken that keeps the running sum of weights within [0, 1], else the last
    // one left.
    static std::vector<int> AccumulationOrder(const std::vector<double>& weights);

private:
    std::vector<double> m_weights;
};

} // namespace QuarnAV::Cmd::Video
