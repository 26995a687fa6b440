// The plotter file as bytes: the complete file of a black page with the
// default pens, a header without used pens, pen selection, coordinates in
// plotter units (rounding, negative), the same bytes under a comma locale,
// and a file that is only ever complete under its chosen name.
#include "HPGLTestSupport.h"

#include <QuarnHPGL/HPGLFile.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace QuarnHPGL;
using namespace HPGLTest;

namespace {

class HPGLFileTest : public PluginTest
{
protected:
    std::filesystem::path Path() const { return m_plots / "page.plt"; }

    // A black page with the default pens: one stroke from (0.5, 0.25) inch
    // to (1, 0.25) and on to (1, 1).
    void WriteBlackPage()
    {
        CHPGLSettings settings;
        UseDefaultPens(settings);
        CHPGLFile file;
        // A failed ASSERT_TRUE returns from this helper alone; the calling test goes on to its
        // comparison.
        ASSERT_TRUE(file.Open(Win(Path()), nullptr));
        // At 1016 units an inch 0.25 inch is 254 and 0.5 inch is 508, whole numbers, so rounding
        // plays no part in the expected bytes.
        file.SetPlotterUnits(1016);
        file.WriteHeader(settings);
        file.SelectPen(1);
        file.PenUp(0.5, 0.25);
        file.PenDown(1, 0.25);
        file.PenDown(1, 1);
        file.Close();
    }

    static std::string BlackPage()
    {
        // The velocities of the eight pens come first, then the width unit, then their widths. A
        // width of 35 is written as 0.35, and that decimal point is what a comma locale could
        // spoil.
        std::string bytes = "IN;\r\n";
        for (int pen = 1; pen <= 8; ++pen)
            bytes += "VS32," + std::to_string(pen) + ";\r\n";
        bytes += "WU0;\r\n";
        for (int pen = 1; pen <= 8; ++pen)
            bytes += "PW0.35," + std::to_string(pen) + ";\r\n";
        bytes += "LT;\r\nSP1;\r\nPU508,254;\r\nPD1016,254;\r\nPD1016,1016;\r\nSP0;\r\n";
        return bytes;
    }
};

TEST_F(HPGLFileTest, ABlackPageWithTheDefaultPensIsWrittenByteForByte)
{
    WriteBlackPage();
    EXPECT_EQ(ReadText(Path()), BlackPage());
}

TEST_F(HPGLFileTest, NumbersKeepTheirPointUnderACommaLocale)
{
    // setlocale returns storage that a later call may overwrite, so the name is copied before the
    // locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale untouched, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE locale installed";
    WriteBlackPage();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(ReadText(Path()), BlackPage());
}

TEST_F(HPGLFileTest, AHeaderWithoutUsedPensIsOnlyTheWidthUnitAndLineType)
{
    CHPGLSettings settings;
    // None of a fresh library's pens counts as used, so the VS and PW lines drop out.
    settings.pens = CHPGLPenLibrary().pens;
    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(Path()), nullptr));
    file.WriteHeader(settings);
    file.Close();
    EXPECT_EQ(ReadText(Path()), "IN;\r\nWU0;\r\nLT;\r\nSP0;\r\n");
}

TEST_F(HPGLFileTest, SelectingTheCurrentPenWritesNothingAndAnotherLiftsThePen)
{
    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(Path()), nullptr));
    EXPECT_EQ(file.GetCurrentPen(), 0);
    file.SelectPen(0);  // no pen yet: nothing
    file.SelectPen(3);
    file.PenDown(0, 0);
    EXPECT_TRUE(file.IsPenDown());
    file.SelectPen(3);
    EXPECT_TRUE(file.IsPenDown());
    file.SelectPen(5);
    // The change of pen clears the down state without a PU of its own: in the bytes below SP5
    // follows PD0,0 directly.
    EXPECT_FALSE(file.IsPenDown());
    EXPECT_EQ(file.GetCurrentPen(), 5);
    file.Close();
    EXPECT_EQ(ReadText(Path()), "IN;\r\nSP3;\r\nPD0,0;\r\nSP5;\r\nSP0;\r\n");
}

TEST_F(HPGLFileTest, CoordinatesAreRoundedToTheNearestPlotterUnitTiesToEven)
{
    struct Case {
        double inches;
        int units;
        long long expected;
    };
    // Ties go to the even unit: 2.5 becomes 2 and 3.5 becomes 4. Values beyond 32 bits are clamped
    // symmetrically, to 2147483647 and -2147483647.
    const Case cases[] = {
        { 0.5, 1016, 508 },     { 0.25, 1016, 254 },   { 2.5, 1, 2 },          { 3.5, 1, 4 },
        { -2.5, 1, -2 },        { -0.5, 1016, -508 },  { 1.0 / 1016 * 0.4, 1016, 0 },
        { 1e12, 1016, 2147483647 }, { -1e12, 1016, -2147483647 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHPGLFile::ToPlotterUnits(c.inches, c.units), c.expected) << c.inches << " at " << c.units;

    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(Path()), nullptr));
    // A move is scaled with the units in force when it is made: 2.5 inches at 1 unit gives 2, then
    // -0.5 inch at 1016 gives -508.
    file.SetPlotterUnits(1);
    file.PenUp(2.5, -2.5);
    file.SetPlotterUnits(1016);
    file.PenDown(-0.5, -0.25);
    file.Close();
    EXPECT_EQ(ReadText(Path()), "IN;\r\nPU2,-2;\r\nPD-508,-254;\r\nSP0;\r\n");
}

TEST_F(HPGLFileTest, AFileTakesItsNameOnlyWhenClosed)
{
    WriteText(Path(), "the drawing before");
    {
        CHPGLFile file;
        ASSERT_TRUE(file.Open(Win(Path()), nullptr));
        file.SelectPen(1);
        // Abandoned: the earlier file stays as it was, and nothing is left beside it.
    }
    EXPECT_EQ(ReadText(Path()), "the drawing before");
    // The folder's one entry is page.plt itself, so the destructor has removed whatever held the
    // unfinished bytes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_plots), {}), 1);

    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(Path()), nullptr));
    EXPECT_EQ(ReadText(Path()), "the drawing before");
    file.Close();
    EXPECT_EQ(ReadText(Path()), "IN;\r\nSP0;\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_plots), {}), 1);
}

TEST_F(HPGLFileTest, AFileThatCannotBeCreatedFillsTheExceptionAndWritesNothing)
{
    CFileException error;
    CHPGLFile file;
    EXPECT_FALSE(file.Open(Win(m_plots / "missing" / "page.plt"), &error));
    // A new CFileException has the cause none, so another value shows that Open filled it in.
    EXPECT_NE(error.m_cause, CFileException::none);
    EXPECT_FALSE(std::filesystem::exists(m_plots / "missing"));
}

} // namespace
