/*
 * Converts measured values to text and back, around one table of units and one shared g_state.
 * Each conversion takes its factor from GetUnitRecord, which resolves the current horizontal or
 * vertical unit and runs Initialise on first use, so the defaults and the screen's density are in
 * place before a factor is read. Formatting multiplies by the factor and, for lengths, by the
 * drawing scale over the units per inch; parsing applies the inverse. A change of scale,
 * resolution or current unit therefore affects the next conversion, and stored values stay as they
 * are.
 */
#include "model/units/Measure.h"

#include "Vectrine/UnitsRes.h"

#include <afxgdi.h>
#include <winnls.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <string>

namespace {

constexpr int kInvalidRecord = 26;
// Ids 0 to 22 are also positions in g_units, so these records must stay in id order. The three
// after them are further spellings that only FindUnitByName reaches, and they carry the id of the
// unit they mean. The invalid record comes last, at 26.
constexpr int kLastUnit = 22;
constexpr int kTokenLimit = 39;
constexpr int kWidthLimit = 256;
constexpr int kPrecisionLimit = 20;

// Centimetres, millimetres and degrees keep the factors of their stored
// single-precision values, so that stored measures convert exactly as before.
CUnitRecord g_units[] = {
    { IDS_UNIT_CM, IDS_UNIT_CENTIMETRES, 0, TRUE, TRUE, 2, 2.5399999618530273 },
    { IDS_UNIT_IN, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0 },
    { IDS_UNIT_MM, IDS_UNIT_MILLIMETRES, 2, TRUE, TRUE, 1, 25.399999618530273 },
    { IDS_UNIT_PT, IDS_UNIT_POINTS, 3, TRUE, TRUE, 2, 72.0 },
    { IDS_UNIT_PP, IDS_UNIT_PICAS, 4, TRUE, TRUE, 1, 6.0 },
    { IDS_UNIT_D, IDS_UNIT_DIDOTS, 5, TRUE, TRUE, 1, 67.19426536560059 },
    { IDS_UNIT_CD, IDS_UNIT_CICEROS, 6, TRUE, TRUE, 1, 5.599522113800049 },
    { IDS_UNIT_PIX, IDS_UNIT_PIXELS, 7, TRUE, TRUE, 1, 2.0 },
    { IDS_UNIT_DEGREE_SIGN, IDS_UNIT_DEGREES, 8, FALSE, TRUE, 2, 0.009999999776482582 },
    { IDS_UNIT_RADS, IDS_UNIT_RADIANS, 9, FALSE, FALSE, 2, 0.00017453292519943294 },
    { IDS_UNIT_PERCENT_SIGN, IDS_UNIT_PERCENT, 10, FALSE, TRUE, 0, 1.0 },
    { IDS_UNIT_PERCENT_SIGN, IDS_UNIT_PERCENT, 11, FALSE, FALSE, 0, 100.0 },
    { 0, 0, 12, FALSE, TRUE, 0, 1.0 },
    { 0, 0, 13, FALSE, FALSE, 3, 1.0 },
    { IDS_UNIT_IN, IDS_UNIT_INCH_TENTHS, 14, TRUE, TRUE, 3, 1.0 },
    { IDS_UNIT_FT, IDS_UNIT_FEET, 15, TRUE, TRUE, 3, 1.0 / 12.0 },
    { IDS_UNIT_YD, IDS_UNIT_YARDS, 16, TRUE, TRUE, 3, 1.0 / 36.0 },
    { IDS_UNIT_M, IDS_UNIT_METRES, 17, TRUE, TRUE, 3, 0.025400050800101603 },
    { IDS_UNIT_KM, IDS_UNIT_KILOMETRES, 18, TRUE, TRUE, 3, 2.54000508001016e-05 },
    { IDS_UNIT_MI, IDS_UNIT_MILES, 19, TRUE, TRUE, 3, 1.5782828282828283e-05 },
    { 0, 0, 20, TRUE, TRUE, 3, 0.0 },
    { IDS_UNIT_GRADS, IDS_UNIT_GRADIANS, 21, FALSE, FALSE, 4, 1.0 / 90.0 },
    // A share of a reference size that nothing sets: shown as a plain
    // percentage, never divided by an unset size.
    { IDS_UNIT_PERCENT_SIGN, IDS_UNIT_PERCENT, 22, FALSE, FALSE, 3, 1.0 },
    { IDS_UNIT_I, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0 },
    { IDS_UNIT_INCH_MARK, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0 },
    { IDS_UNIT_P, IDS_UNIT_POINTS, 3, TRUE, TRUE, 2, 72.0 },
    { 0, 0, -1, FALSE, TRUE, 0, 0.0 },
};

constexpr int kScaleUnits[] = { 1, 14, 4, 3, 6, 5, 2, 0, 7, 15, 16, 17, 18, 19 };
// GetScaleUnit and FindScaleUnit still cover all 14 entries, so index 13 gives unit 19 although a
// list built from this count ends at index 12.
constexpr int kScaleUnitCount = 13;  // drawing scales stop before miles

// Zero units per inch and kUnitNotChosen mark what Initialise has still to fill in, so a
// resolution or horizontal unit set before the first use is kept.
struct UnitsState {
    double unitsPerInch { 0.0 };
    int horizontal { kUnitNotChosen };
    int vertical { kUnitNotChosen };
    double scale { 1.0 };
    bool initialised { false };
};
UnitsState g_state;

void Initialise()
{
    if (g_state.initialised)
        return;
    g_state.initialised = true;
    // The horizontal unit decides for both axes: while it is unset, both take the locale's
    // default.
    if (g_state.horizontal == kUnitNotChosen) {
        WCHAR measure[20] = {};
        // The locale answers 0 for metric and 1 for US measures. A failed call counts as US, which
        // makes tenths of inches the default.
        const bool metric = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 20) > 0 && measure[0] != L'1';
        g_state.horizontal = metric ? kUnitCentimetres : kUnitInchTenths;
        g_state.vertical = g_state.horizontal;
    }
    if (g_state.unitsPerInch == 0.0)
        g_state.unitsPerInch = 1440.0;
    // The pixel factor is the screen's dots per inch: at 96 dots and 72000 units per inch, one
    // pixel is 750 units. Without a screen context the table keeps its 2.0.
    if (HDC screen = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
        g_units[kUnitPixels].m_dFactor = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::DeleteDC(screen);
    }
}

