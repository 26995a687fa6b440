/*
 * Converts values between units, reads them from typed text and prints them. Each unit is a row of
 * one table with its kind and its size in that kind's base, so a conversion multiplies by one size
 * and divides by the other. Parsing looks a typed name up in the same table, then converts to the
 * caller's unit. The one shared value that changes is the number of document units in an inch.
 */
#include "Common/Unit.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <string>

namespace {

// Both is the kind of the document unit, which counts as a length or an angle depending on the
// unit it is converted with.
enum Kind { Length, Angle, Ratio, Both };

struct UnitInfo {
    Kind kind;
    double size;  // inches, degrees or plain numbers per unit; 0: the document unit
    LPCTSTR shortName;
    LPCTSTR longName;
};

// Indexed by unit id; 7 is not a unit of the table and answers as a number.
constexpr UnitInfo kUnits[QCUnit::UnitCount] = {
    { Length, 1.0 / 2.54, L"cm", L"Centimeters" },
    { Length, 1.0, L"in", L"Inches" },
    { Length, 1.0 / 25.4, L"mm", L"Millimeters" },
    { Length, 1.0 / 72.0, L"pt", L"Points" },
    { Length, 1.0 / 96.0, L"px", L"Pixels" },
    { Both, 0.0, L"", L"Document units" },
    { Angle, 1.0, L"\u00B0", L"Degrees" },
    { Ratio, 1.0, L"", L"" },
    { Ratio, 1.0, L"", L"Decimal" },
    { Ratio, 0.01, L"%", L"Percent" },
    { Length, 0.1, L"in/10", L"Tenths of an inch" },
    { Length, 1.0 / 6.0, L"pi", L"Picas" },
    { Ratio, 1.0, L"", L"Number" },
    // The didot point: 0.376065 mm; a cicero is twelve of them.
    { Length, 0.376065 / 25.4, L"dd", L"Didots" },
    { Length, 12 * 0.376065 / 25.4, L"cc", L"Ciceros" },
    { Length, 12.0, L"ft", L"Feet" },
    { Length, 36.0, L"yd", L"Yards" },
    { Length, 63360.0, L"mi", L"Miles" },
    { Length, 100.0 / 2.54, L"m", L"Meters" },
    { Length, 100000.0 / 2.54, L"km", L"Kilometers" },
    { Length, 1.0 / 1440.0, L"tw", L"Twips" },
};

// Atomic, so that conversions can read it while another thread stores; no other data depends on
// it, so relaxed order is enough.
std::atomic<int> g_unitsPerInch { 72000 };

const UnitInfo& Info(int unit)
{
    // An id outside the table, such as -1, answers as a plain number.
    return unit >= 0 && unit < QCUnit::UnitCount ? kUnits[unit] : kUnits[QCUnit::Number];
}

// The size of one unit in the base of kind (inches, degrees, numbers).
double SizeIn(Kind kind, int unit)
{
    const UnitInfo& info = Info(unit);
    if (info.kind != Both)
        return info.size;
    // Against an angle a document unit is a hundredth of a degree, so 4500 make 45 degrees.
    // Otherwise 72000 make an inch until SetupTable stores another number.
    return kind == Angle ? 0.01 : 1.0 / g_unitsPerInch.load(std::memory_order_relaxed);
}

bool Meets(Kind kind, Kind other)
{
    return kind == other || kind == Both || other == Both;
}

} // namespace

double QCUnit::GetValue(const UnitId& unit) const
{
    const Kind from = Info(m_unit.m_unit).kind;
    const Kind to = Info(unit.m_unit).kind;
    double value = m_value;
    // The stored number includes its unit's factor, which comes out before the conversion; the
    // target's factor goes on after it.
    if (m_unit.m_factor != 0.0)
        value /= m_unit.m_factor;
    // Kinds that don't meet keep the number: 5 inches asked for in degrees give 5. Otherwise the
    // value passes through the common base: 2 inches in millimetres are 2 * 1 / (1 / 25.4) = 50.8.
    if (m_unit.m_unit != unit.m_unit && Meets(from, to)) {
        // Two document units meet as lengths: the only kind where they differ.
        const Kind kind = from != Both ? from : to != Both ? to : Length;
        value = value * SizeIn(kind, m_unit.m_unit) / SizeIn(kind, unit.m_unit);
    }
    return value * unit.m_factor;
}

