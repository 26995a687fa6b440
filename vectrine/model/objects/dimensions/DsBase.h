// CDsBase: a dimension style, the unit, precision and place of a dimension
// line's text. CDsLinear (distances) and CDsAngular (angles) narrow the
// units each accepts.
#pragma once

#include "model/objects/ObjectWa.h"

class CDsBase : public CObjectWa
{
    DECLARE_SERIAL(CDsBase)
public:
    // Mask bits of CopyFrom, Equals and AssignDimensionStyle.
    enum { MaskReplace = 0x1, MaskPrecision = 0x2, MaskUnits = 0x4, MaskTextPosition = 0x8, MaskAll = -1 };
    // Text positions.
    enum { TextAbove = 0, TextInLine = 1, TextBelow = 2 };

    CDsBase() = default;

    void Serialize(CArchive& ar) override;
    CObjectWa* CopyFrom(const CObjectWa* pOther) override;

    // Takes the other style's fields selected by the mask through the setters,
    // so this style's own rules apply.
    virtual void CopyFrom(const CDsBase& other, int mask);
    virtual void SetPrecision(int precision) { m_precision = precision; }
    virtual void SetUnits(int units) { m_units = units; }
    virtual void SetTextPosition(int position) { m_textPosition = position; }
    // False when a field selected by the mask differs.
    virtual bool Equals(const CDsBase& other, int mask) const;

    // A style belongs to one dimension line; a record naming one twice is damage.
    bool IsOwned() const { return m_owned; }
    void SetOwned(bool owned) { m_owned = owned; }

    int GetPrecision() const { return m_precision; }
    int GetUnits() const { return m_units; }
    int GetTextPosition() const { return m_textPosition; }

protected:
    int m_precision { 2 };
    int m_units { -2 };
    int m_textPosition { TextAbove };

private:
    bool m_owned { false };
};

// With mask bit 1 the current style is deleted and a clone of the new one
// answered; otherwise the current one takes the masked fields (a missing one
// is replaced by a clone).
CDsBase* AssignDimensionStyle(CDsBase* pCurrent, const CDsBase& style, int mask);
