// Push and slide: each picture translated as a whole, B drawn over A.
#pragma once

#include "effects/CompositorParams.h"

#include <Q2DDblSize.h>

namespace QuarnAV::Compositors {

class CMoveParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    ~CMoveParams() override = default;

    void Serialize(CArchive& ar) override;
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const override;

    // The translations of A and B at the current progress.
    virtual Q2DDblSize GetOffsetA() const = 0;
    virtual Q2DDblSize GetOffsetB() const = 0;

protected:
    CMoveParams() = default;
    CMoveParams(const CMoveParams&) = default;
    CMoveParams& operator=(const CMoveParams&) = default;
};

} // namespace QuarnAV::Compositors