// Id 0 gives an empty text, so a unit without an abbreviation prints as a bare number.
CString LoadText(UINT id)
{
    CString text;
    if (id != 0)
        text.LoadString(id);
    return text;
}

// Ids -2 and -3 become the current units. Other ids pass through unchecked, and GetUnitRecord
// tests the range afterwards.
int Resolve(int unit)
{
    if (unit == kUnitHorizontal)
        return GetHorizontalUnit();
    if (unit == kUnitVertical)
        return GetVerticalUnit();
    return unit;
}

std::wstring DecimalSeparator()
{
    WCHAR buffer[5] = {};
    GetDecimalSeparator(buffer);
    return buffer;
}

// An empty prefix never matches. It would otherwise match everywhere, and ParseMeasurement would
// put a decimal point into every number.
bool StartsWith(const wchar_t* text, const std::wstring& prefix)
{
    return !prefix.empty() && std::wcsncmp(text, prefix.c_str(), prefix.size()) == 0;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The digits of a value as the C library's fixed-point conversion gives
// them: digits without a sign, the decimal position and the sign.
void FixedDigits(double value, int precision, std::string& digits, int& decimalPosition, bool& negative)
{
    // Negative zero loses its sign here.
    negative = std::signbit(value) && value != 0.0;
    // Room for every finite double: up to 309 whole digits, the point and the 20 decimals to which
    // FormatNumber limits the precision.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, std::fabs(value));
    std::string text(buffer);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Below one, the zeros after the point leave the digits and become a negative position: 0.05
    // at three decimals gives digits 50 and position -1. From one upwards the position counts the
    // whole digits: 12.5 at two decimals gives 1250 and 2.
    if (whole == "0") {
        const size_t zeros = fraction.find_first_not_of('0');
        if (zeros == std::string::npos) {
            digits = fraction;
            decimalPosition = 0;
        } else {
            digits = fraction.substr(zeros);
            decimalPosition = -static_cast<int>(zeros);
        }
    } else {
        digits = whole + fraction;
        decimalPosition = static_cast<int>(whole.size());
    }
}

// Only ever lengthens: a text already as wide as asked is not cut.
void Pad(std::wstring& text, int width, wchar_t fill, bool rightAlign)
{
    if (width <= 0 || static_cast<int>(text.size()) >= width)
        return;
    const std::wstring padding(static_cast<size_t>(width) - text.size(), fill);
    text = rightAlign ? padding + text : text + padding;
}

// Rebuilds the number from bare digits so that the locale's separator takes the place of the
// point. 1234.5 at three decimals arrives as 1234500 with position 4 and leaves as 1234, the
// separator and 50.
std::wstring FormatNumber(double value, int precision, int width, wchar_t fill, bool rightAlign)
{
    precision = std::clamp(precision, 0, kPrecisionLimit);
    width = std::min(width, kWidthLimit);
    std::string digits;
    int position = 0;
    bool negative = false;
    FixedDigits(value, precision, digits, position, negative);
    std::wstring text;
    if (negative)
        text += L'-';
    std::string rest;
    if (position > 0) {
        text.append(digits.begin(), digits.begin() + std::min<size_t>(position, digits.size()));
        rest = digits.size() > static_cast<size_t>(position) ? digits.substr(position) : std::string();
        if (!rest.empty())
            text += DecimalSeparator();
    } else {
        text += L'0';
        rest = digits;
        // Puts back the zeros FixedDigits took off: digits 50 at position -1 become 0.050.
        if (!rest.empty())
            text += DecimalSeparator() + std::wstring(static_cast<size_t>(-position), L'0');
    }
    // Trailing zeros go, but two decimals stay (2.50, 2.0).
    size_t keep = rest.size();
    while (keep > 2 && rest[keep - 1] == '0')
        --keep;
    text.append(rest.begin(), rest.begin() + keep);
    Pad(text, width, fill, rightAlign);
    return text;
}

// At 72000 units per inch and scale 1, 36000 shown in inches is 36000 * 1 / 72000 = 0.5, which
// prints as 0.50 before the abbreviation.
std::wstring FormatValue(double value, int unit, int precision, int width, wchar_t fill, bool rightAlign, bool exact)
{
    const CUnitRecord& record = GetUnitRecord(unit);
    value *= record.m_dFactor;
    if (record.m_bLength)
        value = value * GetUnitsScale() / GetUnitsPerInch();
    // Five decimals asked for in points come down to 2, while a percentage keeps all five because
    // it is no length.
    if (!exact) {
        if (precision < 0)
            precision = record.m_nDecimals;
        else if (record.m_bLength && precision > record.m_nDecimals)
            precision = record.m_nDecimals;
    } else if (precision < 0) {
        precision = record.m_nDecimals;
    }
    // Width 0 holds the padding back until the abbreviation is attached, so that the width covers
    // both.
    std::wstring text = FormatNumber(value, precision, 0, fill, rightAlign);
    text += static_cast<LPCWSTR>(LoadText(record.m_nAbbreviationId));
    Pad(text, std::min(width, kWidthLimit), fill, rightAlign);
    return text;
}

// Answers the address of the terminator, where a caller can go on writing. The terminator takes
// one of the places, so a size of 4 keeps three characters. A null buffer or a size below 1 writes
// nothing.
LPWSTR CopyBounded(LPWSTR buffer, int size, const std::wstring& text)
{
    if (!buffer || size <= 0)
        return buffer;
    const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
    return buffer + count;
}

// Walks the format once and takes arguments as the directives name them. Each must have exactly
// the type read here, or the ones after it are misread too. The parts of a directive have a fixed
// order: in %08.2H the 0 is the fill, 8 the width and 2 the precision.
std::wstring FormatUnitsV(LPCWSTR format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    for (const wchar_t* p = format; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        ++p;
        wchar_t fill = L' ';
        if (*p == L' ' || *p == L'0')
            fill = *p++;
        bool rightAlign = false;
        // Unlike in printf, the minus sign asks for right alignment; without it the padding goes
        // after the text.
        if (*p == L'-') {
            rightAlign = true;
            ++p;
        }
        int width = 0;
        // Widths and precisions are bounded: the program's texts fit in
        // 256 characters.
        while (std::iswdigit(*p))
            width = std::min(width * 10 + (*p++ - L'0'), kWidthLimit);
        // Stays -1 when no precision is given, which FormatValue reads as the unit's own decimals.
        // A point without digits means 0.
        int precision = -1;
        if (*p == L'.') {
            ++p;
            precision = 0;
            while (std::iswdigit(*p))
                precision = std::min(precision * 10 + (*p++ - L'0'), kPrecisionLimit);
        }
        const wchar_t conversion = *p;
        // A directive cut off by the end of the format prints nothing and takes no argument.
        if (!conversion)
            break;
        ++p;
        switch (conversion) {
        case L'%': out += L'%'; break;
        case L'H': out += FormatValue(va_arg(args, double), kUnitHorizontal, precision, width, fill, rightAlign, false); break;
        case L'V': out += FormatValue(va_arg(args, double), kUnitVertical, precision, width, fill, rightAlign, false); break;
        case L'h': out += FormatValue(va_arg(args, int32_t), kUnitHorizontal, precision, width, fill, rightAlign, false); break;
        case L'v': out += FormatValue(va_arg(args, int32_t), kUnitVertical, precision, width, fill, rightAlign, false); break;
        case L'U': {
            // Read in its own statement: function arguments are evaluated in no fixed order, and
            // the unit must leave the list before the value.
            const int unit = va_arg(args, int);
            out += FormatValue(va_arg(args, double), unit, precision, width, fill, rightAlign, false);
            break;
        }
        case L'u': {
            const int unit = va_arg(args, int);
            // The record decides which type is taken from the list, so the caller passes a 32-bit
            // integer for points but a double for radians. An invalid unit takes an integer.
            const double value = GetUnitRecord(unit).m_bInteger ? va_arg(args, int32_t) : va_arg(args, double);
            out += FormatValue(value, unit, precision, width, fill, rightAlign, false);
            break;
        }
        case L'p': {
            const POINT* point = va_arg(args, const POINT*);
            if (point) {
                out += FormatValue(point->x, kUnitHorizontal, precision, width, fill, rightAlign, false) + L", ";
                out += FormatValue(point->y, kUnitVertical, precision, width, fill, rightAlign, false);
            }
            break;
        }
        case L'r': {
            const RECT* rect = va_arg(args, const RECT*);
            if (rect) {
                out += L"(" + FormatValue(rect->left, kUnitHorizontal, precision, width, fill, rightAlign, false) + L", ";
                out += FormatValue(rect->top, kUnitVertical, precision, width, fill, rightAlign, false) + L"), ";
                // Subtracted as doubles, since the difference of two 32-bit coordinates can
                // overflow.
                out += FormatValue(double(rect->right) - rect->left, kUnitHorizontal, precision, width, fill, rightAlign, false);
                out += L" x " + FormatValue(double(rect->bottom) - rect->top, kUnitVertical, precision, width, fill, rightAlign, false);
            }
            break;
        }
        case L'd': {
            std::wstring number = std::to_wstring(va_arg(args, int32_t));
            Pad(number, width, fill, rightAlign);
            out += number;
            break;
        }
        // Without a precision, -1 is clamped to 0 and the number prints whole.
        case L'f': out += FormatNumber(va_arg(args, double), precision, width, fill, rightAlign); break;
        case L's': {
            const wchar_t* text = va_arg(args, const wchar_t*);
            std::wstring value = text ? text : L"";
            Pad(value, width, fill, rightAlign);
            out += value;
            break;
        }
        // An unknown letter is dropped along with its width and precision, and takes no argument.
        default: break;
        }
    }
    return out;
}

} // namespace

