// Units, angles, interpolation, floating-point settings and the texts of
// resources and version placeholders.
#include <Common/Angle.h>
#include <Common/FPExcept.h>
#include <Common/Interpolater.h>
#include <Common/ResString.h>
#include <Common/Unit.h>
#include <Common/VersionString.h>

#include <Kernel/Ptr.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <cmath>

// Each value is built in its first unit and asked for in the second. Where the kinds do not meet
// or the id is unknown, the number comes back unchanged. The document-unit cases count on 72000
// units to the inch, a setting shared by the whole process.
TEST(Unit, ConvertsBetweenUnitsOfOneKind)
{
    struct Case {
        double value;
        int from, to;
        double expected;
    };
    const Case cases[] = {
        { 72000, QCUnit::DocUnits, QCUnit::Inches, 1.0 },
        { 1, QCUnit::Inches, QCUnit::Centimetres, 2.54 },
        { 72, QCUnit::Points, QCUnit::DocUnits, 72000 },
        { 1, QCUnit::Picas, QCUnit::Points, 12 },
        { 1, QCUnit::Metres, QCUnit::Millimetres, 1000 },
        { 1, QCUnit::Feet, QCUnit::Inches, 12 },
        { 96, QCUnit::Pixels, QCUnit::Inches, 1 },
        { 1, QCUnit::Ciceros, QCUnit::Didots, 12 },
        { 9000, QCUnit::DocUnits, QCUnit::Degrees, 90 },  // an angle in hundredths of a degree
        { 45, QCUnit::Degrees, QCUnit::DocUnits, 4500 },
        { 0.25, QCUnit::Decimal, QCUnit::Percent, 25 },
        { 7, QCUnit::Number, QCUnit::Decimal, 7 },
        { 3, QCUnit::Degrees, QCUnit::Inches, 3 },  // kinds that do not meet
        { 5, 99, QCUnit::Inches, 5 },  // not a unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.from << " to " << c.to);
        // The tolerance grows with large results, such as 7.2e-5 for 72000, and never drops below
        // 1e-9 for small ones.
        EXPECT_NEAR(QCUnit(c.value, c.from).GetValue(c.to), c.expected, 1e-9 * std::max(1.0, c.expected));
    }
}

TEST(Unit, ScaleFactorsAndTheUnitTable)
{
    // A drawing at 1:100 shows a document inch as a hundredth of an inch.
    const QCUnit inch(72000, QCUnit::DocUnits);
    // Converting into a scaled unit multiplies by the scale: 1 inch * 0.01 = 0.01.
    EXPECT_NEAR(inch.GetValue(QCUnit::UnitId(QCUnit::Inches, 0.01)), 0.01, 1e-12);
    // Converting out of a scaled unit divides by it: 2 / 0.5 = 4 metres.
    QCUnit scaled(2, QCUnit::UnitId(QCUnit::Metres, 0.5));
    scaled.ConvertTo(QCUnit::UnitId(QCUnit::Metres));
    EXPECT_NEAR(scaled.GetValue(), 4, 1e-12);

    // The table is static, so this changes the meaning of DocUnits for every QCUnit until it is
    // set up again.
    QCUnit::SetupTable(1440);
    EXPECT_NEAR(QCUnit(1440, QCUnit::DocUnits).GetValue(QCUnit::Inches), 1, 1e-12);
    QCUnit::SetupTable(0);  // refused
    EXPECT_EQ(QCUnit::GetUnitsPerInch(), 1440);
    // Puts back the value the other unit tests count on; left at 1440, their conversions would be
    // off by a factor of 50.
    QCUnit::SetupTable(72000);
    EXPECT_STREQ(QCUnit::GetShortName(QCUnit::Centimetres), L"cm");
    // An id outside the table gets the name of the plain number instead of an access out of
    // bounds.
    EXPECT_STREQ(QCUnit::GetLongName(-3), L"Number");
}

