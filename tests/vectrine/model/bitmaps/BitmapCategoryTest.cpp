// Bitmap categories: the thumbnail files, their names, the paths they may
// record, and the folders categories may name or delete.
#include "../CoreTestSupport.h"

#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/settings/Configurable.h"

#include <TestSupport/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Builds an opaque picture of one colour at 24 bits a pixel. The tests look at sizes, names and
// paths, so the colour itself is not checked anywhere.
Kernel::CPtr<QuarnGDI::CLtBitmap> Picture(int width, int height)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap(width, height, 24);
    // The cast makes the product a size_t before it is taken, so large sizes do not overflow int.
    // SetARGB reads width * height pixels from this buffer.
    std::vector<DWORD> pixels(size_t(width) * height, 0xFF336699u);
    bitmap->SetARGB(width, height, pixels.data(), false);
    return bitmap;
}

// Reads the whole file unformatted. A file that cannot be opened gives an empty vector and no
// error, so a caller should check the size first, as the damage test does.
std::vector<BYTE> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening the stream truncates the file, so old content is replaced as a whole. The temporary
// stream closes at the end of the statement, and the bytes are on file before the table reads
// them.
void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets up one preset category, "Woods", at index 0 and one user category, "Mine", at index 1; the
// tests use these indices directly. The table is a singleton, so what a test adds has to be
// cleared again in TearDown.
class BitmapCategoryTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The folder and the registry value have to exist before table.Load(), which is expected
        // to find one category in each root.
        fs::create_directories(m_preset.Native("Woods"));
        QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        registry.Set(g_strKeyDirectories, L"PresetBitmapThumbnailDir", Win(m_preset.Native("")).TrimRight(L"\\/"));
        // The user root lies in the per-user area.
        CString root;
        ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"UserBitmapThumbnailDir", root, TRUE));
        m_userRoot = VnToNativePath(root.GetString());
        fs::create_directories(m_userRoot / "Mine");
        table.Load();
        // Later code relies on these indices. A fatal failure in SetUp makes GoogleTest skip the
        // test body, though TearDown still runs.
        ASSERT_EQ(table.GetCount(), 2);
        ASSERT_FALSE(table.IsUserCategory(0));
        ASSERT_TRUE(table.IsUserCategory(1));
    }
    void TearDown() override
    {
        // Both singletons are emptied before the base fixture goes down, the reverse of the order
        // in SetUp.
        table.Clear();
        CBitmapTableVn::Instance().RemoveAll();
        CoreTest::TearDown();
    }

    fs::path UserPath(const char* name) const { return m_userRoot / name; }

    CBitmapCategoryTable& table { CBitmapCategoryTable::Instance() };
    TestSupport::TempFolder m_preset;
    fs::path m_userRoot;
    // Source pictures get a folder apart from both category roots. Their files need not exist,
    // because AddBitmap is handed the picture together with the path.
    TestSupport::TempFolder m_pictures;
};

