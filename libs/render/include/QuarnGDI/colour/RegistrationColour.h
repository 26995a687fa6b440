// CRegistrationColour: the colour printed on every separation (all inks at
// full strength), shown as black on screen. New ones are named "Registration".
#pragma once
#include "Colour.h"

namespace QuarnGDI {

class CRegistrationColour : public CColour {
    DECLARE_SERIAL(CRegistrationColour)
public:
    CRegistrationColour();
    CRegistrationColour(const CRegistrationColour &other) : CColour(other) {}

    CColour *Clone() const override { return new CRegistrationColour(*this); }
    COLORREF GetUntintedRGB() const override { return 0; }
    DWORD GetUntintedKYMC() const override { return 0xFFFFFFFF; }
    bool IsCMYKPreferred() const override { return true; }
    void Accept(CColourVisitor &visitor) override;
    void Serialize(CArchive &ar) override;

protected:
    bool SameValue(const CColour &) const override { return true; }
};

}  // namespace QuarnGDI
