// CRGBColour: a colour of a Windows colour value (red in the low byte), with
// a name and a tint.
#pragma once
#include "Colour.h"

namespace QuarnGDI {

class CRGBColour : public CColour {
    DECLARE_SERIAL(CRGBColour)
public:
    explicit CRGBColour(COLORREF colour = 0, LPCTSTR name = nullptr, double tint = 0);
    CRGBColour(const CRGBColour &other) : CColour(other), m_colour(other.m_colour) {}

    COLORREF GetColour() const { return m_colour; }
    // The top byte is dropped.
    void SetColour(COLORREF colour) { m_colour = colour & 0xFFFFFF; }

    CColour *Clone() const override { return new CRGBColour(*this); }
    COLORREF GetUntintedRGB() const override { return m_colour; }
    UINT GetHash() const override;
    void Accept(CColourVisitor &visitor) override;
    void Serialize(CArchive &ar) override;

protected:
    bool SameValue(const CColour &other) const override;

private:
    COLORREF m_colour { 0 };
};

}  // namespace QuarnGDI
