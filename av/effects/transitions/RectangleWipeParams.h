// The wipes by rectangles: B shows through the rectangles a subclass lists for
// the current progress, their edges softened by the feather (a sigma in output
// pixels). A set of any of them tweens with any other by a whole-set step.
#pragma once

#include "effects/CompositorParams.h"

#include <vector>

namespace QuarnAV::Compositors {

class CRectangleWipeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    ~CRectangleWipeParams() override = default;

    void Serialize(CArchive& ar) override;
    // This set before the middle, a copy of the other from it on.
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;

    virtual void GetRects(std::vector<CRect>& rects) const = 0;

    void SetFeather(double feather) { m_feather = feather; }
    double GetFeather() const { return m_feather; }

protected:
    CRectangleWipeParams() = default;
    CRectangleWipeParams(const CRectangleWipeParams&) = default;
    CRectangleWipeParams& operator=(const CRectangleWipeParams&) = default;

private:
    double m_feather { 0 };
};

} // namespace QuarnAV::Compositors