// May be called before anything else, as Initialise replaces only a zero. Once the module is in
// use the value must not be zero, because length formatting divides by it.
void SetUnitsPerInch(double unitsPerInch)
{
    g_state.unitsPerInch = unitsPerInch;
}

double GetUnitsPerInch()
{
    Initialise();
    return g_state.unitsPerInch;
}

void SetHorizontalUnit(int unit)
{
    g_state.horizontal = unit;
}

void SetVerticalUnit(int unit)
{
    g_state.vertical = unit;
}

int GetHorizontalUnit()
{
    Initialise();
    return g_state.horizontal;
}

int GetVerticalUnit()
{
    Initialise();
    return g_state.vertical;
}

// The answer lets a caller change the scale for a while and then put it back. With a scale of zero
// ParseMeasurement refuses lengths, as it divides by it.
double SetUnitsScale(double scale)
{
    const double previous = g_state.scale;
    g_state.scale = scale;
    return previous;
}

double GetUnitsScale()
{
    return g_state.scale;
}

void ResetUnitsModule()
{
    g_state = UnitsState {};
    // The pixel factor lives in the table and not in g_state, so it needs its own reset. The next
    // use asks the screen again.
    g_units[kUnitPixels].m_dFactor = 2.0;
}

// The invalid record's factor of 0 makes any value format as 0, and its unit of -1 is what
// ParseMeasurement tests for.
const CUnitRecord& GetUnitRecord(int unit)
{
    Initialise();
    unit = Resolve(unit);
    if (unit < 0 || unit > kLastUnit)
        return g_units[kInvalidRecord];
    return g_units[unit];
}