void QCUnit::ConvertTo(const UnitId& unit)
{
    m_value = GetValue(unit);
    m_unit = unit;
}

void QCUnit::SetupTable(int unitsPerInch)
{
    if (unitsPerInch > 0)
        g_unitsPerInch.store(unitsPerInch, std::memory_order_relaxed);
}

int QCUnit::GetUnitsPerInch()
{
    return g_unitsPerInch.load(std::memory_order_relaxed);
}

bool QCUnit::IsLength(int unit)
{
    const Kind kind = Info(unit).kind;
    return kind == Length || kind == Both;
}

bool QCUnit::IsAngle(int unit)
{
    const Kind kind = Info(unit).kind;
    return kind == Angle || kind == Both;
}

LPCTSTR QCUnit::GetShortName(int unit)
{
    return Info(unit).shortName;
}

LPCTSTR QCUnit::GetLongName(int unit)
{
    return Info(unit).longName;
}

// With inches as the default, "25.4 mm" gives 1 inch and "3" gives 3 inches. On failure value is
// left as it was.
bool QCUnit::ParseUnits(LPCTSTR text, int defaultUnit, QCUnit& value)
{
    if (!text)
        return false;
    std::wstring rest(text);
    const auto trim = [](std::wstring& s) {
        while (!s.empty() && std::iswspace(s.front()))
            s.erase(s.begin());
        while (!s.empty() && std::iswspace(s.back()))
            s.pop_back();
    };
    trim(rest);
    size_t end = 0;
    if (end < rest.size() && (rest[end] == L'-' || rest[end] == L'+'))
        ++end;
    size_t digits = 0;
    while (end < rest.size() && std::iswdigit(rest[end])) {
        ++end;
        ++digits;
    }
    if (end < rest.size() && rest[end] == L'.') {
        ++end;
        while (end < rest.size() && std::iswdigit(rest[end])) {
            ++end;
            ++digits;
        }
    }
    // A sign or a point alone is no number, while "5." and ".5" are.
    if (digits == 0)
        return false;
    // Read in the C locale's form whatever locale the process runs in.
    const std::string ascii(rest.begin() + (rest[0] == L'+' ? 1 : 0), rest.begin() + static_cast<long>(end));
    double number = 0.0;
    // from_chars takes a leading minus but no plus, hence the plus left out above.
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), number);
    std::wstring name = rest.substr(end);
    trim(name);
    int unit = defaultUnit;
    if (!name.empty()) {
        unit = -1;
        for (int i = 0; i < UnitCount && unit < 0; ++i) {
            const UnitInfo& info = Info(i);
            if ((info.shortName[0] && _wcsicmp(name.c_str(), info.shortName) == 0) ||
                (info.longName[0] && _wcsicmp(name.c_str(), info.longName) == 0))
                unit = i;
        }
        if (unit < 0)
            return false;
    }
    QCUnit parsed(number, unit);
    if (unit != defaultUnit)
        parsed.ConvertTo(UnitId(defaultUnit));
    value = parsed;
    return true;
}

CString QCUnit::FormatUnits(bool withName) const
{
    const double rounded = std::round(m_value * 100.0) / 100.0;
    char buffer[64] = {};
    // A value such as -0.001 rounds to minus zero, which would print with its sign; the comparison
    // swaps in a plain zero.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, rounded == 0.0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 2);
    CString text;
    for (const char* c = buffer; c != result.ptr; ++c)
        text += static_cast<wchar_t>(*c);
    // Two decimals are written, so the point stops this loop before it reaches whole digits:
    // 100.00 becomes "100." and then "100", and 12.50 becomes "12.5".
    while (text.Right(1) == L"0")
        text.Truncate(text.GetLength() - 1);
    if (text.Right(1) == L".")
        text.Truncate(text.GetLength() - 1);
    if (withName)
        text += GetShortName(m_unit.m_unit);
    return text;
}
