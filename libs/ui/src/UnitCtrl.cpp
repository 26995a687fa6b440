/*
 * Holds a value with a unit inside a range and shows it as text in a box. SetValue clamps, formats
 * and remembers the text it wrote; GetValue parses the box only when it no longer holds that text.
 * Limits, step and value are kept in the unit of the minimum, while the text uses the display
 * unit.
 */
#include <QUI/UnitCtrl.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

void QUIUnitCtrl::Setup(const QCUnit& minimum, const QCUnit& maximum, const QCUnit& step)
{
    m_min = minimum;
    m_max = QCUnit(maximum.GetValue(minimum.GetUnit()), minimum.GetUnit());
    m_step = QCUnit(step.GetValue(minimum.GetUnit()), minimum.GetUnit());
    m_value = Clamp(m_value);
}

QCUnit QUIUnitCtrl::Clamp(const QCUnit& value) const
{
    const double v = value.GetValue(m_min.GetUnit());
    return QCUnit(std::clamp(v, m_min.GetValue(), m_max.GetValue()), m_min.GetUnit());
}

void QUIUnitCtrl::SetValue(const QCUnit& value)
{
    // A negative value in a range that starts at zero or above means no value: the box goes blank
    // and m_value keeps its last number.
    m_empty = value.GetValue() < 0 && m_min.GetValue() >= 0;
    if (!m_empty)
        m_value = Clamp(value);
    m_shown = m_empty ? CString() : Format(m_value);
    SetBoxText(m_shown);
}

QCUnit QUIUnitCtrl::GetValue() const
{
    // The text as set shows a rounded value: the value itself stands.
    const CString text = GetBoxText();
    if (text == m_shown && !m_empty)
        return m_value;
    QCUnit typed;
    if (Parse(text, typed))
        return Clamp(typed);
    return m_value;
}

CString QUIUnitCtrl::Format(const QCUnit& value) const
{
    double shown = value.GetValue(m_display);
    shown = std::round(shown * 100.0) / 100.0;
    CString text;
    // A value of -0.001 rounds to negative zero, which %g would print as "-0"; the comparison
    // replaces it with plain zero.
    text.Format(L"%g", shown == 0 ? 0.0 : shown);
    const CString name = QCUnit::GetShortName(m_display.m_unit);
    if (!name.IsEmpty() && m_display.m_unit != QCUnit::Number)
        text += L" " + name;
    return text;
}

bool QUIUnitCtrl::Parse(const CString& text, QCUnit& value) const
{
    std::wstring s(static_cast<LPCTSTR>(text));
    size_t used = 0;
    double number = 0;
    try {
        // Throws when no number leads the text or it overflows. For "12 mm", used becomes 2 and "
        // mm" is left as the suffix.
        number = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    std::wstring rest = s.substr(used);
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](wchar_t c) { return std::iswspace(c) != 0; }), rest.end());
    QCUnit::UnitId unit = m_display;
    if (!rest.empty()) {
        bool found = false;
        for (int u = 0; u < QCUnit::UnitCount && !found; ++u) {
            if (rest.size() == wcslen(QCUnit::GetShortName(u)) && _wcsicmp(rest.c_str(), QCUnit::GetShortName(u)) == 0) {
                // The first short name that matches wins, ignoring case, and takes the display
                // unit's factor.
                unit = QCUnit::UnitId(u, m_display.m_factor);
                found = true;
            }
        }
        if (!found)
            return false;
    }
    value = QCUnit(QCUnit(number, unit).GetValue(m_min.GetUnit()), m_min.GetUnit());
    return true;
}
