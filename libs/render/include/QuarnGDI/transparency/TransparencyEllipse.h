// CTransparencyEllipse: opacity in ellipses, as CFillEllipse; mono stops
// (new ones 255 at the centre, 0 on the rim).
#pragma once
#include <QuarnGDI/fills/FillEllipse.h>

namespace QuarnGDI {

class CTransparencyEllipse : public CFillEllipse {
    DECLARE_SERIAL(CTransparencyEllipse)
public:
    CTransparencyEllipse();
    CTransparencyEllipse(const CTransparencyEllipse &other) : CFillEllipse(other) {}

    CFill *Clone() const override { return new CTransparencyEllipse(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
