// A zooms in by InitialScale about its alignment point while B zooms out from
// InitialScale times its size about its own, and the two are mixed. Alignment 0
// is the centre, 1 to 4 the corners from the top left.
#pragma once

#include "effects/transitions/CrossEffectParams.h"

namespace QuarnAV::Compositors {

class CCrossZoomParams : public CCrossEffectParams
{
public:
    static constexpr LONG s_nSchema = 11;

    CCrossZoomParams() = default;
    CCrossZoomParams(const CCrossZoomParams&) = default;
    CCrossZoomParams& operator=(const CCrossZoomParams&) = default;
    ~CCrossZoomParams() override = default;

    // Schema 10 held the compositor part where the cross part now is.
    void Serialize(CArchive& ar) override;
    CCrossZoomParams* Clone() const override { return new CCrossZoomParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const override;

    // The alignment point as fractions of the frame.
    static void GetAlignPt(LONG alignment, double& ax, double& ay);

    void SetAlignmentSrc(LONG alignment) { m_alignmentSrc = alignment; }
    LONG GetAlignmentSrc() const { return m_alignmentSrc; }
    void SetAlignmentDst(LONG alignment) { m_alignmentDst = alignment; }
    LONG GetAlignmentDst() const { return m_alignmentDst; }
    // Held within 1 ... 1000.
    void SetInitialScale(double scale);
    double GetInitialScale() const { return m_initialScale; }

private:
    LONG m_alignmentSrc { 0 };
    LONG m_alignmentDst { 0 };
    double m_initialScale { 4.0 };
};

} // namespace QuarnAV::Compositors
