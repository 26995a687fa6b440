// B circles in from outside the frame while it grows from InitialScale to full
// size; Alignment says where it comes to rest from (0 left, 1 top, 2 right,
// 3 bottom), Direction 1 turns by the positive angle.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CSpiralParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 11;

    CSpiralParams() = default;
    CSpiralParams(const CSpiralParams&) = default;
    CSpiralParams& operator=(const CSpiralParams&) = default;
    ~CSpiralParams() override = default;

    // Schema 10 had no initial scale.
    void Serialize(CArchive& ar) override;
    CSpiralParams* Clone() const override { return new CSpiralParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }
    void SetAlignment(LONG alignment) { m_alignment = alignment; }
    LONG GetAlignment() const { return m_alignment; }
    void SetRevolutions(double revolutions) { m_revolutions = revolutions; }
    double GetRevolutions() const { return m_revolutions; }
    void SetInitialScale(double scale) { m_initialScale = scale; }
    double GetInitialScale() const { return m_initialScale; }

private:
    LONG m_direction { 1 };
    LONG m_alignment { 0 };
    double m_revolutions { 1.0 };
    double m_initialScale { 0.5 };
};

} // namespace QuarnAV::Compositors
