// QUIUnitCtrl: what the measurement boxes share: a value with its unit, the
// limits it is kept in, and the unit the box shows it in. Text is the number
// in the display unit with the unit's short name; typed text may name any
// unit (a bare number is in the display unit). A negative value set with
// SetValue where the minimum is not negative shows as an empty box: a mixed
// selection.
#pragma once

#include <Common/Unit.h>

#include <afxwin.h>

class QUIUnitCtrl
{
public:
    virtual ~QUIUnitCtrl() = default;

    // The limits and a third value (the step of a spinner), all in one unit.
    void Setup(const QCUnit& minimum, const QCUnit& maximum, const QCUnit& step);
    void SetDisplayUnit(const QCUnit::UnitId& unit) { m_display = unit; }
    const QCUnit::UnitId& GetDisplayUnit() const { return m_display; }

    void SetValue(const QCUnit& value);
    // The value shown (typed text read first), in the unit of the limits.
    QCUnit GetValue() const;
    bool IsEmptyValue() const { return m_empty; }

    // The text for a value, and a value read from text (false for text that
    // is no number).
    CString Format(const QCUnit& value) const;
    bool Parse(const CString& text, QCUnit& value) const;

protected:
    // The box's text; the control classes fill these.
    virtual CString GetBoxText() const = 0;
    virtual void SetBoxText(const CString& text) = 0;
    QCUnit Clamp(const QCUnit& value) const;

    QCUnit m_value { 0, QCUnit::DocUnits };
    QCUnit m_min { 0, QCUnit::DocUnits };
    QCUnit m_max { 2147483647.0, QCUnit::DocUnits };
    QCUnit m_step { 1, QCUnit::DocUnits };
    QCUnit::UnitId m_display { QCUnit::Points };
    bool m_empty { false };
    // The text SetValue put in the box.
    CString m_shown;
};
