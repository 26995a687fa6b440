// CCMYKColour: a colour given as four ink amounts (0 to 255 each: cyan,
// magenta, yellow and black), with a name and a tint. It prefers to reach a
// CMYK device as those inks; on screen it shows as the RGB value the inks
// give on white paper.
#pragma once
#include "Colour.h"

namespace QuarnGDI {

class CCMYKColour : public CColour {
    DECLARE_SERIAL(CCMYKColour)
public:
    CCMYKColour() = default;
    CCMYKColour(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black, LPCTSTR name = nullptr, double tint = 0);
    CCMYKColour(const CCMYKColour &other) : CColour(other), m_kymc(other.m_kymc) {}

    // Cyan in the low byte, then magenta, yellow and black.
    DWORD GetKYMCValue() const { return m_kymc; }

    CColour *Clone() const override { return new CCMYKColour(*this); }
    COLORREF GetUntintedRGB() const override;
    DWORD GetUntintedKYMC() const override { return m_kymc; }
    bool IsCMYKPreferred() const override { return true; }
    UINT GetHash() const override;
    void Accept(CColourVisitor &visitor) override;
    // Own schema, the base, then the four inks as one word.
    void Serialize(CArchive &ar) override;

protected:
    bool SameValue(const CColour &other) const override;

private:
    DWORD m_kymc { 0 };
};

}  // namespace QuarnGDI
