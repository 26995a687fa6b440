// The export options record: its defaults, and how it reads back from the
// registry through the rules of the chosen export filter.
#include "../../model/CoreTestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/ExportOptionsList.h"

#include <Common/Registry.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Checks the export options record on its own, read from and written to the user registry, and the
// table that names a registry section for a format. Reading needs a filter as well as a key, so
// the tests first put a filter's position from FilterOf into m_nFilterIndex and then call
// ReadExportOptions, which corrects the stored numbers to suit that filter. The filter registry is
// shared state that FilterOf may add to, and TearDown destroys it after each test.
class ExportOptionsTest : public CoreTest
{
protected:
    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

    void TearDown() override
    {
        // Filters that FilterOf added would otherwise stay in the list and shift what a later test
        // finds there.
        DestroyFilterRegistry();
        CoreTest::TearDown();
    }

    // The position in the registry's export list of a filter of that format
    // (and animation), added as an imaging toolkit filter when the list has
    // none.
    static int FilterOf(int type, bool animation)
    {
        CFilterRegistry& filters = GetFilterRegistry();
        const CKPtrArray<CFilter>& list = filters.GetExportFilters();
        // Format alone does not settle the match: the GIF cases below use one format both still
        // and animated, and the filter must also be of kind L, as only those keep settings.
        for (int i = 0; i < int(list.GetSize()); ++i)
            if (list[i]->GetFormat() == type && list[i]->IsAnimation() == animation && list[i]->GetKind() == L'L')
                return i;
        CString description;
        // For type 75 without animation this gives "L,-,X75,75,0,R"; the leading L and the closing
        // A or R are what the search above would have matched.
        description.Format(L"L,-,X%d,%d,0,%c", type, type, animation ? L'A' : L'R');
        filters.AddExportFilter(CreateFilter(L"Test filter", description));
        // The list is held by reference, so its size already counts the new filter; the last
        // position is right as long as AddExportFilter appends.
        return int(list.GetSize()) - 1;
    }
};

TEST_F(ExportOptionsTest, DefaultRecordHoldsTheDocumentedValues)
{
    // Nothing has been read yet, so these are the record's own values, which differ in places from
    // what a read of an absent key yields.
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
    // The loop compares copies, so a failure shows the number found but not which field held it.
    for (int value : { o.m_nWidth, o.m_nHeight, o.m_nPalette, o.m_nDither, o.m_nCompression, o.m_nLoopCount,
                       o.m_bTransparent, o.m_nTransparencyDither, o.m_bInterlaced, o.m_bCmyk, o.m_nExportArea,
                       o.m_bImageSlices, o.m_bImageMaps, o.m_bHtmlPage, o.m_nFrame })
        EXPECT_EQ(value, 0);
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
              // The record starts with 0, 0 and 256 in these three fields, so reading an absent
              // key replaces them with 1, 2 and 0 instead of leaving them alone.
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
              // The stored 32 gives way to 24, and the animated-GIF flag stays 0 although the
              // filter is animated: the flag needs the GIF format too.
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
    // Each case gets a key of its own, ExportOptionsTest0, ExportOptionsTest1 and so on, so values
    // stored by one case cannot reach the next. A case with an empty map writes nothing, which
    // leaves its key absent.
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString name;
        name.Format(L"ExportOptionsTest%d", key++);
        for (const auto& [value, number] : c.stored)
            ASSERT_TRUE(Registry().SetInt(name, value.c_str(), number));
        CExportOptions options;
        // The index has to be set before the read, which takes the filter's rules from it.
        options.m_nFilterIndex = FilterOf(c.filterType, c.animation);
        ReadExportOptions(options, name);
        c.check(options);
    }
}

TEST_F(ExportOptionsTest, WritingStoresTheTwelveValuesAndNeverTheAnimatedGifFlag)
{
    CExportOptions options;
    options.m_nBitDepth = 24;
    // 0 is also the record's default, but an absent palette reads back as 1, so a value that was
    // never stored would still show up below.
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
    // The flag needs no storing because each read works it out from the filter.
    for (const CString& name : names)
        EXPECT_NE(name, CString(L"AnimatedGif"));
    CExportOptions read;
    // A BMP filter leaves the stored bit depth alone; a JPEG filter would force 24 and so hide a
    // depth that had been lost.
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

TEST_F(ExportOptionsTest, EachFormatKeepsItsOwnSectionAndTheLastFormatNone)
{
    struct Case {
        int format;
        const wchar_t* section;  // null: none
    };
    const Case cases[] = {
        { 6, L"ExportOptionsBmp" },  { 2, L"ExportOptionsGif" },  { 10, L"ExportOptionsJpg" },
        { 75, L"ExportOptionsPng" }, { 3, L"ExportOptionsTif" },  { 4, L"ExportOptionsTga" },
        { 80, L"ExportOptionsFpx" }, { 1, L"ExportOptionsPcx" },  { 15, L"ExportOptionsWmf" },
        { 52, L"ExportOptionsImg" }, { 55, L"ExportOptionsRas" }, { 54, L"ExportOptionsWpg" },
        { 51, L"ExportOptionsMac" }, { 53, L"ExportOptionsMsp" }, { 56, L"ExportOptionsPct" },
        { 76, L"ExportOptionsPsd" }, { 16, L"ExportOptionsEps" }, { 59, L"ExportOptionsAvi" },
        // Listed without a name of its own: never read or stored.
        { 124, nullptr }, { 163, nullptr }, { 0, nullptr }, { -1, nullptr },
    };
    for (const Case& c : cases) {
        // The result may be null, so it is tested as a pointer first; the names are then compared
        // as CString, since comparing the raw pointers would compare addresses.
        LPCTSTR section = ExportOptionsSection(c.format);
        if (c.section == nullptr)
            EXPECT_EQ(section, nullptr) << c.format;
        else
            EXPECT_EQ(CString(section), CString(c.section)) << c.format;
    }
    // Format 124 has a place in the list but no section, while 163 has no place at all, so an
    // index other than -1 does not promise a section.
    EXPECT_EQ(ExportOptionsSectionIndex(124), 18);
    EXPECT_EQ(ExportOptionsSectionIndex(163), -1);
    // Only the imaging toolkit's filters keep settings.
    std::unique_ptr<CFilter> raster(CreateFilter(L"PNG", L"L,-,PNG,75,0,R"));
    // Format 15 does have a section, ExportOptionsWmf, but this filter's kind is not L, so it gets
    // none; the next filter is the reverse, of kind L with a format that has no section.
    std::unique_ptr<CFilter> metafile(CreateFilter(L"WMF", L"-,-,WMF,15,1,V"));
    std::unique_ptr<CFilter> noSection(CreateFilter(L"X", L"L,-,XYZ,124,0,R"));
    EXPECT_EQ(CString(ExportOptionsSectionOf(*raster)), CString(L"ExportOptionsPng"));
    EXPECT_EQ(ExportOptionsSectionOf(*metafile), nullptr);
    EXPECT_EQ(ExportOptionsSectionOf(*noSection), nullptr);
    // A filter index outside the list reads the stored values and fits none.
    CExportOptions options;
    options.m_nFilterIndex = 1000;
    ReadExportOptions(options, L"ExportOptionsNone");
    // The record starts with this flag at 1, so the read clears it even when no filter is found.
    EXPECT_EQ(options.m_bAnimatedGif, 0);
    EXPECT_EQ(options.m_nBitDepth, 8);
}

} // namespace