double GetUnitFactor(int unit)
{
    return GetUnitRecord(unit).m_dFactor;
}

bool IsLengthUnit(int unit)
{
    return GetUnitRecord(unit).m_bLength != FALSE;
}

CString GetUnitAbbreviation(int unit)
{
    return LoadText(GetUnitRecord(unit).m_nAbbreviationId);
}

CString GetUnitName(int unit)
{
    return LoadText(GetUnitRecord(unit).m_nNameId);
}

// The degree limit is in internal units: 35999 * 0.01 is 359.99 degrees. Switching on the record's
// unit rather than the argument lets -2 and -3 work. Lengths, kUnitRelative and the invalid record
// share the last case.
void GetUnitRange(int unit, double& minimum, double& maximum)
{
    minimum = 0.0;
    switch (GetUnitRecord(unit).m_nUnit) {
    case kUnitDegrees: maximum = 35999.0; break;
    case kUnitRadians: maximum = 2.0 * M_PI; break;
    case kUnitPercent: maximum = 100.0; break;
    case kUnitFraction: maximum = 1.0; break;
    case 12:
    case 13: maximum = 32000.0; break;
    case kUnitGradians: maximum = 400.0; break;
    default: maximum = 64000.0; break;
    }
}

int GetScaleUnit(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kScaleUnits)))
        return -1;
    return kScaleUnits[index];
}

