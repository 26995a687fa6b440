// A measure with its unit. Lengths convert through the inch, angles through
// the degree, ratios through the plain number; the document unit (5) is the
// program's own integer unit: 1/unitsPerInch of an inch for a length (set by
// SetupTable, 72000 in the program) and a hundredth of a degree for an angle.
// A conversion between kinds that do not meet leaves the number unchanged.
#pragma once

#include "CommonForward.h"

class QCUnit
{
public:
    enum Unit : int {
        Centimetres = 0,
        Inches = 1,
        Millimetres = 2,
        Points = 3,
        Pixels = 4,  // 96 to the inch
        DocUnits = 5,  // lengths; hundredths of a degree for angles
        Degrees = 6,
        Decimal = 8,  // plain decimal: 0.5 is 50 percent
        Percent = 9,
        TenthsOfAnInch = 10,
        Picas = 11,
        Number = 12,  // plain number
        Didots = 13,
        Ciceros = 14,
        Feet = 15,
        Yards = 16,
        Miles = 17,
        Metres = 18,
        Kilometres = 19,
        Twips = 20,  // a twentieth of a point
        UnitCount = 21
    };

    // A unit, a second number kept for the unit lists that pass one, and a
    // scale: a value in this unit is the measure times the factor (a drawing
    // scale of 1:100 has factor 0.01).
    struct UnitId {
        int m_unit { Number };
        int m_sub { 0 };
        double m_factor { 1.0 };

        UnitId() = default;
        UnitId(int unit, double factor = 1.0, int sub = 0) : m_unit(unit), m_sub(sub), m_factor(factor) {}
        bool operator==(const UnitId& other) const = default;
    };

    QCUnit() = default;
    QCUnit(double value, const UnitId& unit) : m_value(value), m_unit(unit) {}
    QCUnit(double value, int unit) : m_value(value), m_unit(unit) {}

    double GetValue() const { return m_value; }
    // The value expressed in another unit.
    double GetValue(const UnitId& unit) const;
    double GetValue(int unit) const { return GetValue(UnitId(unit)); }
    const UnitId& GetUnit() const { return m_unit; }
    void SetValue(double value) { m_value = value; }
    void SetValue(double value, const UnitId& unit)
    {
        m_value = value;
        m_unit = unit;
    }
    // Converts the value into unit and keeps that unit.
    void ConvertTo(const UnitId& unit);

    // The program's units per inch; the start-up calls it once (72000).
    static void SetupTable(int unitsPerInch);
    static int GetUnitsPerInch();
    // Any unit id outside the table answers as a plain number.
    static bool IsLength(int unit);
    static bool IsAngle(int unit);
    static LPCTSTR GetShortName(int unit);
    static LPCTSTR GetLongName(int unit);

    // A number ("." as the separator in every locale) with an optional
    // unit after it, short or long name, any case; a bare number is in
    // defaultUnit. False (value left alone) for anything else.
    static bool ParseUnits(LPCTSTR text, int defaultUnit, QCUnit& value);
    // The value with at most two decimals, trailing zeros dropped, and the
    // unit's short name after it when asked.
    CString FormatUnits(bool withName) const;

private:
    double m_value { 0.0 };
    UnitId m_unit;
};
