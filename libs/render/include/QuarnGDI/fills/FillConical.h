// CFillConical: colours graded round a centre. P0 is the centre, P1 gives
// the direction of the first colour (0); the colours run round both sides
// alike to the last (10000) directly behind the centre.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillConical : public CFillGradient {
    DECLARE_SERIAL(CFillConical)
public:
    CFillConical();
    CFillConical(const CFillConical &other) : CFillGradient(other) {}

    CFill *Clone() const override { return new CFillConical(*this); }
    int GetControlCount() const override { return 2; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