int FindScaleUnit(int unit)
{
    for (int i = 0; i < static_cast<int>(std::size(kScaleUnits)); ++i)
        if (kScaleUnits[i] == unit)
            return i;
    return -1;
}

int GetScaleUnitCount()
{
    return kScaleUnitCount;
}

int GetDecimalSeparator(LPWSTR buffer)
{
    if (!buffer)
        return 0;
    buffer[0] = L'\0';
    // The size of 5 is what callers promise for the buffer. A failed query falls back to a point.
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 5) <= 0) {
        buffer[0] = L'.';
        buffer[1] = L'\0';
    }
    return static_cast<int>(std::wcslen(buffer));
}

// The first match in table order wins. A percent sign therefore gives unit 10, never 11 or 22, and
// the inch abbreviation gives 1, never 14. ParseMeasurement allows for this when it accepts unit
// 10 for the other two percentages.
const CUnitRecord& FindUnitByName(LPCWSTR text)
{
    if (!text)
        return g_units[kInvalidRecord];
    const wchar_t* end = text;
    while (*end && !IsBlank(*end))
        ++end;
    const CString token(text, static_cast<int>(end - text));
    for (const CUnitRecord& record : g_units) {
        const CString abbreviation = LoadText(record.m_nAbbreviationId);
        if (!abbreviation.IsEmpty() && abbreviation.CompareNoCase(token) == 0)
            return record;
        const CString name = LoadText(record.m_nNameId);
        if (!name.IsEmpty() && name.CompareNoCase(text) == 0)
            return record;
    }
    return g_units[kInvalidRecord];
}

