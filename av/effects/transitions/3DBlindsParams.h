// The frame cut into slats, each a two-sided card with A on its front and B on
// its back that turns over about its own centre line, the slats starting one
// after another. Directions 0 and 1 stack horizontal slats (the top one first
// for 0, the bottom one for 1), 2 and 3 set vertical slats side by side (the left
// one first for 2, the right one for 3); 0 and 2 turn the other way to 1 and 3.
#pragma once

#include "effects/transitions/3DRectParams.h"

namespace QuarnAV::Compositors {

class C3DBlindsParams : public C3DRectParams
{
public:
    static constexpr LONG s_nSchema = 10;
    // More slats than this, or none, give no cards at all.
    static constexpr LONG s_maxBlinds = 4096;

    using Direction = LONG;

    C3DBlindsParams() = default;
    C3DBlindsParams(const C3DBlindsParams&) = default;
    C3DBlindsParams& operator=(const C3DBlindsParams&) = default;
    ~C3DBlindsParams() override = default;

    void Serialize(CArchive& ar) override;
    C3DBlindsParams* Clone() const override { return new C3DBlindsParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using C3DRectParams::operator==;
    void GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const override;

    void SetDirection(Direction direction) { m_direction = direction; }
    Direction GetDirection() const { return m_direction; }
    void SetBlindCount(LONG count) { m_blindCount = count; }
    LONG GetBlindCount() const { return m_blindCount; }
    // Whole extra turns each slat makes.
    void SetSpins(LONG spins) { m_spins = spins; }
    LONG GetSpins() const { return m_spins; }
    // The delay between the starts of successive slats, in slat turning times.
    void SetStagger(double stagger) { m_stagger = stagger; }
    double GetStagger() const { return m_stagger; }

private:
    Direction m_direction { 2 };
    LONG m_blindCount { 1 };
    LONG m_spins { 0 };
    double m_stagger { 0 };
};

} // namespace QuarnAV::Compositors
