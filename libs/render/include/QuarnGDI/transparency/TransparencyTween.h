// CTransparencyTween: the transparency between two transparencies of kinds
// that do not blend into one: each pixel's opacity level is the first one's
// mixed with the second's by the fraction.
#pragma once
#include <QuarnGDI/fills/FillTween.h>

namespace QuarnGDI {

class CTransparencyTween : public CFillTween {
    DECLARE_SERIAL(CTransparencyTween)
public:
    // Half way between two none transparencies (full opacity).
    CTransparencyTween();
    CTransparencyTween(const CFill *pFirst, const CFill *pSecond, double fraction);
    CTransparencyTween(const CTransparencyTween &other) : CFillTween(other) {}

    CFill *Clone() const override { return new CTransparencyTween(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;

protected:
    CFill *MakeNonePart() const override;
};

}  // namespace QuarnGDI
