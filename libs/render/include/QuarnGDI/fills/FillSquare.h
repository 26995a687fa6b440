// CFillSquare: nested squares (parallelograms) of colour. P0 is the
// centre (0), P1 and P2 the ends of the two half axes; the frame through
// both is 10000, beyond it the last colour.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillSquare : public CFillGradient {
    DECLARE_SERIAL(CFillSquare)
public:
    CFillSquare();
    CFillSquare(const CFillSquare &other) : CFillGradient(other) {}

    CFill *Clone() const override { return new CFillSquare(*this); }
    int GetControlCount() const override { return 3; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
