// CTransparencyLinear: opacity graded along a line, as CFillLinear grades
// colours; the stops are mono levels (new ones 255 at the start, 0 at the end).
#pragma once
#include <QuarnGDI/fills/FillLinear.h>

namespace QuarnGDI {

class CTransparencyLinear : public CFillLinear {
    DECLARE_SERIAL(CTransparencyLinear)
public:
    CTransparencyLinear();
    CTransparencyLinear(const CTransparencyLinear &other) : CFillLinear(other) {}

    CFill *Clone() const override { return new CTransparencyLinear(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
