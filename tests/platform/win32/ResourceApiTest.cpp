/*
 * Checks the Win32 resource calls and the Afx lookups built on them against resources held in the
 * test program and in two libraries, VnTestLib.dll and VnTestLoc.dll. The plain tests mostly pass
 * a null module, which means the program itself. The ResourceLibrary tests load VnTestLoc.dll and
 * make it the resource handle, so the Afx calls look there first and in the program second. That
 * handle is shared by the whole process, so a test that changes it has to put it back to null. The
 * last test hands the found bytes to the VnRes parsers.
 */
#include <windows.h>
#include <vnresformat.h>
#include <vnresmodule.h>
#include <gtest/gtest.h>

// Identifiers the resource header uses, which winuser.h gives the program.
#ifndef WM_USER
#define WM_USER 0x0400
#endif
#ifndef IDOK
#define IDOK 1
#endif
#include "data/resource.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace VnResourceApiTest {


// The sublanguage goes above the low ten bits: (1 << 10) | 0x07 gives 0x0407.
constexpr WORD kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT);

// The environment variable wins over the folder compiled in. A file that cannot be opened gives an
// empty string and no error, so a caller that needs the contents has to check for that.
std::string TestData(const std::string &name)
{
    const char *dir = std::getenv("VN_TEST_DATA");
    std::ifstream in(std::string(dir ? dir : VN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The length comes from the return value, so a missing string gives an empty one and the unset
// buffer is not read. Text beyond 255 characters would be cut.
std::wstring LoadWide(HINSTANCE h, UINT id)
{
    wchar_t buf[256];
    int n = LoadStringW(h, id, buf, 256);
    return std::wstring(buf, n);
}

// Copies the resource, so the result stays usable after its module is freed. Callers check the
// handle for null first.
std::vector<unsigned char> ResourceBytes(HMODULE h, HRSRC r)
{
    auto *p = static_cast<const unsigned char *>(LockResource(LoadResource(h, r)));
    return std::vector<unsigned char>(p, p + SizeofResource(h, r));
}

// Loads the localised test library and makes it the resource handle.
class ResourceLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_loc = LoadLibraryW(L"VnTestLoc.dll");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // missing library.
        ASSERT_NE(m_loc, nullptr);
        AfxSetResourceHandle(m_loc);
    }
    void TearDown() override
    {
        // The handle is cleared before the library goes, or later Afx lookups would start in a
        // module that is no longer loaded.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(m_loc);
    }
    HINSTANCE m_loc { nullptr };
};


TEST(ResourceStrings, LoadStringReadsTheProgramsOwnTable)
{
    EXPECT_EQ(LoadWide(nullptr, IDS_GREETING), L"Hello");
    EXPECT_EQ(LoadWide(GetModuleHandleW(nullptr), IDS_ONLY_OWN), L"Only in the program");
    // U+1D11E is the UTF-16 pair D834 DD1E. The expected literal holds it as one element, so the
    // loader has to join the pair and count it once.
    EXPECT_EQ(LoadWide(nullptr, IDS_SURROGATE), L"Clef \U0001D11E end") << "UTF-16 pairs become one wide character";
}

TEST(ResourceStrings, LoadStringBufferRules)
{
    const std::wstring full = L"A somewhat longer string for truncation";
    // bufferMax counts the terminator. The text has 39 characters: 40 just holds it, 9 leaves room
    // for the eight of "A somewh", and 1 leaves room for the terminator alone, so the result is 0.
    struct Case {
        int bufferMax;
        std::wstring expected;
    } cases[] = {
        { 100, full },
        { static_cast<int>(full.size()) + 1, full },
        { 9, full.substr(0, 8) },
        { 1, L"" },
    };
    for (const Case &c : cases) {
        // One element more than the call is told about; its '#' must survive.
        std::vector<wchar_t> buf(c.bufferMax + 1, L'#');
        int n = LoadStringW(nullptr, IDS_LONG, buf.data(), c.bufferMax);
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.bufferMax;
        EXPECT_EQ(std::wstring(buf.data()), c.expected) << c.bufferMax;
        EXPECT_EQ(buf[c.bufferMax], L'#') << "writes nothing past the buffer";
    }

    // Buffer size 0: a read-only pointer to the string and its length.
    const wchar_t *text = nullptr;
    int n = LoadStringW(nullptr, IDS_LONG, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(n, static_cast<int>(full.size()));
    // Built from the returned length, because this form of the call does not promise a terminator
    // after the text.
    EXPECT_EQ(std::wstring(text, n), full);

    char narrow[8];
    EXPECT_EQ(LoadStringA(nullptr, IDS_GREETING, narrow, sizeof narrow), 5);
    EXPECT_STREQ(narrow, "Hello");
}

TEST(ResourceStrings, MissingStringsGiveZero)
{
    // The buffer starts with text so that the last check proves a failed call still writes an
    // empty string.
    wchar_t buf[16] = L"untouched";
    EXPECT_EQ(LoadStringW(nullptr, IDS_EMPTY, buf, 16), 0) << "an empty string in a present block";
    // Strings are stored in blocks of sixteen: id 105 is entry 105 % 16 = 9 of block 105 / 16 + 1
    // = 7.
    EXPECT_EQ(LoadStringW(nullptr, 105, buf, 16), 0) << "an id its block does not hold";
    EXPECT_EQ(LoadStringW(nullptr, 4000, buf, 16), 0) << "a block that does not exist";
    EXPECT_EQ(buf[0], L'\0');
}

TEST(ResourceStrings, EachModuleKeepsItsOwnResources)
{
    HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(LoadWide(lib, IDS_GREETING), L"From the library");
    EXPECT_EQ(LoadWide(nullptr, IDS_GREETING), L"Hello");
    EXPECT_EQ(LoadWide(lib, IDS_ONLY_OWN), L"") << "no fall-back between modules at this level";
    FreeLibrary(lib);
}

TEST(ResourceStrings, UnloadedModuleHasNoResources)
{
    // Modules are counted by reference, so this test needs its FreeLibrary to drop the last one.
    // An unmatched load of the same library elsewhere would keep the resources findable.
    HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(LoadWide(lib, IDS_GREETING), L"From the library");
    FreeLibrary(lib);
    SetLastError(0);
    // String blocks are found under id / 16 + 1, not under the string's own id. The handle is used
    // here only as a value that no longer names a module.
    EXPECT_EQ(FindResourceW(lib, MAKEINTRESOURCEW(IDS_GREETING / 16 + 1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(ResourceLibrary, LoadStringPrefersTheResourceLibraryAndFallsBack)
{
    EXPECT_EQ(AfxGetResourceHandle(), m_loc);
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
    wchar_t buf[64];
    ASSERT_EQ(AfxLoadString(IDS_GREETING, buf, 64), 9);
    EXPECT_STREQ(buf, L"Guten Tag");
    ASSERT_EQ(AfxLoadString(IDS_ONLY_OWN, buf, 64), 19);
    EXPECT_STREQ(buf, L"Only in the program");
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_GREETING), m_loc);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_ONLY_OWN), GetModuleHandleW(nullptr));
    // An id that neither the library nor the program holds gives 0, the same result as an empty
    // string.
    EXPECT_EQ(AfxLoadString(999, buf, 64), 0);
}

TEST_F(ResourceLibrary, FindResourceHandleFallsBackToTheModulesOwn)
{
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_SAMPLE), RT_DIALOG), m_loc);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_DATA), RT_RCDATA), GetModuleHandleW(nullptr));
    // The answer for an unknown resource is the resource library and not null, so a caller still
    // has to check the result of its own find call.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(9999), RT_RCDATA), m_loc) << "nobody has it";
}

