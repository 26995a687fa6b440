// CTransparencyFractal: a plasma of opacity levels, as CFillFractal; new
// ones run from level 255 to 0 and have seed 1.
#pragma once
#include <QuarnGDI/fills/FillFractal.h>

namespace QuarnGDI {

class CTransparencyFractal : public CFillFractal {
    DECLARE_SERIAL(CTransparencyFractal)
public:
    CTransparencyFractal();
    CTransparencyFractal(const CTransparencyFractal &other) : CFillFractal(other) {}

    CFill *Clone() const override { return new CTransparencyFractal(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
