// The filter registry: descriptions read into filters, the built-in lists
// written to a missing key, lookups by extension, the file dialog strings,
// and the document filter kind over a filter library of the tests' own.
#include "../../model/CoreTestSupport.h"

#include "importexport/FilterRegistry.h"
#include "importexport/filters/FilterInso.h"
#include "model/pictures/Metafile.h"

#include <memory>

namespace {

// Fixture for tests that go through the process-wide registry. It adds the matching clean-up to
// the sandbox that CoreTest sets up, so filters read from one test's keys can't answer in the
// next.
class FilterRegistryTest : public CoreTest
{
protected:
    void TearDown() override
    {
        // Dropped before the base class takes its sandbox down. A registry left standing would
        // keep the old lists, and GetFilterRegistry in a later test would not read that test's
        // keys.
        DestroyFilterRegistry();
        CoreTest::TearDown();
    }
    // Appends the display names in list order and returns the caller's own array. It does not
    // clear the array first, so pass an empty one when the count matters.
    static CStringArray& Names(CStringArray& names, const CKPtrArray<CFilter>& list)
    {
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            names.Add(list[i]->GetDisplayName());
        return names;
    }
};

TEST_F(FilterRegistryTest, DescriptionsReadAsTheirFieldsSay)
{
    // One description and the filter it should give. Rows with made false leave the later members
    // zero, so extension and extra are null there and must not be compared.
    struct Case {
        const wchar_t* description;
        bool made;
        const wchar_t* extension;
        int format, subtype;
        bool vector, animation;
        const wchar_t* extra;
    };
    // The fields run: kind, library, extension, format, subtype, picture type, extra. Commas and
    // white space both separate, and a run counts once: "L  -\tPNG\n75\r0 ,R" still gives PNG, 75,
    // 0. Quotes around a field are dropped, numbers that are negative, too large or not numeric
    // read as 0, and "Vector" counts as V.
    const Case cases[] = {
        { L"-,-,WMF,1,1,V", true, L"WMF", 1, 1, true, false, L"" },
        { L"L,-,GIF,2,0,A", true, L"GIF", 2, 0, false, true, L"" },
        { L"-,-,pcd,0,3,R,-1", true, L"pcd", 0, 3, false, false, L"-1" },
        { L"L  -\tPNG\n75\r0 ,R", true, L"PNG", 75, 0, false, false, L"" },
        { L"L,-,TIF,10001,101,R", true, L"TIF", 0, 0, false, false, L"" },  // out of range: 0
        { L"L,-,TIF,-3,x5,R", true, L"TIF", 0, 0, false, false, L"" },
        { L"D,-,\"dxf\",0,0,Vector", true, L"dxf", 0, 0, true, false, L"" },
        { L"X,-,WMF,1,1,V", false },  // unknown kind letters make no filter
        { L"l,-,WMF,1,1,V", false },
        { L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        std::unique_ptr<CFilter> filter(CreateFilter(L"Name", c.description));
        ASSERT_EQ(filter != nullptr, c.made);
        // A rejected description has no filter to question; the check above has already compared
        // that outcome with the row.
        if (!filter)
            continue;
        EXPECT_EQ(filter->GetExtension(), c.extension);
        EXPECT_EQ(filter->GetFormat(), c.format);
        EXPECT_EQ(filter->GetSubtype(), c.subtype);
        EXPECT_EQ(filter->IsVector(), c.vector);
        EXPECT_EQ(filter->IsAnimation(), c.animation);
        EXPECT_EQ(filter->GetExtra(), c.extra);
    }
}

TEST_F(FilterRegistryTest, MissingKeysGetTheBuiltInListsSorted)
{
    // No filter key has been written at this point, so fetching the registry is what fills in the
    // built-in lists and stores them.
    const CFilterRegistry& registry = GetFilterRegistry();
    CStringArray names;
    Names(names, registry.GetImportFilters());
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], L"Windows Bitmap");
    EXPECT_EQ(names[1], L"Windows Enhanced Metafile");
    EXPECT_EQ(names[2], L"Windows Metafile");
    CString stored;
    // Read back through the registry key, not the filter list, to show that the defaults were
    // really written and in the same description form that CreateFilter takes.
    EXPECT_TRUE(GetRegistryKey(REGKEY_MACHINE_PRODUCT)->GetString(L"GraphicImportFilters", L"Windows Metafile", stored));
    EXPECT_EQ(stored, L"-,-,WMF,1,1,V");
    EXPECT_EQ(registry.GetExportFilters().GetSize(), 5);

