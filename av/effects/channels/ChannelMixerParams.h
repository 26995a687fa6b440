// Each colour byte recomputed as a weighted sum of the three plus a constant,
// the weights in percent.
#pragma once

#include "effects/EffectOp.h"
#include "effects/EffectParams.h"

namespace QuarnAV::Effects {

// Row r is output byte r (blue, green, red); columns 0 to 2 weigh the input
// bytes and column 3 is a constant on the value 255.
using ChannelMatrix = LONG[3][4];

class CChannelMixerOp : public CEffectOp
{
public:
    CChannelMixerOp();
    // Works on the part of the required rectangle that the input covers; the
    // alpha byte is kept.
    CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job) override;

    ChannelMatrix m_percent;
};

class CChannelMixerParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // The identity: 100 on the diagonal.
    CChannelMixerParams();
    // The matrix only; the video part starts afresh.
    CChannelMixerParams(const CChannelMixerParams& other);
    CChannelMixerParams& operator=(const CChannelMixerParams& other) = default;
    ~CChannelMixerParams() override = default;

    // Unchecked: the caller keeps row in 0..2 and column in 0..3.
    LONG GetPercentage(int row, int column) const { return m_percent[row][column]; }
    void SetPercentage(int row, int column, LONG value) { m_percent[row][column] = value; }

    void Serialize(CArchive& ar) override;
    CChannelMixerParams* Clone() const override { return new CChannelMixerParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Made already loaded with this set's matrix.
    CEffectOp* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CChannelMixerParams& other) const;
    using CEffectParams::operator==;

private:
    ChannelMatrix m_percent;
};

} // namespace QuarnAV::Effects
