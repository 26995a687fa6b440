// Blurs both pictures, most at half time, and mixes the blurred B over the
// blurred A by the progress, in place on the work bitmap.
#pragma once

#include "effects/CompositorOp.h"

namespace QuarnAV::Compositors {

class CBlurFadeOp : public CCompositorOp
{
public:
    CmdResult ComposeInPlace(COMPOSITORINPLACESTRUCT* job) override;

    void SetSigma(double sigma) { m_sigma = sigma; }
    double GetSigma() const { return m_sigma; }
    void SetMix(double mix) { m_mix = mix; }
    double GetMix() const { return m_mix; }
    void SetProjectRect(const CRect& rect) { m_projectRect = rect; }
    const CRect& GetProjectRect() const { return m_projectRect; }

private:
    double m_sigma { 0 };
    double m_mix { 0.5 };
    CRect m_projectRect { 0, 0, 0, 0 };
};

} // namespace QuarnAV::Compositors
