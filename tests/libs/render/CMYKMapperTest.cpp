// The CMYK mapper: the plain formula without a table, a table's grid points
// exactly and the colours between them interpolated, damaged tables refused.
#include <QuarnGDI/colour/CMYK_Mapper.h>

#include <vnpath.h>

#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using QuarnGDI::CCMYK_Mapper;

// One mapper, reached through the static Instance(), serves the whole process, so a table loaded
// or a flag set by one test would still be there for the next. The fixture clears both before each
// test and gives the test a folder of its own for table files.
class CMYKMapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.Root();
        // The flag belongs to the class, not to a table, so it is put back by itself; a test that
        // stopped half way may have left it set.
        CCMYK_Mapper::SetSemiPerm(false);
        CCMYK_Mapper::Instance().Unload();
    }
    void TearDown() override
    {
        CCMYK_Mapper::Instance().Unload();
    }

    // A 2-point grid whose colour at each corner is given by a function of
    // the four ink steps.
    CString WriteTable(const std::string& name, std::string bytes) const
    {
        const std::filesystem::path path = m_folder / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed to the mapper.
        std::ofstream(path, std::ios::binary) << bytes;
        return CString(VnFromNativePath(path.string()).c_str());
    }

    static std::string TwoPointTable()
    {
        // The layout is 8 bytes of magic, one byte of grid size, then 2 x 2 x 2 x 2 = 16 points of
        // three bytes, 57 bytes in all. Black varies fastest and cyan slowest.
        std::string bytes = "QCMYKMAP";
        bytes += static_cast<char>(2);
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 2; ++m)
                for (int y = 0; y < 2; ++y)
                    for (int k = 0; k < 2; ++k) {
                        // Red follows cyan, green magenta, blue yellow+black.
                        bytes += static_cast<char>(c ? 0 : 200);
                        bytes += static_cast<char>(m ? 0 : 100);
                        bytes += static_cast<char>((y || k) ? 10 : 250);
                    }
        return bytes;
    }

    TestSupport::TempFolder m_temp;
    std::filesystem::path m_folder;
};

TEST_F(CMYKMapper, WithoutATableTheSubtractiveFormulaServes)
{
    CCMYK_Mapper& mapper = CCMYK_Mapper::Instance();
    EXPECT_FALSE(mapper.HasTable());
    EXPECT_EQ(mapper.MapToRGB(0, 0, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mapper.MapToRGB(255, 0, 0, 0), RGB(0, 255, 255));
    EXPECT_EQ(mapper.MapToRGB(0, 0, 0, 255), RGB(0, 0, 0));
}

TEST_F(CMYKMapper, TableGivesItsGridPointsAndMixesBetweenThem)
{
    CCMYK_Mapper& mapper = CCMYK_Mapper::Instance(WriteTable("cmyk.map", TwoPointTable()));
    ASSERT_TRUE(mapper.HasTable());
    EXPECT_EQ(mapper.MapToRGB(0, 0, 0, 0), RGB(200, 100, 250));
    EXPECT_EQ(mapper.MapToRGB(255, 255, 255, 255), RGB(0, 0, 10));
    EXPECT_EQ(mapper.MapToRGB(255, 0, 0, 0), RGB(0, 100, 250));
    // Half of each ink lies half way along every axis.
    const COLORREF half = mapper.MapToRGB(0, 0, 0, 128);
    // Blue falls from 250 to 10 along the black axis, so 128 of 255 gives about 129.5; the
    // tolerance admits rounding either way.
    EXPECT_NEAR(GetBValue(half), 250 - 240 * 128 / 255.0, 1.0);
    EXPECT_EQ(GetRValue(half), 200);
}

TEST_F(CMYKMapper, DamagedTablesLeaveTheMapperAsItWas)
{
    const std::string good = TwoPointTable();
    const std::string cases[] = {
        "",
        "QCMYKMAQ" + good.substr(8),                       // wrong magic
        good.substr(0, 8) + std::string(1, '\x01') + good.substr(9),  // grid too small
        good.substr(0, 8) + std::string(1, '\x40') + good.substr(9),  // grid too large
        good.substr(0, good.size() - 1),                   // cut short
    };
    CCMYK_Mapper& mapper = CCMYK_Mapper::Instance();
    int n = 0;
    for (const std::string& bytes : cases) {
        // The number is raised while the file name is made, so a failure shown as 1 is about the
        // file "bad0".
        EXPECT_FALSE(mapper.Load(WriteTable("bad" + std::to_string(n++), bytes))) << n;
        EXPECT_FALSE(mapper.HasTable()) << n;
    }
    EXPECT_FALSE(mapper.Load(L"C:\\no\\such\\cmyk.map"));
    // The table would give (200, 100, 250) here, so white shows that the formula still serves.
    EXPECT_EQ(mapper.MapToRGB(0, 0, 0, 0), RGB(255, 255, 255));
}

TEST_F(CMYKMapper, SemiPermanentTableStaysWhenAnotherIsOffered)
{
    const CString first = WriteTable("first.map", TwoPointTable());
    std::string other = TwoPointTable();
    // Bytes 0 to 7 are the magic and byte 8 the grid size, so byte 9 is the red of the point
    // without ink, 200 until now.
    other[9] = static_cast<char>(17);  // first grid point's red
    const CString second = WriteTable("second.map", other);
    CCMYK_Mapper::Instance(first);
    CCMYK_Mapper::SetSemiPerm(true);
    EXPECT_EQ(GetRValue(CCMYK_Mapper::Instance(second).MapToRGB(0, 0, 0, 0)), 200);
    CCMYK_Mapper::SetSemiPerm(false);
    // The same call as before now loads the second table, as the flag no longer holds the first.
    EXPECT_EQ(GetRValue(CCMYK_Mapper::Instance(second).MapToRGB(0, 0, 0, 0)), 17);
}