    // The three file dialog strings.
    CString text;
    // Each filter gives a name with its pattern and then the pattern alone, divided by bars, with
    // a double bar at the end. The import strings add one entry joining the patterns and one for
    // all files; the export string has neither.
    registry.BuildImportFilterString(text);
    EXPECT_EQ(text, L"Windows Bitmap (*.BMP)|*.BMP|Windows Enhanced Metafile (*.EMF)|*.EMF|Windows Metafile (*.WMF)|*.WMF|"
                    L"All pictures|*.BMP;*.EMF;*.WMF|All files (*.*)|*.*||");
    // The same text variable serves all three calls, so each call must replace what it held. The
    // two metafile filters are vector ones and drop out, also from the joined "All pictures"
    // pattern.
    registry.BuildRasterImportFilterString(text);
    EXPECT_EQ(text, L"Windows Bitmap (*.BMP)|*.BMP|All pictures|*.BMP|All files (*.*)|*.*||");
    registry.BuildExportFilterString(text);
    EXPECT_EQ(text, L"Placable Metafile (*.WMF)|*.WMF|Portable Network Graphics (*.PNG)|*.PNG|Windows Bitmap (*.BMP)|*.BMP|"
                    L"Windows Enhanced Metafile (*.EMF)|*.EMF|Windows Metafile (*.WMF)|*.WMF||");
}

TEST_F(FilterRegistryTest, LookupsGoByExtensionWithoutCase)
{
    // The keys must be set before GetFilterRegistry is first called in the test, since the lists
    // are read then.
    RegistryKey* key = GetRegistryKey(REGKEY_MACHINE_PRODUCT);
    key->SetString(L"GraphicExportFilters", L"Animated GIF", L"L,-,GIF,2,0,A");
    key->SetString(L"GraphicExportFilters", L"CompuServe GIF", L"L,-,GIF,2,0,R");
    key->SetString(L"GraphicImportFilters", L"Windows Metafile", L"-,-,WMF,1,1,V");
    const CFilterRegistry& registry = GetFilterRegistry();
    const int wmf = registry.FindImportFilter(L"C:\\x\\PICTURE.WMF");
    ASSERT_GE(wmf, 0);
    EXPECT_EQ(registry.FindImportFilter(L"picture.Wmf"), wmf);
    // The dot belongs to a folder name. Only a dot in the last path component starts an extension.
    EXPECT_EQ(registry.FindImportFilter(L"C:\\x.wmf\\noextension"), -1);
    // The animation flag decides between two filters of one extension. Passing false must skip
    // "Animated GIF", although it sorts ahead of "CompuServe GIF".
    const int still = registry.FindExportFilter(L"a.gif", false);
    ASSERT_GE(still, 0);
    EXPECT_FALSE(registry.GetExportFilters()[still]->IsAnimation());
    EXPECT_TRUE(registry.GetExportFilters()[registry.FindExportFilter(L"a.gif", true)]->IsAnimation());
    // The search by format takes no animation flag and returns the first match. Both GIF filters
    // have format 2, so the sorted order makes it the animated one.
    EXPECT_EQ(registry.FindExportFilterByFormat(2), registry.FindExportFilter(L"a.gif", true));
    EXPECT_EQ(registry.FindExportFilterByFormat(75), -1);

    // A missing file of a known kind is 2; an unknown extension is 1 first.
    CGdiFile* picture = nullptr;
    EXPECT_EQ(registry.ImportFile(L"C:\\nowhere\\missing.wmf", picture, 0, INT_PTR(0), nullptr), CFilter::FileMissing);
    EXPECT_EQ(registry.ImportFile(L"C:\\nowhere\\missing.xyz", picture, 0, INT_PTR(0), nullptr), CFilter::NoFilter);
    EXPECT_EQ(picture, nullptr);
}

