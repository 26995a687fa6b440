// Mosaic: the frame averaged over cells of a width and height in pixels.
#pragma once

#include "effects/EffectParams.h"
#include "effects/areas/MosaicOp.h"

namespace QuarnAV::Effects {

class CMosaicParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CMosaicParams() = default;
    CMosaicParams(const CMosaicParams& other) = default;
    CMosaicParams& operator=(const CMosaicParams& other) = default;
    ~CMosaicParams() override = default;

    double GetXSize() const { return m_xSize; }
    void SetXSize(double size) { m_xSize = size; }
    double GetYSize() const { return m_ySize; }
    void SetYSize(double size) { m_ySize = size; }

    void Serialize(CArchive& ar) override;
    CMosaicParams* Clone() const override { return new CMosaicParams(*this); }
    // Sizes move in a straight line, held to at least 1.
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CMosaicOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    // The cells follow a scaled frame.
    bool Scale(double sx, double sy) override;
    using CEffectParams::Scale;
    // Cells that round to a pixel change nothing.
    bool IsIdentity() const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CMosaicParams& other) const;
    using CEffectParams::operator==;

private:
    double m_xSize { 10.0 };
    double m_ySize { 10.0 };
};

} // namespace QuarnAV::Effects
