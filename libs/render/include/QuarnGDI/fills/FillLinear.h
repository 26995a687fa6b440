// CFillLinear: colours graded along a line. P0 is the start (the colour at 0),
// P1 the end (10000); before the start the first colour, beyond the end the
// last. Laid out across the middle of a rectangle, left to right.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillLinear : public CFillGradient {
    DECLARE_SERIAL(CFillLinear)
public:
    CFillLinear();
    CFillLinear(const CFillLinear &other) : CFillGradient(other) {}

    CFill *Clone() const override { return new CFillLinear(*this); }
    int GetControlCount() const override { return 2; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
