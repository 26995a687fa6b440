// CTransparencyFlat: one opacity level everywhere, 0 (nothing shows) to 255
// (fully opaque). It is a solid fill whose colour is a mono colour of the
// level; new ones have level 128.
#pragma once
#include <QuarnGDI/fills/FillSolid.h>

namespace QuarnGDI {

class CTransparencyFlat : public CFillSolid {
    DECLARE_SERIAL(CTransparencyFlat)
public:
    // Clamped to 0..255.
    explicit CTransparencyFlat(int level = 128);
    CTransparencyFlat(const CTransparencyFlat &other) : CFillSolid(other) {}

    // The grey of the colour (a mono colour's level).
    int GetLevel() const;
    void SetLevel(int level);

    CFill *Clone() const override { return new CTransparencyFlat(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
