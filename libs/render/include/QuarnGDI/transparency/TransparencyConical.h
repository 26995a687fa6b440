// CTransparencyConical: opacity graded round a centre, as CFillConical;
// mono stops (new ones 255 along the direction, 0 behind the centre).
#pragma once
#include <QuarnGDI/fills/FillConical.h>

namespace QuarnGDI {

class CTransparencyConical : public CFillConical {
    DECLARE_SERIAL(CTransparencyConical)
public:
    CTransparencyConical();
    CTransparencyConical(const CTransparencyConical &other) : CFillConical(other) {}

    CFill *Clone() const override { return new CTransparencyConical(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