TEST(ResourceModuleState, ResourceHandleDefaultsToTheExecutable)
{
    // Sets the handle itself, so the result does not depend on which test ran before.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
    wchar_t buf[32];
    EXPECT_EQ(AfxLoadString(IDS_GREETING, buf, 32), 5);
    EXPECT_STREQ(buf, L"Hello");
}

TEST(ResourceFind, RcDataFromAFileAndInline)
{
    HRSRC file = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_DATA), RT_RCDATA);
    ASSERT_NE(file, nullptr);
    std::string expected = TestData("Sample.txt");
    ASSERT_FALSE(expected.empty());
    auto bytes = ResourceBytes(nullptr, file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    HRSRC inl = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_INLINE), RT_RCDATA);
    ASSERT_NE(inl, nullptr);
    // Numbers are stored low byte first: the first six bytes read as 0x1234 and then 0x56789ABC.
    EXPECT_EQ(ResourceBytes(nullptr, inl),
              (std::vector<unsigned char> { 0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56, 'x', 'y', 'z', 0 }));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(LockResource(LoadResource(nullptr, inl))) % 8, 0u)
        << "resource data is aligned for template readers";
}

TEST(ResourceFind, NamesAndTypesByStringIdAndCase)
{
    HRSRC logo = FindResourceW(nullptr, L"logo", L"png");
    ASSERT_NE(logo, nullptr);
    // Equal handles show that every spelling reaches the same entry, not just equal data.
    EXPECT_EQ(FindResourceW(nullptr, L"LOGO", L"Png"), logo);
    EXPECT_EQ(FindResourceA(nullptr, "Logo", "PNG"), logo);
    EXPECT_EQ(SizeofResource(nullptr, logo), TestData("Sample.txt").size());

    // A name of '#' and decimal digits means the integer id, for types as well: "#10" is
    // RT_RCDATA.
    EXPECT_EQ(FindResourceW(nullptr, L"#300", RT_RCDATA), FindResourceW(nullptr, MAKEINTRESOURCEW(300), RT_RCDATA));
    EXPECT_EQ(FindResourceW(nullptr, L"#300", L"#10"), FindResourceW(nullptr, MAKEINTRESOURCEW(300), RT_RCDATA));
    HRSRC named = FindResourceW(nullptr, L"named data", RT_RCDATA);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(ResourceBytes(nullptr, named), (std::vector<unsigned char> { 7, 0 }));
}

