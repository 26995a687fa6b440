// CFillRadial: circles of colour. P0 is the centre (the colour at 0), P1 a
// point on the rim (10000); beyond the rim the last colour. Laid out in a
// rectangle with the rim through the middle of its right edge.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillRadial : public CFillGradient {
    DECLARE_SERIAL(CFillRadial)
public:
    CFillRadial();
    CFillRadial(const CFillRadial &other) : CFillGradient(other) {}

    CFill *Clone() const override { return new CFillRadial(*this); }
    int GetControlCount() const override { return 2; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
