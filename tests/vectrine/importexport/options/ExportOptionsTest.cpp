// The export options record: its defaults, and how it reads back from the
// registry through the rules of the chosen export filter.
#include "../../model/CoreTestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"

#include <Common/Registry.h>

#include <functional>
#include <map>
#include <string>

namespace {

class ExportOptionsTest : public CoreTest
{
protected:
    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

    // The position of the first export filter of that type (and animation).
    static int FilterOf(int type, bool animation)
    {
        const CFilterRegistry& filters = GetFilterRegistry();
        for (int i = 0; i < filters.GetExportFilterCount(); ++i)
            if (filters.GetExportFilter(i)->type == type && filters.GetExportFilter(i)->animation == animation)
                return i;
        ADD_FAILURE() << "no filter of type " << type;
        return 0;
    }
};

TEST_F(ExportOptionsTest, DefaultRecordHoldsTheDocumentedValues)
{
    const CExportOptions o;
    EXPECT_EQ(o.m_nBitDepth, 8);
    EXPECT_EQ(o.m_nResolution, 96);
    EXPECT_EQ(o.m_nFormat, 6);
    EXPECT_EQ(o.m_nFilterIndex, 0);
    EXPECT_EQ(o.m_nQuality, 100);
    EXPECT_EQ(o.m_nNumColours, 256);
    EXPECT_EQ(o.m_bAntiAliased, 1);
    EXPECT_EQ(o.m_matteColour, RGB(255, 255, 255));
    EXPECT_EQ(o.m_bMatte, 0);
    EXPECT_EQ(o.m_nMetafileBands, 75);
    EXPECT_EQ(o.m_bAnimatedGif, 1);
    for (int value : { o.m_nWidth, o.m_nHeight, o.m_nPalette, o.m_nDither, o.m_nCompression, o.m_nLoopCount,
                       o.m_bTransparent, o.m_nTransparencyDither, o.m_bInterlaced, o.m_bCmyk, o.m_nExportArea,
                       o.m_bImageSlices, o.m_bImageMaps, o.m_bHtmlPage, o.m_nFrame })
        EXPECT_EQ(value, 0);
    // The filter a default record names is the BMP filter.
    EXPECT_EQ(GetFilterRegistry().GetExportFilter(0)->type, CFilterRegistry::TypeBmp);
}

TEST_F(ExportOptionsTest, ReadingFitsTheStoredValuesToTheFilter)
{
    struct Case {
        const char* name;
        std::map<std::wstring, int> stored;  // values present in the key
        int filterType;
        bool animation;
        std::function<void(const CExportOptions&)> check;
    };
    const Case cases[] = {
        { "missing key", {}, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) {
              EXPECT_EQ(o.m_nPalette, 1);
              EXPECT_EQ(o.m_nDither, 2);
              EXPECT_EQ(o.m_nNumColours, 0);
              EXPECT_EQ(o.m_nBitDepth, 8);
              EXPECT_EQ(o.m_nResolution, 96);
              EXPECT_EQ(o.m_nQuality, 100);
              EXPECT_EQ(o.m_bAntiAliased, 1);
              // Unstored fields stay, but for the animated-GIF flag.
              EXPECT_EQ(o.m_nMetafileBands, 75);
              EXPECT_EQ(o.m_nFormat, 6);
              EXPECT_EQ(o.m_matteColour, RGB(255, 255, 255));
              EXPECT_EQ(o.m_bAnimatedGif, 0);
          } },
        { "missing key, GIF filter", {}, CFilterRegistry::TypeGif, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nNumColours, 256); } },
        { "bit depth 0", { { L"BitDepth", 0 } }, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nBitDepth, 8); } },
        { "bit depth 40", { { L"BitDepth", 40 } }, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nBitDepth, 8); } },
        { "bit depth 4 kept", { { L"BitDepth", 4 } }, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nBitDepth, 4); } },
        { "filter type 10 forces 24 bits", { { L"BitDepth", 1 } }, CFilterRegistry::TypeJpeg, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nBitDepth, 24); } },
        { "video forces 24 bits", { { L"BitDepth", 32 } }, CFilterRegistry::TypeVideo, true,
          [](const CExportOptions& o) {
              EXPECT_EQ(o.m_nBitDepth, 24);
              EXPECT_EQ(o.m_bAnimatedGif, 0);
          } },
        { "300 colours", { { L"Num Colours", 300 } }, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nNumColours, 256); } },
        { "-5 colours", { { L"Num Colours", -5 } }, CFilterRegistry::TypeBmp, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nNumColours, 0); } },
        { "-5 colours, GIF", { { L"Num Colours", -5 } }, CFilterRegistry::TypeGif, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_nNumColours, 256); } },
        { "animated GIF filter", {}, CFilterRegistry::TypeGif, true,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_bAnimatedGif, 1); } },
        { "still GIF filter", {}, CFilterRegistry::TypeGif, false,
          [](const CExportOptions& o) { EXPECT_EQ(o.m_bAnimatedGif, 0); } },
        { "stored values read", { { L"Quality", 40 }, { L"Dpi", 300 }, { L"Cmyk", 1 }, { L"Transparency Dither", 1 } },
          CFilterRegistry::TypePng, false,
          [](const CExportOptions& o) {
              EXPECT_EQ(o.m_nQuality, 40);
              EXPECT_EQ(o.m_nResolution, 300);
              EXPECT_EQ(o.m_bCmyk, 1);
              EXPECT_EQ(o.m_nTransparencyDither, 1);
          } },
    };
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString name;
        name.Format(L"ExportOptionsTest%d", key++);
        for (const auto& [value, number] : c.stored)
            ASSERT_TRUE(Registry().SetInt(name, value.c_str(), number));
        CExportOptions options;
        options.m_nFilterIndex = FilterOf(c.filterType, c.animation);
        ReadExportOptions(options, name);
        c.check(options);
    }
}

