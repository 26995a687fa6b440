// Q2DQuickShapeParam: one integer parameter of a QuickShape, kept within the
// range its kind gives it.
#pragma once
#include <afx.h>

class Q2DQuickShapeParam {
public:
    Q2DQuickShapeParam() = default;
    Q2DQuickShapeParam(int value, int lowest, int highest) : m_lowest(lowest), m_highest(highest) { SetValue(value); }

    int GetValue() const { return m_value; }
    // Limited to the range.
    void SetValue(int value) { m_value = value < m_lowest ? m_lowest : value > m_highest ? m_highest : value; }
    int GetLowest() const { return m_lowest; }
    int GetHighest() const { return m_highest; }

    bool operator==(const Q2DQuickShapeParam &o) const
    {
        return m_value == o.m_value && m_lowest == o.m_lowest && m_highest == o.m_highest;
    }
    bool operator!=(const Q2DQuickShapeParam &o) const { return !(*this == o); }

private:
    int m_value { 0 };
    int m_lowest { 0 };
    int m_highest { 0 };
};
