// CTransparencyNone: full opacity (level 255 everywhere).
#pragma once
#include <QuarnGDI/fills/Fill.h>

namespace QuarnGDI {

// It answers true to both IsNone and IsTransparency, so a caller can recognise full opacity
// through the CFill interface without a cast.
class CTransparencyNone : public CFill {
    DECLARE_SERIAL(CTransparencyNone)
public:
    // The class adds no data members, so there is nothing to initialise or copy here.
    CTransparencyNone() = default;
    CTransparencyNone(const CTransparencyNone &other) : CFill(other) {}

    CFill *Clone() const override { return new CTransparencyNone(*this); }
    bool IsNone() const override { return true; }
    bool IsTransparency() const override { return true; }
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
