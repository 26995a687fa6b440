// CRefColour: the base of colours that stand for another colour (the
// program's linked colours). The library reaches the colour stood for through
// GetBase; the reference's own tint applies on top of the base's value. This
// class holds no base itself: a subclass supplies it.
#pragma once
#include "Colour.h"

namespace QuarnGDI {

class CRefColour : public CColour {
    DECLARE_SERIAL(CRefColour)
public:
    explicit CRefColour(LPCTSTR name = nullptr, double tint = 0) : CColour(name, tint) {}
    CRefColour(const CRefColour &other) : CColour(other) {}

    CColour *Clone() const override { return new CRefColour(*this); }
    // The base's tinted value; black without a base.
    COLORREF GetUntintedRGB() const override;
    DWORD GetUntintedKYMC() const override;
    bool IsCMYKPreferred() const override;
    UINT GetHash() const override;
    // The visitor's VisitRefColour.
    void Accept(CColourVisitor &visitor) override;
    void Serialize(CArchive &ar) override;

    // The colour stood for; null when there is none.
    virtual const CColour *GetBase() const { return nullptr; }
    // The base's RGB value (its GetRGB without a transform); 0 without a base.
    virtual COLORREF GetBaseRGB() const;
    // Replaces the base with a copy of colour (null: none). Nothing here.
    virtual void SetBase(const CColour *) {}

protected:
    bool SameValue(const CColour &other) const override;
};

}  // namespace QuarnGDI
