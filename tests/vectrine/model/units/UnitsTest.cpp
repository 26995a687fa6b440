/*
 * Tests the parsing, formatting and lookup of measurements in a module that keeps its units,
 * resolution and scale as shared state. The fixture chooses the locale through the environment and
 * resets the module around each test, so no setting leaks into the next one. Tests that need the
 * program's resolution call ProgramUnits first; the others look at the state before any setting.
 * Lengths are held in document units of 72000 to the inch and angles in hundredths of a degree,
 * and the expected values follow from that.
 */
#include "model/units/Measure.h"
#include "model/units/UnitIndex.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Each test starts from a new process's units module, under a locale of
// its choosing (the user locale comes from the environment).
class UnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional records that the variable was not set, so TearDown removes it instead of
        // setting it to empty text.
        if (const char* value = std::getenv("LC_ALL"))
            m_savedLocale = value;
        UseLocale("en_US.UTF-8");
        // The reset comes after the locale is set, so that the module's first use finds the chosen
        // locale and not the one of the machine.
        ResetUnitsModule();
    }

    void TearDown() override
    {
        if (m_savedLocale)
            setenv("LC_ALL", m_savedLocale->c_str(), 1);
        else
            unsetenv("LC_ALL");
        ResetUnitsModule();
    }

    static void UseLocale(const char* name) { setenv("LC_ALL", name, 1); }

    // The program's resolution, with inches shown.
    static void ProgramUnits()
    {
        // At this resolution a point is 1000 units, an inch 72000 and a foot 864000.
        SetUnitsPerInch(72000);
        SetHorizontalUnit(kUnitInches);
        SetVerticalUnit(kUnitInches);
    }

    static std::optional<double> Parse(const wchar_t* text, int unit)
    {
        // The start value equals no expected result, so a failed parse that still wrote something
        // is noticed.
        double value = 12345.0;
        if (!ParseMeasurement(value, text, unit)) {
            EXPECT_EQ(value, 12345.0) << "a failed parse leaves the value alone";
            return std::nullopt;
        }
        return value;
    }

    // A precision of -1 asks for the unit's own number of decimals, and a width of 0 for no
    // padding.
    static std::wstring Format(double value, int unit, int precision = -1, int width = 0)
    {
        CString text;
        FormatMeasurement(text, value, unit, precision, width);
        return text.GetString();
    }

private:
    std::optional<std::string> m_savedLocale;
};

TEST_F(UnitsTest, ParsesLengthsInAnyLengthUnit)
{
    ProgramUnits();
    struct Case {
        const wchar_t* text;
        int unit;
        double expected;
    };
    // A unit in the text wins over the one asked for: 72pt gives one inch, 72000, although
    // centimetres were requested. The letter p alone counts as points, so 3p is 3000.
    const Case cases[] = {
        { L"2in", kUnitInches, 144000 },
        { L"2 inches", kUnitInches, 144000 },
        { L"2 IN", kUnitInches, 144000 },
        { L"2\"", kUnitInches, 144000 },
        { L"2", kUnitInches, 144000 },  // no unit: the unit asked for
        { L"72pt", kUnitCentimetres, 72000 },
        { L"+.5 in", kUnitMillimetres, 36000 },
        { L"25.4 mm", kUnitInches, 72000 },
        { L"1 ft", kUnitInches, 864000 },
        { L"3p", kUnitInches, 3000 },
    };
    for (const Case& c : cases) {
        const std::optional<double> value = Parse(c.text, c.unit);
        // A failed parse must end the test here, because the next line reads the optional.
        ASSERT_TRUE(value) << c.text;
        EXPECT_NEAR(*value, c.expected, 0.01) << c.text;
    }
}

TEST_F(UnitsTest, RefusesWhatIsNoCompleteMeasurement)
{
    ProgramUnits();
    const std::pair<const wchar_t*, int> cases[] = {
        { L"2 in x", kUnitInches },     // text after the unit
        { L"in", kUnitInches },         // no number
        { L"2 furlongs", kUnitInches }, // no such unit
        { L"2 cm", kUnitDegrees },      // a length for an angle
        { L"45\u00B0", kUnitInches },   // an angle for a length
        { L"50%", kUnitDegrees },
        { L"", kUnitInches },
    };
    // The helper also checks that the refused text left the output value unchanged.
    for (const auto& [text, unit] : cases)
        EXPECT_FALSE(Parse(text, unit)) << text;
}

