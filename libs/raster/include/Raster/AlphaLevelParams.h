// CAlphaLevelParams (filter type 24): scales every pixel's alpha by a level
// (0..255, 255 leaving it). It works on 32-bit pixels only; other depths
// answer CEffectFilter::UnsupportedDepth, so callers widen the bitmap first.
#pragma once

#include "FilterParams.h"

class CAlphaLevelParams : public CFilterParams
{
    DECLARE_SERIAL(CAlphaLevelParams)
public:
    CAlphaLevelParams() = default;
    explicit CAlphaLevelParams(int level);

    int GetType() const override { return TypeAlphaLevel; }
    CAlphaLevelParams* Clone() const override { return new CAlphaLevelParams(*this); }
    CEffectFilter* CreateFilter() const override;
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    int GetLevel() const { return m_level; }

private:
    int m_level { 255 };
};
