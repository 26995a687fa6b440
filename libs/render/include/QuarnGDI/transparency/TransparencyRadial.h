// CTransparencyRadial: opacity in circles, as CFillRadial; mono stops
// (new ones 255 at the centre, 0 on the rim).
#pragma once
#include <QuarnGDI/fills/FillRadial.h>

namespace QuarnGDI {

class CTransparencyRadial : public CFillRadial {
    DECLARE_SERIAL(CTransparencyRadial)
public:
    CTransparencyRadial();
    CTransparencyRadial(const CTransparencyRadial &other) : CFillRadial(other) {}

    CFill *Clone() const override { return new CTransparencyRadial(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