TEST(ResourceFind, FailuresSayWhatIsMissing)
{
    // The type is looked up before the name. LOGO exists as a PNG, but asking for it as a JPEG
    // reports the missing type.
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        { MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(77), ERROR_RESOURCE_TYPE_NOT_FOUND },
        { MAKEINTRESOURCEW(9999), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
        { L"NOPE", L"PNG", ERROR_RESOURCE_NAME_NOT_FOUND },
        { L"LOGO", L"JPEG", ERROR_RESOURCE_TYPE_NOT_FOUND },
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // An address that no find call returned: loading it must give null and its size must be 0.
    int bogus = 0;
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&bogus)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&bogus)), 0u);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(ResourceFind, LanguagesOfOneResource)
{
    auto text = [](HRSRC r) {
        auto b = ResourceBytes(nullptr, r);
        return std::string(b.begin(), b.end());
    };
    // With no language asked for, the English data is found even though a German one exists.
    HRSRC plain = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_LANG), RT_RCDATA);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(text(plain), "en");
    HRSRC german = FindResourceExW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(IDR_LANG), kGerman);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(text(german), "de");
    // This asks for 0x0807 while the data is stored under 0x0407. The primary language matches,
    // but that is not enough.
    HRSRC swissGerman = FindResourceExW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(IDR_LANG), MAKELANGID(LANG_GERMAN, 2));
    EXPECT_EQ(swissGerman, nullptr) << "no German resource in the primary-language form";
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(nullptr, RT_RCDATA, MAKEINTRESOURCEW(IDR_LANG), MAKELANGID(LANG_FRENCH, 1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

    std::set<WORD> languages;
    // A lambda without captures can serve as the callback, so the set travels through the LONG_PTR
    // argument.
    EnumResourceLanguagesW(
        nullptr, RT_RCDATA, MAKEINTRESOURCEW(IDR_LANG),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR p) -> BOOL {
            reinterpret_cast<std::set<WORD> *>(p)->insert(lang);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, (std::set<WORD> { 0x0409, kGerman }));
}


// Collects what an enumeration reports, with integer ids and string names kept apart.
struct Seen {
    std::set<ULONG_PTR> ids;
    std::set<std::wstring> names;
    void Add(LPCWSTR p)
    {
        // An id is passed as a pointer whose value fits in 16 bits. It has to be tested first,
        // since reading it as text would access an invalid address.
        if (IS_INTRESOURCE(p)) ids.insert(reinterpret_cast<ULONG_PTR>(p));
        else names.insert(p);
    }
};

BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR seen)
{
    reinterpret_cast<Seen *>(seen)->Add(type);
    // TRUE asks for the next entry; FALSE would end the enumeration early.
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR seen)
{
    reinterpret_cast<Seen *>(seen)->Add(name);
    return TRUE;
}