TEST_F(FilterRegistryTest, DocumentFiltersHoldThePathSafely)
{
    // Held loaded for the whole test, so that what it records stays.
    HMODULE library = ::LoadLibraryW(L"vninsotest.dll");
    ASSERT_TRUE(library);
    const std::filesystem::path file = GetSandbox().Root() / "document.doc";
    std::ofstream(file) << "text";
    struct Case {
        const char* name;
        const wchar_t* library;
        CString path;
        int result;
    };
    const CString folder = Win(GetSandbox().Root());
    // The order of the rows matters: the 263-character path is the last one to reach the library,
    // and the check of its recorded path after the loop relies on that. That path names no real
    // file, so Done also shows that import leaves the file's existence to the library.
    const Case cases[] = {
        { "path reaches the library", L"vninsotest.dll", Win(file), CFilter::Done },
        { "263 characters fit", L"vninsotest.dll", CString(L'a', 263), CFilter::Done },
        { "264 characters do not", L"vninsotest.dll", CString(L'a', 264), CFilter::ConversionFailed },
        { "outside the code page", L"vninsotest.dll", folder + L"\\\x6587\x4ef6.doc", CFilter::ConversionFailed },
        { "library with a folder", L"C:\\lib\\vninsotest.dll", Win(file), CFilter::NoFilter },
        { "library with a relative folder", L"..\\vninsotest.dll", Win(file), CFilter::NoFilter },
        { "missing library", L"vnnofilter.dll", Win(file), CFilter::NoFilter },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating the filter succeeds even for a missing library or one named with a folder. The
        // library name is only judged on import, which then returns NoFilter.
        std::unique_ptr<CFilter> filter(CreateFilter(L"Documents", CString(L"I,") + c.library + L",doc,0,0,V"));
        ASSERT_TRUE(filter);
        CGdiFile* picture = nullptr;
        LONG setup = 0;
        EXPECT_EQ(filter->Import(c.path, picture, -1, &setup), c.result);
        // Takes over the imported picture so that it is freed at the end of each pass. The raw
        // pointer stays usable until then, and a failed import leaves it null.
        std::unique_ptr<CGdiFile> held(picture);
        EXPECT_EQ(picture != nullptr, c.result == CFilter::Done);
        if (auto* metafile = dynamic_cast<CMetafile*>(picture)) {
            // 1000 by 500 units at 1000 units per inch, so a picture of one inch by half an inch.
            EXPECT_EQ(CRect(metafile->GetPlaceableBounds()), CRect(0, 0, 1000, 500));
            EXPECT_EQ(metafile->GetUnitsPerInch(), 1000);
        }
    }
    // What the library was given: the whole path as ANSI text, only when it fits.
    auto lastPath = reinterpret_cast<const char* (*)()>(::GetProcAddress(library, "InsoTestLastPath"));
    // These pointers are valid only while the library stays loaded, hence the FreeLibrary at the
    // very end.
    auto option = reinterpret_cast<int (*)(int)>(::GetProcAddress(library, "InsoTestOption"));
    auto setError = reinterpret_cast<void (*)(int)>(::GetProcAddress(library, "InsoTestSetError"));
    EXPECT_EQ(std::string(lastPath()), std::string(263, 'a'));
    EXPECT_EQ(option(1), 101);
    EXPECT_EQ(option(27), 0);  // context -1
    BYTE request[CFilterInso::RequestBytes] = {};
    // The limits seen through Import, now asked of PutPath directly. The two non-ASCII paths need
    // an ANSI code page that has the accented e but not the CJK characters, such as 1252.
    EXPECT_TRUE(CFilterInso::PutPath(CString(L'a', 263), request));
    EXPECT_FALSE(CFilterInso::PutPath(CString(L'a', 264), request));
    EXPECT_FALSE(CFilterInso::PutPath(L"C:\\\x6587.doc", request));
    EXPECT_TRUE(CFilterInso::PutPath(L"C:\\caf\x00e9.doc", request));  // in the code page

    // The library's errors: 5355 is a cancel, others a failed conversion.
    std::unique_ptr<CFilter> filter(CreateFilter(L"Documents", L"I,vninsotest.dll,doc,0,0,V"));
    CGdiFile* picture = nullptr;
    // The error stays set in the library until changed, so it must go back to 0 before the export
    // below can succeed.
    setError(5355);
    EXPECT_EQ(filter->Import(Win(file), picture, 0, nullptr), CFilter::Cancelled);
    EXPECT_EQ(option(27), 1);  // any context but -1
    setError(7);
    EXPECT_EQ(filter->Import(Win(file), picture, 0, nullptr), CFilter::ConversionFailed);
    setError(0);
    // Export hands the library a metafile and the target path.
    CMetafile metafile;
    // A null name records the metafile in memory. CloseMetaFile ends the recording and yields the
    // handle to attach; the device context is gone after that.
    HDC dc = ::CreateMetaFileW(nullptr);
    ::Rectangle(dc, 0, 0, 10, 10);
    ASSERT_TRUE(metafile.Attach(::CloseMetaFile(dc)));
    EXPECT_EQ(filter->ExportPicture(L"C:\\out\\drawing.doc", &metafile, nullptr, nullptr), CFilter::Done);
    EXPECT_EQ(std::string(lastPath()), "C:\\out\\drawing.doc");
    // The path limit holds for export as well: 300 characters exceed 263.
    EXPECT_EQ(filter->ExportPicture(CString(L'b', 300), &metafile, nullptr, nullptr), CFilter::ConversionFailed);
    ::FreeLibrary(library);
}