TEST_F(ExportOptionsTest, WritingStoresTheTwelveValuesAndNeverTheAnimatedGifFlag)
{
    CExportOptions options;
    options.m_nBitDepth = 24;
    options.m_nPalette = 0;
    options.m_nDither = 1;
    options.m_nCompression = 2;
    options.m_nQuality = 55;
    options.m_bTransparent = 1;
    options.m_nTransparencyDither = 2;
    options.m_bInterlaced = 1;
    options.m_bAntiAliased = 0;
    options.m_bCmyk = 1;
    options.m_nNumColours = 16;
    options.m_nResolution = 150;
    WriteExportOptions(options, L"ExportOptionsBmp");
    std::vector<CString> names;
    ASSERT_TRUE(Registry().GetValueNameList(L"ExportOptionsBmp", names));
    EXPECT_EQ(names.size(), 12u);
    for (const CString& name : names)
        EXPECT_NE(name, CString(L"AnimatedGif"));
    CExportOptions read;
    read.m_nFilterIndex = FilterOf(CFilterRegistry::TypeBmp, false);
    ReadExportOptions(read, L"ExportOptionsBmp");
    EXPECT_EQ(read.m_nBitDepth, 24);
    EXPECT_EQ(read.m_nPalette, 0);
    EXPECT_EQ(read.m_nDither, 1);
    EXPECT_EQ(read.m_nCompression, 2);
    EXPECT_EQ(read.m_nQuality, 55);
    EXPECT_EQ(read.m_bTransparent, 1);
    EXPECT_EQ(read.m_nTransparencyDither, 2);
    EXPECT_EQ(read.m_bInterlaced, 1);
    EXPECT_EQ(read.m_bAntiAliased, 0);
    EXPECT_EQ(read.m_bCmyk, 1);
    EXPECT_EQ(read.m_nNumColours, 16);
    EXPECT_EQ(read.m_nResolution, 150);
}

TEST_F(ExportOptionsTest, FilterLookupByExtension)
{
    const CFilterRegistry& filters = GetFilterRegistry();
    EXPECT_EQ(filters.FindExportType(L"C:\\x\\picture.GIF", false), FilterOf(CFilterRegistry::TypeGif, false));
    EXPECT_EQ(filters.FindExportType(L"C:\\x\\movie.gif", true), FilterOf(CFilterRegistry::TypeGif, true));
    EXPECT_EQ(filters.FindExportType(L"C:\\x.y\\noextension", false), -1);
    EXPECT_EQ(filters.FindExportType(L"picture.xyz", false), -1);
    EXPECT_EQ(filters.GetExportFilter(-1), nullptr);
    EXPECT_EQ(filters.GetExportFilter(filters.GetExportFilterCount()), nullptr);
}

} // namespace