TEST_F(UnitsTest, TakesTheLocaleSeparatorAndSign)
{
    UseLocale("de_DE.UTF-8");
    ProgramUnits();
    const std::optional<double> value = Parse(L"  -1,5 cm", kUnitInches);
    ASSERT_TRUE(value);
    // Leading spaces and the sign are accepted, and the comma is the decimal separator. The fixed
    // figure below guards against a mistake in this formula.
    EXPECT_NEAR(*value, -1.5 / 2.54 * 72000, 0.01);
    EXPECT_NEAR(*value, -42519.685, 0.001);
    // Under that locale a point ends the number, and what follows is no unit.
    EXPECT_FALSE(Parse(L"1.5 cm", kUnitInches));
}

TEST_F(UnitsTest, ParsesAnglesAndPercentagesIntoTheirInternalForms)
{
    ProgramUnits();
    struct Case {
        const wchar_t* text;
        int unit;
        double expected;
    };
    // The result depends on the unit asked for: 50% is 0.5 as a fraction but 50 as a percentage,
    // and a bare 50 for a fraction is also divided by 100. A hundred grads are 90 degrees, stored
    // as 9000.
    const Case cases[] = {
        { L"45", kUnitDegrees, 4500 },   // hundredths of a degree
        { L"45\u00B0", kUnitDegrees, 4500 },
        { L"50%", kUnitFraction, 0.5 },  // percent typed for a fraction
        { L"50%", kUnitPercent, 50 },
        { L"50", kUnitFraction, 0.5 },
        { L"100 grads", kUnitGradians, 9000 },
        { L"1.00%", kUnitRelative, 1 },  // as a relative value shows itself
        { L"50", kUnitRelative, 50 },
    };
    for (const Case& c : cases) {
        const std::optional<double> value = Parse(c.text, c.unit);
        ASSERT_TRUE(value) << c.text;
        EXPECT_NEAR(*value, c.expected, 0.001) << c.text;
    }
}

TEST_F(UnitsTest, FormatsWithTheUnitsDecimalsAndTrimsZeros)
{
    ProgramUnits();
    struct Case {
        double value;
        int unit;
        int precision;
        int width;
        const wchar_t* expected;
    };
    // Trimming stops at two decimals: 180000 is 2.500 at three decimals and shows as 2.50. A lower
    // precision is kept as asked, so 144000 at one decimal is 2.0. The width counts the unit too:
    // three spaces and the six characters of 0.50in make 9.
    const Case cases[] = {
        { 36000, kUnitInches, -1, 0, L"0.50in" },       // three decimals, trimmed to two
        { 180000, kUnitInches, 3, 0, L"2.50in" },
        { 144000, kUnitInches, 1, 0, L"2.0in" },
        { 144000, kUnitInches, 0, 0, L"2in" },          // no separator without decimals
        { 144000, kUnitInches, 9, 0, L"2.00in" },       // a length shows no more than its decimals
        { 72000, kUnitCentimetres, -1, 0, L"2.54cm" },
        { -36000, kUnitInches, -1, 0, L"-0.50in" },
        { 720, kUnitInches, -1, 0, L"0.010in" },  // two digits stay after the zeros
        { 4500, kUnitDegrees, -1, 0, L"45.00\u00B0" },
        { 36000, kUnitInches, -1, 9, L"   0.50in" },    // right-aligned in the width
        { 12, 12, -1, 0, L"12" },                        // a unit without an abbreviation
        { 50, kUnitRelative, -1, 0, L"50.00%" },         // defined without any reference size
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.unit, c.precision, c.width), c.expected) << c.value << " in " << c.unit;

    CString exact;
    FormatMeasurementExact(exact, 144000, kUnitInches, 5, 0);
    EXPECT_EQ(exact, L"2.00in") << "five decimals, trailing zeros trimmed";
    // The 72 extra units are a thousandth of an inch, so 2.00100 loses two zeros and keeps its
    // third decimal.
    FormatMeasurementExact(exact, 144072, kUnitInches, 5, 0);
    EXPECT_EQ(exact, L"2.001in");
}

