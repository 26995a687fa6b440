// The font mapper over fontconfig and the spot-colour palettes.
#include "CommonTestSupport.h"

#include <Common/PanoseMapper.h>
#include <Common/PantonePalettes.h>

#include <afx.h>

TEST(PanoseMapper, MatchesByNameThenByClassification)
{
    QCPanoseMapper mapper;
    QCPanoseMapper::Request request;
    request.family = L"DejaVu Serif";
    // The same request is used before and after Open, so a closed mapper's empty answer cannot
    // come from the request itself.
    EXPECT_STREQ(mapper.MapFont(request), L"") << "closed";
    ASSERT_TRUE(mapper.Open());
    if (!mapper.IsInstalled(L"DejaVu Sans Mono") || !mapper.IsInstalled(L"DejaVu Serif"))
        GTEST_SKIP() << "the DejaVu fonts of the install script are missing";

    EXPECT_STREQ(mapper.MapFont(request), L"DejaVu Serif");

    // An absent family falls back on its PANOSE kind: a monospaced one.
    request.family = L"No Such Family 12345";
    const BYTE mono[10] = { 2, 11, 6, 9, 0, 0, 0, 0, 0, 0 };
    std::copy(std::begin(mono), std::end(mono), request.panose);
    // Only part of the name is compared, because which monospaced family fontconfig offers depends
    // on the machine.
    const CString found = mapper.MapFont(request);
    EXPECT_NE(found.Find(L"Mono"), -1) << static_cast<LPCTSTR>(found);
    // A request that was met by a fallback does not make the absent family count as installed.
    EXPECT_FALSE(mapper.IsInstalled(L"No Such Family 12345"));

    mapper.Close();
    EXPECT_FALSE(mapper.IsOpen());
}

using PantoneTest = CommonTest;

TEST_F(PantoneTest, LoadsThePaletteFolderOrNothing)
{
    EXPECT_EQ(QCPantonePalettes::CreateFromDirectory(Win(m_root / "no palettes")), 0);
    EXPECT_EQ(QCPantonePalettes::Instance().GetCount(), 0);
    EXPECT_EQ(QCPantonePalettes::CreateFromDirectory(L""), 0);

    // Two of these lines give colours: one with a tab and a hex value, one with three decimal
    // numbers. The others give none: one has no value, one has no name before its hex digits, and
    // one has a component of 300, above 255.
    WriteText(m_root / "pantone" / "coated.ppl", "\xEF\xBB\xBF# spot colours\r\n"
                                                 "Title=Solid Coated\r\n"
                                                 "PANTONE 100 C\t#F6EB61\r\n"
                                                 "PANTONE Yellow C  254 221 0\r\n"
                                                 "no colour here\r\n"
                                                 "#123456\r\n"
                                                 "PANTONE 999 C 300 1 1\r\n");
    // The upper-case extension still counts, and without a Title line the palette takes its name
    // from the file: "Uncoated".
    WriteText(m_root / "pantone" / "Uncoated.PPL", "; another\nPANTONE 185 U #E4002B\n");
    WriteText(m_root / "pantone" / "readme.txt", "PANTONE 1 #000000\n");
    WriteText(m_root / "pantone" / "empty.ppl", "# nothing\n");

    // Four files give two palettes: readme.txt has another extension and empty.ppl holds no
    // colours.
    ASSERT_EQ(QCPantonePalettes::CreateFromDirectory(Win(m_root / "pantone")), 2);
    const QCPantonePalettes& palettes = QCPantonePalettes::Instance();
    ASSERT_EQ(palettes.GetCount(), 2);
    // The order fits file names compared by case, 'U' before 'c'; sorting by title would put
    // "Solid Coated" first.
    EXPECT_STREQ(palettes.GetAt(0).name, L"Uncoated");
    EXPECT_STREQ(palettes.GetAt(1).name, L"Solid Coated");
    ASSERT_EQ(palettes.GetAt(1).colours.size(), 2u);
    EXPECT_STREQ(palettes.GetAt(1).colours[0].name, L"PANTONE 100 C");
    EXPECT_EQ(palettes.GetAt(1).colours[0].rgb, RGB(0xF6, 0xEB, 0x61));
    COLORREF rgb = 0;
    ASSERT_TRUE(palettes.Find(L"pantone yellow c", rgb));
    EXPECT_EQ(rgb, RGB(254, 221, 0));
    // "PANTONE 1" begins loaded names and stands in readme.txt, so a hit would mean prefix
    // matching or a wrongly read file.
    EXPECT_FALSE(palettes.Find(L"PANTONE 1", rgb));

    // The reference taken earlier sees the new count, so a load replaces the contents of the one
    // shared instance, even when it finds nothing.
    QCPantonePalettes::CreateFromDirectory(Win(m_root / "no palettes"));
    EXPECT_EQ(palettes.GetCount(), 0);
}
