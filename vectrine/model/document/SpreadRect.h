// A rectangle of one spread: the hint object of DocHint::InvalidateArea and
// the area a view redraws.
#pragma once

#include <afx.h>
#include <atltypes.h>

class CSpreadRect : public CObject
{
public:
    CSpreadRect() = default;
    CSpreadRect(int spreadIndex, const CRect& rect, DWORD value = 1)
        : m_nSpread(spreadIndex), m_rect(rect), m_dwValue(value)
    {
    }

    int GetSpreadIndex() const { return m_nSpread; }
    void SetSpreadIndex(int spreadIndex) { m_nSpread = spreadIndex; }
    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    // Read by the views.
    DWORD GetValue() const { return m_dwValue; }

private:
    int m_nSpread { -1 };
    CRect m_rect { 0, 0, 0, 0 };
    DWORD m_dwValue { 1 };
};
