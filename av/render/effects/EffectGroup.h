// The user a layer's effects record list is replayed onto for one frame: nested
// composites become child groups, opacities multiply, and every effect's envelope
// is evaluated at the frame's time and scaled to the output.
#pragma once

#include "render/effects/EffectPlacement.h"
#include "records/VideoEffectUser.h"

#include "engine/formats/DIBFormat.h"
#include "engine/time/TPos.h"

#include <Q2DLtScale.h>

#include <deque>

namespace QuarnAV {

class CEffectGroup : public CEffectPlacement, public CVideoEffectUser
{
public:
    CEffectGroup(const CDIBFormat& baseFormat, double sx, double sy);
    ~CEffectGroup() override = default;

    CEffectGroup* GetGroup() override { return this; }
    CEffectNode* BuildEffectTree() const override;

    CVideoEffectUser* BeginComposite() override;
    void EndComposite() override {}
    void PushOpacity(double opacity) override;
    void PopOpacity() override;
    void PushOpacityEnvelope(const CEnvelope<double>* envelope) override;
    void PopOpacityEnvelope() override { PopOpacity(); }
    void PushParamsBaseFormat(const CDIBFormat& format) override;
    void PopParamsBaseFormat() override;
    void AddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached) override;

    const CTPos& GetTime() const { return m_time; }
    void SetTime(const CTPos& time) { m_time = time; }
    double GetTopOpacity() const { return m_opacities.back(); }
    const Q2DLtScale& GetTopScale() const { return m_scales.back(); }

private:
    std::deque<double> m_opacities { 1.0 };
    std::deque<Q2DLtScale> m_scales;
    CTPos m_time;
    CDIBFormat m_baseFormat;
};

} // namespace QuarnAV