TEST_F(BitmapCategoryTest, ThumbnailsRecordTheSourceAndAScaledImage)
{
    const CString source = Win(m_pictures.Native("wood.jpg"));
    // The expected sizes fit a box of 85 x 64 with the proportions kept. 170 x 64 needs the factor
    // 0.5 for its width and becomes 85 x 32.
    ASSERT_TRUE(table.AddBitmap(source, 1, *Picture(170, 64)));
    // AddBitmap writes the thumbnail file; the category is scanned again before its count and
    // names are asked for.
    table.Rescan(1);
    ASSERT_EQ(table.GetBitmapCount(1), 1);
    // The dot of the source name becomes an underscore, so wood.jpg and wood.png get different
    // thumbnails.
    EXPECT_EQ(table.GetBitmapName(1, 0), CString(L"wood_jpg"));
    EXPECT_EQ(table.GetSourcePath(1, 0), source);
    Kernel::CPtr<QuarnGDI::CLtBitmap> image = table.LoadCategoryBitmap(1, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 85);
    EXPECT_EQ(image->Height(), 32);
    std::unique_ptr<CFillSharedBitmap> fill(table.CreateFill(1, 0));
    ASSERT_NE(fill, nullptr);

    // Other shapes of picture: portrait, and small ones enlarged.
    const struct {
        int w, h, tw, th;
    } sizes[] = { { 64, 128, 32, 64 }, { 40, 20, 85, 42 } };
    // 64 x 128 is bound by its height: 64 / 128 gives 32 x 64. 40 x 20 is bound by its width: 85 /
    // 40 is 2.125, and 20 * 2.125 = 42.5 is cut to 42.
    for (const auto& s : sizes) {
        std::vector<BYTE> file;
        ASSERT_TRUE(CBitmapCategoryTable::EncodeThumbnail(*Picture(s.w, s.h), file));
        Kernel::CPtr<QuarnGDI::CLtBitmap> decoded = new QuarnGDI::CLtBitmap;
        ASSERT_TRUE(decoded->LoadFromMemory(file.data(), file.size(), 24));
        EXPECT_EQ(decoded->Width(), s.tw);
        EXPECT_EQ(decoded->Height(), s.th);
    }

    // Written while authoring, a thumbnail keeps only the relative path:
    // a user category then knows no source.
    table.SetAuthoring(true);
    ASSERT_TRUE(table.AddBitmap(Win(m_pictures.Native("oak.png")), 1, *Picture(10, 10)));
    // The flag sits in the singleton, so it is switched off before the checks that read the
    // thumbnail back.
    table.SetAuthoring(false);
    table.Rescan(1);
    ASSERT_EQ(table.GetBitmapCount(1), 2);
    // The new thumbnail comes before wood_jpg, so an index taken before a rescan may name another
    // picture after it.
    EXPECT_EQ(table.GetBitmapName(1, 0), CString(L"oak_png"));
    EXPECT_TRUE(table.GetSourcePath(1, 0).IsEmpty());
    CString absolute, relative;
    ASSERT_TRUE(CBitmapCategoryTable::ReadThumbnailPaths(table.GetThumbnailPath(1, 0), absolute, relative));
    EXPECT_EQ(relative, CString(L"\\Mine\\oak.png"));
}

TEST_F(BitmapCategoryTest, DuplicatesCompareTheThumbnailNameWithoutCase)
{
    ASSERT_TRUE(table.AddBitmap(Win(m_pictures.Native("Wood.JPG")), 1, *Picture(8, 8)));
    table.Rescan(1);
    EXPECT_TRUE(table.HasThumbnailFor(1, Win(m_pictures.Native("wood.jpg"))));
    // The folder plays no part in the comparison: both paths lead to the thumbnail name wood_jpg,
    // apart from case.
    EXPECT_TRUE(table.HasThumbnailFor(1, L"C:\\elsewhere\\WOOD.jpg"));
    // Another extension is another thumbnail.
    EXPECT_FALSE(table.HasThumbnailFor(1, Win(m_pictures.Native("wood.png"))));
    // Without an extension the underscore stays with nothing after it.
    EXPECT_EQ(CBitmapCategoryTable::ThumbnailNameFor(L"C:\\x\\plain"), CString(L"plain_.thm"));
}

TEST_F(BitmapCategoryTest, PathsThatDoNotFitAreRefusedNotCut)
{
    // "C:\" + a folder + "\x.png": 9 bytes besides the folder's name.
    auto pathOf = [](int bytes) { return L"C:\\" + CString(L'b', bytes - 9) + L"\\x.png"; };
    const struct {
        const char* what;
        CString path;
    } refused[] = {
        { "too long", pathOf(CBitmapCategoryTable::MaxPathBytes + 1) },
        { "outside the code page", L"C:\\pictures\\\x6728\x76EE.png" },
    };
    // The first path is one byte over the bound, the second holds characters the code page cannot
    // express. Storing either in part would record a path to some other file.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(table.AddBitmap(c.path, 1, *Picture(8, 8)));
    }
    // The scan reads the folder again, so a count of 0 also shows that a refused picture leaves no
    // thumbnail file behind.
    table.Rescan(1);
    EXPECT_EQ(table.GetBitmapCount(1), 0);
    // At the bound a path is written whole.
    const CString fits = pathOf(CBitmapCategoryTable::MaxPathBytes);
    ASSERT_TRUE(table.AddBitmap(fits, 1, *Picture(8, 8)));
    table.Rescan(1);
    EXPECT_EQ(table.GetSourcePath(1, 0), fits);
}