TEST(ResourceFind, EnumeratesTypesAndNames)
{
    Seen types;
    ASSERT_TRUE(EnumResourceTypesW(nullptr, CollectType, reinterpret_cast<LONG_PTR>(&types)));
    EXPECT_TRUE(types.ids.count(6) && types.ids.count(10));
    EXPECT_TRUE(types.names.count(L"PNG"));

    Seen names;
    ASSERT_TRUE(EnumResourceNamesW(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&names)));
    // The sets are exact, so adding RCDATA to the test program means extending them. The stored
    // name is in upper case.
    EXPECT_EQ(names.ids, (std::set<ULONG_PTR> { IDR_DATA, IDR_INLINE, IDR_LANG }));
    EXPECT_EQ(names.names, (std::set<std::wstring> { L"NAMED DATA" }));

    SetLastError(0);
    // Stopping from the callback counts as failure of the whole call, with an error code of its
    // own.
    EXPECT_FALSE(EnumResourceNamesW(
        nullptr, RT_RCDATA, [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR) -> BOOL { return FALSE; }, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
}

TEST_F(ResourceLibrary, TemplatesOfTheLibraryReadBack)
{
    HRSRC dlg = FindResourceW(m_loc, MAKEINTRESOURCEW(IDD_SAMPLE), RT_DIALOG);
    ASSERT_NE(dlg, nullptr);
    VnRes::DialogTemplate t;
    ASSERT_TRUE(VnRes::ParseDialogTemplate(LockResource(LoadResource(m_loc, dlg)), SizeofResource(m_loc, dlg), t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.title, L"Beispiel");
    EXPECT_EQ(t.faceName, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 400);
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].title.text, L"&Name:");
    // An extended template keeps 32-bit ids, so -1 reads back as 0xFFFFFFFF.
    EXPECT_EQ(t.items[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(t.items[1].windowClass.ordinal, 0x81);
    EXPECT_EQ(t.items[2].id, static_cast<DWORD>(IDOK));
    EXPECT_EQ(t.items[3].windowClass.text, L"SysListView32");

    HRSRC menu = FindResourceW(m_loc, MAKEINTRESOURCEW(IDR_MAIN), RT_MENU);
    VnRes::MenuTemplate m;
    ASSERT_TRUE(VnRes::ParseMenuTemplate(LockResource(LoadResource(m_loc, menu)), SizeofResource(m_loc, menu), m));
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_TRUE(m.items[0].popup);
    ASSERT_EQ(m.items[0].children.size(), 3u);
    EXPECT_EQ(m.items[0].children[0].id, 0xE100u);
    EXPECT_TRUE(m.items[0].children[1].separator);
    EXPECT_EQ(m.items[1].id, static_cast<DWORD>(ID_SAMPLE_CMD));
    EXPECT_EQ(m.items[1].type, 0x4000u);

    HRSRC acc = FindResourceW(m_loc, MAKEINTRESOURCEW(IDR_MAIN), RT_ACCELERATOR);
    std::vector<ACCEL> accels;
    ASSERT_TRUE(VnRes::ParseAcceleratorTable(LockResource(LoadResource(m_loc, acc)), SizeofResource(m_loc, acc), accels));
    ASSERT_EQ(accels.size(), 2u);
    EXPECT_EQ(accels[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(accels[0].key, 'N');
    EXPECT_EQ(accels[1].key, 0x70);

    HRSRC bar = FindResourceW(m_loc, MAKEINTRESOURCEW(IDR_MAIN), RT_TOOLBAR);
    VnRes::ToolbarResource tb;
    ASSERT_TRUE(VnRes::ParseToolbar(LockResource(LoadResource(m_loc, bar)), SizeofResource(m_loc, bar), tb));
    EXPECT_EQ(tb.width, 16);
    EXPECT_EQ(tb.height, 15);
    // The zero in the middle is a separator, which takes a place in the list like a button.
    EXPECT_EQ(tb.ids, (std::vector<WORD> { 0xE100, 0, static_cast<WORD>(ID_SAMPLE_CMD) }));
}

} // namespace VnResourceApiTest
