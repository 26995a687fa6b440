// An effect shown at part strength: input 0 (the effect's output) weighted by the
// mix amount, input 1 (the picture the effect was given) by the rest.
#pragma once

#include "Cmd/Video/blend/LinComb.h"

namespace QuarnAV::Cmd::Video {

class CEffectMix : public CLinComb
{
    DECLARE_SERIAL(CEffectMix)

public:
    explicit CEffectMix(double amount = 1.0);

    void GetDescription(CString& text) const override { text = _T("Effect Mix"); }
    double GetAmount() const { return GetWeight(0); }
    void SetAmount(double amount);
};

} // namespace QuarnAV::Cmd::Video
