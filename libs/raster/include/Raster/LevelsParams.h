// CLevelsParams (filter type 5): input black and white points, a gamma and
// output black and white points, the same for every colour channel:
// v' = out black + (out white - out black) x ((v - in black) / (in white -
// in black)) ^ (1 / gamma), the fraction clamped to 0..1; alpha stays.
#pragma once

#include "FilterParams.h"

class CLevelsParams : public CFilterParams
{
    DECLARE_SERIAL(CLevelsParams)
public:
    CLevelsParams() = default;
    CLevelsParams(int inBlack, int inWhite, double gamma, int outBlack, int outWhite);

    int GetType() const override { return TypeLevels; }
    CLevelsParams* Clone() const override { return new CLevelsParams(*this); }
    CEffectFilter* CreateFilter() const override;
    bool CanApplyAtDrawTime() const override { return true; }
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    void MakeTable(unsigned char table[256]) const;

private:
    // Points are kept within 0..255 with the input white above the input
    // black, and the gamma within 0.1..10, so the table never divides by 0.
    void Normalise();

    int m_inBlack { 0 };
    int m_inWhite { 255 };
    double m_gamma { 1.0 };
    int m_outBlack { 0 };
    int m_outWhite { 255 };
};
