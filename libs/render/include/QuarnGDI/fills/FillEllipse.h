// CFillEllipse: ellipses of colour. P0 is the centre (0), P1 the end of
// the first axis and P2 the end of the second (10000 on the rim, which
// passes through both); beyond it the last colour.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillEllipse : public CFillGradient {
    DECLARE_SERIAL(CFillEllipse)
public:
    CFillEllipse();
    CFillEllipse(const CFillEllipse &other) : CFillGradient(other) {}

    CFill *Clone() const override { return new CFillEllipse(*this); }
    int GetControlCount() const override { return 3; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