bool ParseMeasurement(double& value, LPCWSTR text, int unit)
{
    if (!text)
        return false;
    const std::wstring separator = DecimalSeparator();
    const wchar_t* p = text;
    while (IsBlank(*p))
        ++p;
    wchar_t sign = 0;
    if (*p == L'-' || *p == L'+')
        sign = *p++;
    // A number starts with a digit or the separator. After a minus sign this is not required, so a
    // lone minus reads as zero.
    if (!std::iswdigit(*p) && !StartsWith(p, separator) && sign != L'-')
        return false;

    // The locale's separator is stored as a point because from_chars reads no other, whatever the
    // locale.
    std::string number;
    while (*p >= L'0' && *p <= L'9')
        number += static_cast<char>(*p++);
    if (StartsWith(p, separator)) {
        p += separator.size();
        number += '.';
        while (*p >= L'0' && *p <= L'9')
            number += static_cast<char>(*p++);
    }
    double magnitude = 0.0;
    if (!number.empty() && number != ".") {
        if (number.front() == '.')
            number.insert(number.begin(), '0');
        std::from_chars(number.data(), number.data() + number.size(), magnitude);
    }

    while (IsBlank(*p))
        ++p;
    const CUnitRecord& wanted = GetUnitRecord(unit);
    const CUnitRecord* typed = &wanted;
    if (*p) {
        const wchar_t* start = p;
        // A word beyond the limit is cut, and its tail is then refused as leftover text even if
        // the cut part names a unit.
        while (*p && !IsBlank(*p) && p - start < kTokenLimit)
            ++p;
        const CString token(start, static_cast<int>(p - start));
        typed = &FindUnitByName(token);
        if (typed->m_nUnit < 0)
            return false;
        while (IsBlank(*p))
            ++p;
        if (*p)
            return false;
    }

    double result;
    if (wanted.m_bLength) {
        if (!typed->m_bLength || typed->m_dFactor == 0.0 || GetUnitsScale() == 0.0)
            return false;
        // The inverse of FormatValue, using the factor of the typed unit and not the wanted one:
        // 36 points typed into a centimetre field, at 72000 per inch and scale 1, give 36 * 72000
        // / 72 = 36000.
        result = magnitude * GetUnitsPerInch() / (GetUnitsScale() * typed->m_dFactor);
    } else {
        const int resolved = Resolve(unit);
        const bool same = typed->m_nUnit == resolved || (resolved == kUnitRadians && typed->m_nUnit == kUnitDegrees) ||
                          (resolved == kUnitFraction && typed->m_nUnit == kUnitPercent) ||
                          (resolved == kUnitRelative && typed->m_nUnit == kUnitPercent);
        if (!same || wanted.m_dFactor == 0.0)
            return false;
        // 50% typed for kUnitFraction gives 50 / 100 = 0.5.
        result = magnitude / wanted.m_dFactor;
    }
    value = sign == L'-' ? -result : result;
    return true;
}

void FormatMeasurement(CString& text, double value, int unit, int precision, int width)
{
    text = FormatValue(value, unit, precision, width, L' ', true, false).c_str();
}

void FormatMeasurementExact(CString& text, double value, int unit, int precision, int width)
{
    text = FormatValue(value, unit, precision, width, L' ', true, true).c_str();
}

LPWSTR FormatMeasurementToBuffer(LPWSTR buffer, int size, double value, int unit, int precision, int width)
{
    return CopyBounded(buffer, size, FormatValue(value, unit, precision, width, L' ', true, false));
}

void FormatUnits(CString& text, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    text = FormatUnitsV(format, args).c_str();
    va_end(args);
}

LPWSTR FormatUnitsToBuffer(LPWSTR buffer, int size, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatUnitsV(format, args);
    va_end(args);
    return CopyBounded(buffer, size, text);
}

int TwipsToDocUnits(int twips)
{
    // Multiplied in 64 bits, because 32 bits overflow from 29827 twips on. 1440 twips give 72000.
    // Results are multiples of 50, so -1 cannot be mistaken for one; inputs beyond 42949672 either
    // way do not fit.
    const int64_t product = static_cast<int64_t>(twips) * 72000 / 1440;
    if (product < std::numeric_limits<int32_t>::min() || product > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int>(product);
}