// The quarter turns are compared without tolerance, which a plain sine of a rounded pi cannot
// meet: std::sin(M_PI) is about 1.2e-16, not 0. Angles outside one turn count as well: 45000 -
// 36000 = 9000 gives 1, and -9000 + 36000 = 27000 gives -1.
TEST(Angle, QuarterTurnsAreExact)
{
    const struct {
        int hundredths;
        double sine;
    } cases[] = { { 0, 0 }, { 9000, 1 }, { 18000, 0 }, { 27000, -1 }, { -9000, -1 }, { 45000, 1 }, { 36000, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(QCAngle::Sin(c.hundredths), c.sine) << c.hundredths;
        EXPECT_EQ(QCAngle::Sin(static_cast<double>(c.hundredths)), c.sine) << c.hundredths;
    }
    EXPECT_EQ(QCAngle::Cos(18000), -1);
    EXPECT_NEAR(QCAngle::Sin(3000), 0.5, 1e-15);
    EXPECT_NEAR(QCAngle::Cos(6000), 0.5, 1e-15);
    EXPECT_NEAR(QCAngle::Sin(1234.5), std::sin(12.345 * M_PI / 180), 1e-15);
    // The result lies in 0 to 35999, so -1 becomes 35999 and two full turns become 0.
    EXPECT_EQ(QCAngle::Normalise(-1), 35999);
    EXPECT_EQ(QCAngle::Normalise(72000), 0);
    EXPECT_EQ(QCAngle::FromRadians(M_PI), 18000);
}

TEST(Interpolater, FractionsAndRoundedValues)
{
    Kernel::CPtr<QCInterpolater> between(new QCInterpolater(1, 4));
    EXPECT_EQ(between->GetFraction(), 0.25);
    EXPECT_EQ(between->Between(0, 10), 3) << "2.5 rounds away from zero";
    EXPECT_EQ(between->Between(0, -10), -3);
    // Each coordinate is interpolated by itself: x = 0 + 0.25 * 100 = 25, y = 100 - 0.25 * 100 =
    // 75.
    EXPECT_EQ(between->Between(CPoint(0, 100), CPoint(100, 0)), CPoint(25, 75));
    // Colours go channel by channel, rounded: 63.75 gives 64, 25 stays and 4 * 0.25 = 1.
    EXPECT_EQ(between->BetweenColour(RGB(0, 0, 0), RGB(255, 100, 4)), RGB(64, 25, 1));
    // Zero steps would mean a division by zero; the fraction is 0 instead.
    between->SetPos(3, 0);
    EXPECT_EQ(between->GetFraction(), 0.0);
    EXPECT_EQ(QCInterpolater().GetFraction(), 0.5);
}

TEST(FPExcept, InfinitiesAndTrappedExceptions)
{
    EXPECT_TRUE(QCFPExcept::IsPlusInfinity(QCFPExcept::GetInfinityDouble(false)));
    EXPECT_TRUE(QCFPExcept::IsMinusInfinity(QCFPExcept::GetInfinityDouble(true)));
    EXPECT_FALSE(QCFPExcept::IsPlusInfinity(QCFPExcept::GetInfinityDouble(true)));
    // 1e308 is close to the largest double but still finite, and the NaN below is neither
    // infinity.
    EXPECT_FALSE(QCFPExcept::IsMinusInfinity(1e308));
    EXPECT_FALSE(QCFPExcept::IsPlusInfinity(std::nan("")));

    // Each call returns the mask that was in force before it, which is how the caller's setting is
    // kept for the end of the test.
    const int before = QCFPExcept::SetFPExceptions(QCFPExcept::DivideByZero | QCFPExcept::Invalid, true);
    EXPECT_EQ(QCFPExcept::GetFPExceptions(), QCFPExcept::DivideByZero | QCFPExcept::Invalid);
    EXPECT_EQ(QCFPExcept::SetFPExceptions(0, true), QCFPExcept::DivideByZero | QCFPExcept::Invalid);
    EXPECT_EQ(QCFPExcept::GetFPExceptions(), 0);
    // The default mode: a division by zero gives an infinity, no signal.
    volatile double zero = 0.0;
    // The divisor is volatile so that the division is done at run time, under the mode just set.
    // With DivideByZero still trapped it would raise a signal.
    EXPECT_TRUE(QCFPExcept::IsPlusInfinity(1.0 / zero));
    QCFPExcept::SetFPExceptions(before, true);
}

TEST(Texts, ResourceStringsAndVersionPlaceholders)
{
    EXPECT_STREQ(QCResString(100), L"Hello");
    EXPECT_STREQ(QCResString(99).AsCString(), L"");
    EXPECT_STREQ(QCVersionString(101u), L"Vectrine Template (*.vnx)");

    // Placeholder names are matched without regard to case. An unknown one stays as it is and the
    // scan goes on behind it; a percent sign that opens no complete placeholder is plain text.
    const struct {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        { L"%=FileExtensionDocument%,%=FileExtensionAnimation%,pdf", L"vnd,vna,pdf" },
        { L"%=productname% %=FileVersion%", L"Vectrine 8,0,0,0" },
        { L"%=Unknown% stays, %=ProductName%", L"%=Unknown% stays, Vectrine" },
        { L"100% sure, 50%=half", L"100% sure, 50%=half" },
        { L"ends with %=", L"ends with %=" },
        { L"", L"" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(QCVersionString(c.text), c.expanded) << c.text;

    // A value set here is static and serves every QCVersionString made later, not just one object.
    QCVersionString::SetValue(L"Edition", L"Home");
    EXPECT_STREQ(QCVersionString(L"[%=Edition%]"), L"[Home]");
}