class InstalledFiltersTest : public FilterRegistryTest
{
protected:
    void SetUp() override
    {
        // Must be chosen before the base SetUp runs, which prepares the sandbox from it.
        m_machineRegistry = TestSupport::Sandbox::MachineRegistry::Installed;
        FilterRegistryTest::SetUp();
    }
};

TEST_F(InstalledFiltersTest, TheInstallationSeedsTheRasterFilters)
{
    const CFilterRegistry& registry = GetFilterRegistry();
    // A file name to look up and the filter expected for it. Format numbers count within a kind: 2
    // is GIF for kind L but the enhanced metafile for kind "-".
    struct Seed {
        const char* file;
        bool animation;
        int format;
        wchar_t kind;
    };
    // Export: the imaging toolkit's formats, GIF twice (still and animated),
    // beside the metafiles.
    for (const Seed& s : { Seed { "a.png", false, 75, L'L' }, Seed { "a.jpg", false, 10, L'L' },
                           Seed { "a.tif", false, 3, L'L' }, Seed { "a.gif", false, 2, L'L' },
                           Seed { "a.bmp", false, 6, L'L' }, Seed { "a.jp2", false, 163, L'L' },
                           Seed { "a.emf", false, 2, L'-' } }) {
        SCOPED_TRACE(s.file);
        const int index = registry.FindExportFilter(CString(s.file), false);
        // A failed lookup gives -1, which must not be used as an index, so the test stops here.
        ASSERT_GE(index, 0);
        EXPECT_EQ(registry.GetExportFilters()[index]->GetFormat(), s.format);
        EXPECT_EQ(registry.GetExportFilters()[index]->GetKind(), s.kind);
    }
    const int animated = registry.FindExportFilter(L"a.gif", true);
    ASSERT_GE(animated, 0);
    EXPECT_TRUE(registry.GetExportFilters()[animated]->IsAnimation());
    // Import: the same raster formats, and the metafiles and bitmaps by the picture objects.
    for (const char* file : { "a.png", "a.jpg", "a.tif", "a.gif", "a.jp2" })
        EXPECT_EQ(registry.GetImportFilters()[registry.FindImportFilter(CString(file))]->GetKind(), L'L') << file;
    // Bitmaps differ by direction: a.bmp is exported by a filter of kind L above but imported by
    // one of kind "-".
    for (const char* file : { "a.wmf", "a.emf", "a.bmp" })
        EXPECT_EQ(registry.GetImportFilters()[registry.FindImportFilter(CString(file))]->GetKind(), L'-') << file;
}

} // namespace
