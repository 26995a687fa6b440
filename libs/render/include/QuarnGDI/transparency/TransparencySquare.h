// CTransparencySquare: opacity in nested squares, as CFillSquare; mono
// stops (new ones 255 at the centre, 0 on the frame).
#pragma once
#include <QuarnGDI/fills/FillSquare.h>

namespace QuarnGDI {

class CTransparencySquare : public CFillSquare {
    DECLARE_SERIAL(CTransparencySquare)
public:
    CTransparencySquare();
    CTransparencySquare(const CTransparencySquare &other) : CFillSquare(other) {}

    CFill *Clone() const override { return new CTransparencySquare(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