TEST_F(UnitsTest, FormatsWithTheLocaleSeparatorAndTheDrawingScale)
{
    UseLocale("fr_FR.UTF-8");
    ProgramUnits();
    EXPECT_EQ(Format(36000, kUnitInches), L"0,50in");
    SetUnitsScale(100.0);
    // The scale multiplies what is shown, not what is stored: one inch at scale 100 reads as 100
    // inches.
    EXPECT_EQ(Format(72000, kUnitInches), L"100,00in");
    // The setter returns the scale it replaces, so a caller can put the old one back later.
    EXPECT_EQ(SetUnitsScale(1.0), 100.0);
}

TEST_F(UnitsTest, FormatsUnitDirectives)
{
    ProgramUnits();
    const POINT point { 72000, 36000 };
    const RECT rect { 0, 0, 144000, 72000 };
    CString text;
    // Capital letters take a double and small ones an int, and U and u take the unit before the
    // value. The arguments are variadic, so a wrong type here would upset the ones that follow.
    FormatUnits(text, L"x=%H y=%v %% %U %u %d|%5d|%-5d|%f %s %q.", 72000.0, 36000, kUnitCentimetres, 72000.0,
                kUnitDegrees, 4500, 42, 7, 7, 1.5, L"text");
    // Alignment is the reverse of printf: a plain width of 5 pads on the right, and the minus sign
    // pads on the left. The f directive rounds 1.5 to 2, and the unknown q prints nothing.
    EXPECT_EQ(text, L"x=1.00in y=0.50in % 2.54cm 45.00\u00B0 42|7    |    7|2 text .");
    FormatUnits(text, L"%p / %r", &point, &rect);
    EXPECT_EQ(text, L"1.00in, 0.50in / (0.00in, 0.00in), 2.00in x 1.00in");
    FormatUnits(text, L"%0-8.1H", 72000.0);
    // The minus sign aligns right and the zero fills: 1.0in has five characters, so three zeros
    // bring it to 8.
    EXPECT_EQ(text, L"0001.0in");
}

TEST_F(UnitsTest, BufferFormsStayInsideTheirBuffers)
{
    ProgramUnits();
    wchar_t buffer[8];
    // The buffer is longer than the size passed, so the marks behind that size show any write
    // beyond it.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    wchar_t* end = FormatUnitsToBuffer(buffer, 6, L"%s and more", L"a long text");
    EXPECT_EQ(std::wstring(buffer), L"a lon");
    // The size of 6 includes the terminator, so five characters fit and the returned pointer
    // stands on the terminator.
    EXPECT_EQ(end, buffer + 5);
    EXPECT_EQ(buffer[6], L'#') << "nothing written past the size given";

    std::fill(std::begin(buffer), std::end(buffer), L'#');
    end = FormatMeasurementToBuffer(buffer, 4, 36000, kUnitInches, -1, 0);
    EXPECT_EQ(std::wstring(buffer), L"0.5");
    EXPECT_EQ(buffer[4], L'#');

    // A directive's width is bounded too, whatever the format asks.
    CString text;
    FormatUnits(text, L"%99999999999d", 1);
    EXPECT_LE(text.GetLength(), 256);
}

TEST_F(UnitsTest, FirstUseChoosesUnitsByTheMeasurementSystem)
{
    UseLocale("de_DE.UTF-8");
    ResetUnitsModule();
    // This getter is the first use after the reset, so it makes the module choose its units from
    // the locale.
    EXPECT_EQ(GetHorizontalUnit(), kUnitCentimetres);
    EXPECT_EQ(GetVerticalUnit(), kUnitCentimetres);
    EXPECT_EQ(GetUnitsPerInch(), 1440.0) << "until the application sets its own";

    UseLocale("en_US.UTF-8");
    ResetUnitsModule();
    EXPECT_EQ(GetHorizontalUnit(), kUnitInchTenths);

    // Another reset is needed because the getter above has already made the choice; the setter
    // must come before any first use.
    ResetUnitsModule();
    SetHorizontalUnit(kUnitPoints);
    EXPECT_EQ(GetHorizontalUnit(), kUnitPoints) << "a unit chosen before first use stays";
}

