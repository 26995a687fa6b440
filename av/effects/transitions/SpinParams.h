// B grows from a point at the alignment (0 the centre, 1 to 4 the corners from
// the top left) to full size, turning Revolutions times to rest upright;
// Direction 1 turns by the positive angle.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CSpinParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 11;

    CSpinParams() = default;
    CSpinParams(const CSpinParams&) = default;
    CSpinParams& operator=(const CSpinParams&) = default;
    ~CSpinParams() override = default;

    // Schema 10 had no direction.
    void Serialize(CArchive& ar) override;
    CSpinParams* Clone() const override { return new CSpinParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const override;

    void SetRevolutions(double revolutions) { m_revolutions = revolutions; }
    double GetRevolutions() const { return m_revolutions; }
    void SetAlignment(LONG alignment) { m_alignment = alignment; }
    LONG GetAlignment() const { return m_alignment; }
    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    double m_revolutions { 0 };
    LONG m_alignment { 0 };
    LONG m_direction { 1 };
};

} // namespace QuarnAV::Compositors
