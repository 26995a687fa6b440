// CInk: the older colour value with a tint (percent of the colour: 100 is
// the colour itself, 0 white). Written without a version byte.
#pragma once

#include "model/objects/ObjectWa.h"

class CInk : public CObjectWa
{
    DECLARE_SERIAL(CInk)
public:
    CInk() = default;
    CInk(COLORREF colour, int tint) : m_colour(colour), m_tint(tint) {}

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;

    COLORREF GetColour() const { return m_colour; }
    int GetTint() const { return m_tint; }
    // The colour tinted toward white.
    COLORREF GetEffectiveColour() const;

private:
    COLORREF m_colour { 0 };
    int m_tint { 100 };
};