TEST_F(UnitsTest, RecordsRangesAndScaleUnits)
{
    ProgramUnits();
    EXPECT_EQ(GetUnitRecord(-2).m_nUnit, kUnitInches) << "the current horizontal unit";
    EXPECT_EQ(GetUnitRecord(23).m_nUnit, -1);
    EXPECT_EQ(GetUnitRecord(-7).m_nUnit, -1);
    EXPECT_EQ(GetUnitAbbreviation(kUnitCentimetres), L"cm");
    EXPECT_EQ(GetUnitName(kUnitInchTenths), L"inches-10ths");
    EXPECT_EQ(GetUnitAbbreviation(20), L"");
    EXPECT_EQ(FindUnitByName(L"%").m_nUnit, kUnitPercent) << "the first match wins";
    EXPECT_EQ(FindUnitByName(L"in").m_nUnit, kUnitInches);
    EXPECT_EQ(FindUnitByName(L"Points").m_nUnit, kUnitPoints);
    EXPECT_EQ(FindUnitByName(L"parsecs").m_nUnit, -1);

    // The minimum starts at -1 so that a call that writes nothing fails the check for 0.
    double minimum = -1, maximum = -1;
    // Limits are in the form each unit is stored in: degrees end at 35999 hundredths, one short of
    // a full circle.
    const std::pair<int, double> ranges[] = { { kUnitDegrees, 35999 }, { kUnitRadians, 2 * M_PI }, { kUnitPercent, 100 },
                                              { kUnitFraction, 1 },    { 12, 32000 },             { kUnitGradians, 400 },
                                              { kUnitInches, 64000 } };
    for (const auto& [unit, expected] : ranges) {
        GetUnitRange(unit, minimum, maximum);
        EXPECT_EQ(minimum, 0.0);
        EXPECT_DOUBLE_EQ(maximum, expected) << unit;
    }

    EXPECT_EQ(GetScaleUnitCount(), 13);
    EXPECT_EQ(GetScaleUnit(0), kUnitInches);
    EXPECT_EQ(GetScaleUnit(13), 19) << "miles lie in the list beyond the drawing scales' count";
    EXPECT_EQ(FindScaleUnit(kUnitCentimetres), 7);
    EXPECT_EQ(FindScaleUnit(kUnitDegrees), -1);

    wchar_t separator[5];
    // The return value is the separator's length without its terminator.
    EXPECT_EQ(GetDecimalSeparator(separator), 1);
    EXPECT_STREQ(separator, L".");
}

TEST_F(UnitsTest, TwipsBecomeDocumentUnitsWhateverTheResolution)
{
    // ProgramUnits is deliberately not called: the resolution is still 1440, yet 1440 twips give
    // 72000, a fixed factor of 50.
    EXPECT_EQ(GetUnitsPerInch(), 1440.0);
    EXPECT_EQ(TwipsToDocUnits(1440), 72000);
    EXPECT_EQ(TwipsToDocUnits(-3), -150);
    // The last input that fits: 42949672 times 50 is 2147483600, and one more twip gives
    // 2147483650, above the 32-bit limit of 2147483647. The error value -1 is no multiple of 50,
    // so it cannot be mistaken for a result.
    EXPECT_EQ(TwipsToDocUnits(42949672), 2147483600);
    EXPECT_EQ(TwipsToDocUnits(42949673), -1) << "fifty-fold beyond 32 bits";
    EXPECT_EQ(TwipsToDocUnits(-42949673), -1);
}

TEST_F(UnitsTest, UnitIndexesTranslateBothWays)
{
    const std::pair<int, int> pairs[] = { { 0, 0 },   { 4, 11 },  { 5, 13 },  { 7, 4 },   { 14, 10 },
                                          { 17, 18 }, { 19, 17 }, { 20, 5 },  { -10, 8 } };
    for (const auto& [code, index] : pairs) {
        EXPECT_EQ(UnitCodeToUnitIndex(code), index) << code;
        EXPECT_EQ(UnitIndexToUnitCode(index), code) << index;
    }
    // These do not translate back: code 8 becomes index 12, but index 12 becomes code 12, as does
    // the index 99.
    EXPECT_EQ(UnitCodeToUnitIndex(8), 12);
    EXPECT_EQ(UnitIndexToUnitCode(12), 12);
    EXPECT_EQ(UnitIndexToUnitCode(99), 12);
}

} // namespace