TEST_F(BitmapCategoryTest, ThumbnailLengthsAreCheckedAgainstTheFile)
{
    ASSERT_TRUE(table.AddBitmap(Win(m_pictures.Native("wood.jpg")), 1, *Picture(30, 30)));
    table.Rescan(1);
    const fs::path file = UserPath("Mine/wood_jpg.thm");
    const std::vector<BYTE> good = FileBytes(file);
    ASSERT_GT(good.size(), 12u);
    // Each case starts from a fresh copy of the good bytes, so only one field is wrong at a time.
    auto withDword = [&](size_t at, DWORD value) {
        std::vector<BYTE> bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const DWORD pathLength = *reinterpret_cast<const DWORD*>(good.data());
    // The image length lies after the first length field, the bytes that field counts and four
    // bytes more. With a path length of 40 it is at offset 48.
    const size_t imageAt = 4 + pathLength + 4;
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } damaged[] = {
        { "path length past the end", withDword(0, 0xFFFFFFF0u) },
        { "image length past the end", withDword(imageAt, DWORD(good.size())) },
        { "truncated image", std::vector<BYTE>(good.begin(), good.end() - 10) },
        { "truncated field", std::vector<BYTE>(good.begin(), good.begin() + 2) },
    };
    // The file keeps its name, so index 0 stays valid without a rescan. The damage shows as a null
    // result, not as an exception.
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, c.bytes);
        EXPECT_EQ(table.LoadCategoryBitmap(1, 0), nullptr);
        EXPECT_EQ(table.CreateFill(1, 0), nullptr);
    }
    // The loop leaves a file of two bytes, so the damaged path length is written again for the
    // path reader.
    WriteBytes(file, withDword(0, 0xFFFFFFF0u));
    EXPECT_TRUE(table.GetSourcePath(1, 0).IsEmpty());
}

TEST_F(BitmapCategoryTest, HostileCategoryNamesAreRefused)
{
    const wchar_t* hostile[] = { L"", L".", L"..", L"a\\b", L"a/b", L"..\\Woods", L"../escape", L"C:", L"dots...", L"tab\tname" };
    // IsSafeName is checked beside NewCategory to show that the name alone is the reason, whatever
    // folders exist.
    for (const wchar_t* name : hostile) {
        EXPECT_FALSE(table.NewCategory(name)) << CStringA(name).GetString();
        EXPECT_FALSE(CBitmapCategoryTable::IsSafeName(name)) << CStringA(name).GetString();
    }
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_FALSE(fs::exists(UserPath("../escape")));
    // A name a preset category has is taken.
    EXPECT_FALSE(table.NewCategory(L"Woods"));

    ASSERT_TRUE(table.NewCategory(L"Stones"));
    ASSERT_EQ(table.GetCount(), 3);
    ASSERT_TRUE(table.AddBitmap(Win(m_pictures.Native("slate.png")), 2, *Picture(8, 8)));
    // A neighbour whose name shares the prefix stays when Stones goes.
    ASSERT_TRUE(table.NewCategory(L"Stones2"));
    ASSERT_TRUE(table.AddBitmap(Win(m_pictures.Native("flint.png")), 3, *Picture(8, 8)));
    // The category about to go is made current, so the deletion has to move the current index; it
    // falls back to 0.
    table.SetCurrentFillCategory(2);
    ASSERT_TRUE(table.DeleteCategory(2));
    EXPECT_EQ(table.GetCurrentFillCategory(), 0);
    EXPECT_FALSE(fs::exists(UserPath("Stones")));
    EXPECT_TRUE(fs::exists(UserPath("Stones2/flint_png.thm")));
    EXPECT_TRUE(fs::exists(UserPath("Mine")));

    // Preset categories are never deleted.
    EXPECT_FALSE(table.DeleteCategory(0));
    EXPECT_TRUE(fs::exists(m_preset.Native("Woods")));
    EXPECT_EQ(table.GetCategoryName(0), CString(L"Woods"));
}

} // namespace
