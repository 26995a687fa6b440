// CFillNone: nothing is drawn.
#pragma once
#include "Fill.h"

namespace QuarnGDI {

// Represents the absence of a fill as a real object that still carries a shade, can be cloned and
// archived, and reports itself through IsNone.
class CFillNone : public CFill {
    DECLARE_SERIAL(CFillNone)
public:
    // The default argument also makes this the default constructor, which DECLARE_SERIAL needs to
    // create the object on loading.
    explicit CFillNone(int shade = 0) { SetShade(shade); }
    CFillNone(const CFillNone &other) : CFill(other) {}

    CFill *Clone() const override { return new CFillNone(*this); }
    bool IsNone() const override { return true; }
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
