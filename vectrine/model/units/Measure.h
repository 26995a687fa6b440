// The measurement module: the units the user sees and types (lengths,
// angles, percentages), the document's resolution, the current display
// units and the drawing scale's measurement factor, and the conversions
// between internal values and text. Every control, ruler and dialog that
// shows or accepts a measured value goes through it. User-interface thread
// only: the module state is unguarded.
#pragma once

#include <afx.h>

// One record of the units table (32 bytes in its stored form).
struct CUnitRecord
{
    UINT m_nAbbreviationId;  // string id, 0 for none
    UINT m_nNameId;          // string id, 0 for none
    int m_nUnit;             // -1 for the invalid record
    BOOL m_bLength;
    BOOL m_bInteger;  // values are passed as 32-bit integers, else as doubles
    int m_nDecimals;
    double m_dFactor;  // length units: units per inch; others: units per internal unit
};

// Unit ids the callers name.
enum : int {
    kUnitCentimetres = 0,
    kUnitInches = 1,
    kUnitMillimetres = 2,
    kUnitPoints = 3,
    kUnitPicas = 4,
    kUnitPixels = 7,
    kUnitDegrees = 8,
    kUnitRadians = 9,
    kUnitPercent = 10,
    kUnitFraction = 11,  // 50% is 0.5
    kUnitPlainInteger = 12,  // a whole number without a unit
    kUnitPlainNumber = 13,   // a number of three decimals without a unit
    kUnitInchTenths = 14,
    kUnitFeet = 15,
    kUnitMetres = 17,
    kUnitGradians = 21,
    kUnitRelative = 22,
    kUnitHorizontal = -2,  // the current horizontal unit
    kUnitVertical = -3,    // the current vertical unit
    kUnitNotChosen = -10,
};

void SetUnitsPerInch(double unitsPerInch);
double GetUnitsPerInch();
void SetHorizontalUnit(int unit);
void SetVerticalUnit(int unit);
int GetHorizontalUnit();
int GetVerticalUnit();
// Answers the previous scale.
double SetUnitsScale(double scale);
double GetUnitsScale();
// Back to the state of a new process (nothing chosen, not initialised).
void ResetUnitsModule();

// The record of a unit; -2 and -3 stand for the current units; anything
// outside 0..22 gives the invalid record.
const CUnitRecord& GetUnitRecord(int unit);
double GetUnitFactor(int unit);
bool IsLengthUnit(int unit);
CString GetUnitAbbreviation(int unit);
CString GetUnitName(int unit);
void GetUnitRange(int unit, double& minimum, double& maximum);

// The units offered by rulers and drawing scales, in their order.
int GetScaleUnit(int index);
int FindScaleUnit(int unit);
int GetScaleUnitCount();

// The user locale's decimal separator into a buffer of at least 5
// characters; answers its length.
int GetDecimalSeparator(LPWSTR buffer);

// The record whose abbreviation matches the text's first word, or whose
// full name matches the whole text, ignoring case; the invalid record when
// none does.
const CUnitRecord& FindUnitByName(LPCWSTR text);

// True with the value in the internal form of the unit; false (value left
// alone) when the text is not a complete measurement.
bool ParseMeasurement(double& value, LPCWSTR text, int unit);

// The value with the unit's abbreviation, right-aligned in width. A
// negative precision takes the unit's decimals; a length unit shows no more
// than its decimals (the exact form uses the precision as given).
void FormatMeasurement(CString& text, double value, int unit, int precision = -1, int width = 0);
void FormatMeasurementExact(CString& text, double value, int unit, int precision = -1, int width = 0);
// The same into a buffer of size characters, cut to fit and always
// terminated; answers the end of the text.
LPWSTR FormatMeasurementToBuffer(LPWSTR buffer, int size, double value, int unit, int precision = -1, int width = 0);

// printf-like formatting with unit directives: %H %V (double) and %h %v
// (32-bit) in the current units, %U (unit, double), %u (unit, then a 32-bit
// value or a double by the unit's integer flag), %p (point), %r
// (rectangle), %d, %f, %s, %%. A directive may carry a fill ("0" or blank),
// "-" to right-align, a width and a precision.
void FormatUnits(CString& text, LPCWSTR format, ...);
LPWSTR FormatUnitsToBuffer(LPWSTR buffer, int size, LPCWSTR format, ...);

// A length or coordinate in the older unit of 1/1440 inch in document
// units (72000 per inch, whatever the units per inch now); -1 when the
// result does not fit 32 bits.
int TwipsToDocUnits(int twips);
