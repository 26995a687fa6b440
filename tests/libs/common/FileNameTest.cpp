// File names: their parts, joining that never leaves the folder, the per-user
// area, and saving that replaces a file only with a complete new one.
#include "CommonTestSupport.h"

#include <Common/FileName.h>

#include <afx.h>

namespace {

// A text followed by a number, with a switch that makes storing fail between the two. The save
// tests use it to stop a write after some data has already gone into the archive.
class CBlob : public CObject
{
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_text;
            if (m_failAfterText)
                AfxThrowArchiveException(CArchiveException::genericException);
            ar << m_number;
        } else {
            ar >> m_text >> m_number;
        }
    }
    CString m_text;
    int m_number { 0 };
    bool m_failAfterText { false };
};

// Sorted, because directory iteration has no fixed order. Comparing the whole listing also reveals
// temporary files left behind by a save.
std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FileName, Parts)
{
    // The title is the name with its extension, and the last dot splits them: a.b.tar gives a.b
    // and tar. A dot in a folder does not count, so C:\Dir.d\file has no extension. A path ending
    // in a separator has a folder and nothing else.
    const struct {
        const wchar_t *path, *folder, *title, *name, *ext;
    } cases[] = {
        { L"C:\\Data\\Drawing.vnd", L"C:\\Data", L"Drawing.vnd", L"Drawing", L"vnd" },
        { L"/home/u/a.b.tar", L"/home/u", L"a.b.tar", L"a.b", L"tar" },
        { L"C:\\Data\\No extension", L"C:\\Data", L"No extension", L"No extension", L"" },
        { L"plain.txt", L"", L"plain.txt", L"plain", L"txt" },
        { L"C:\\Dir.d\\file", L"C:\\Dir.d", L"file", L"file", L"" },
        { L"C:\\Data\\", L"C:\\Data", L"", L"", L"" },
        { L"", L"", L"", L"", L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QCFileName name(c.path);
        EXPECT_STREQ(name.GetPath(), c.folder);
        EXPECT_STREQ(name.GetTitle(), c.title);
        EXPECT_STREQ(name.GetName(), c.name);
        EXPECT_STREQ(name.GetExt(), c.ext);
        // The static form must agree with the member.
        EXPECT_STREQ(QCFileName::GetExt(c.path), c.ext);
    }

    QCFileName name(L"C:\\Data\\Drawing.vnd");
    // The leading dot is optional and is not doubled.
    name.SetExt(L".vna");
    EXPECT_STREQ(name, L"C:\\Data\\Drawing.vna");
    // Null takes the extension away together with its dot.
    name.SetExt(nullptr);
    EXPECT_STREQ(name, L"C:\\Data\\Drawing");
    EXPECT_TRUE(name.SetTitle(L"Other.vnd"));
    EXPECT_STREQ(name, L"C:\\Data\\Other.vnd");
    // A title that contains a path is refused.
    EXPECT_FALSE(name.SetTitle(L"..\\escape"));
}

TEST(FileName, JoinKeepsNamesInsideTheFolder)
{
    // An empty result means the join was refused. That happens for parts that climb with "..",
    // absolute names, drive letters, doubled or trailing separators, and an empty folder or name.
    // The extension is checked as well: x\..\y is refused. A name of three dots is an ordinary
    // one, and "plt" and ".plt" give the same path.
    const struct {
        const wchar_t *folder, *name, *ext, *joined;
    } cases[] = {
        { L"C:\\Fills", L"LinearFills", nullptr, L"C:\\Fills\\LinearFills" },
        { L"C:\\Fills\\", L"Linear", L"plt", L"C:\\Fills\\Linear.plt" },
        { L"C:\\Fills", L"Linear", L".plt", L"C:\\Fills\\Linear.plt" },
        { L"C:\\Fills", L"Sub\\Linear", L"", L"C:\\Fills\\Sub\\Linear" },
        { L"C:\\Fills", L"..\\..\\etc\\passwd", nullptr, L"" },
        { L"C:\\Fills", L"a\\..\\..\\b", nullptr, L"" },
        { L"C:\\Fills", L"..", nullptr, L"" },
        { L"C:\\Fills", L"\\etc\\passwd", nullptr, L"" },
        { L"C:\\Fills", L"/etc/passwd", nullptr, L"" },
        { L"C:\\Fills", L"D:\\x", nullptr, L"" },
        { L"C:\\Fills", L"a\\\\b", nullptr, L"" },
        { L"C:\\Fills", L"dir\\", nullptr, L"" },
        { L"C:\\Fills", L"", nullptr, L"" },
        { L"C:\\Fills", L"name", L"x\\..\\y", L"" },
        { L"", L"name", nullptr, L"" },
        { L"C:\\Fills", L"...", nullptr, L"C:\\Fills\\..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(QCFileName(c.folder, c.name, c.ext), c.joined);
    }
}

using FileNameFileTest = CommonTest;

TEST_F(FileNameFileTest, SaveAndLoadAnObject)
{
    const QCFileName file(Win(m_root / "data"), L"settings", L"dat");
    CBlob saved;
    // The omega lies outside Latin-1, so a save that narrowed the text to one byte per character
    // would be noticed.
    saved.m_text = L"\u03A9 text";
    saved.m_number = 77;
    ASSERT_TRUE(file.Save(saved));
    CBlob loaded;
    ASSERT_TRUE(file.Load(loaded));
    EXPECT_STREQ(loaded.m_text, L"\u03A9 text");
    EXPECT_EQ(loaded.m_number, 77);
    EXPECT_EQ(Entries(m_root / "data"), (std::vector<std::string> { "settings.dat" })) << "no temporary left";
    // Compared with the size the file system reports, not with a fixed number, so the test does
    // not depend on the object's form.
    EXPECT_EQ(file.GetSize(), static_cast<LONGLONG>(std::filesystem::file_size(m_root / "data" / "settings.dat")));
}

TEST_F(FileNameFileTest, FailedSaveLeavesTheOldFile)
{
    const QCFileName file(Win(m_root / "data"), L"settings", L"dat");
    CBlob blob;
    blob.m_text = L"old";
    ASSERT_TRUE(file.Save(blob));
    // The raw bytes are kept, so the checks below would notice even a partial overwrite.
    const std::string before = ReadText(m_root / "data" / "settings.dat");

    // The object fails half-way through its form.
    blob.m_text = L"new";
    blob.m_failAfterText = true;
    // The object's archive exception does not reach the caller: Save answers FALSE.
    EXPECT_FALSE(file.Save(blob));
    EXPECT_EQ(ReadText(m_root / "data" / "settings.dat"), before);

    // The disk refuses the new file: the folder cannot take one.
    blob.m_failAfterText = false;
    const QCFileName elsewhere(Win(m_root / "missing folder"), L"settings", L"dat");
    EXPECT_FALSE(elsewhere.Save(blob));
    // Neither failed save may leave a partial or temporary file beside the old one.
    EXPECT_EQ(Entries(m_root / "data"), (std::vector<std::string> { "settings.dat" }));

    // A read-only file is not replaced.
    std::filesystem::permissions(m_root / "data" / "settings.dat", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // On POSIX, renaming over a file needs write access to the folder, not to the file, so a
    // replacement by rename would succeed here unless the file's own permission is respected.
    EXPECT_FALSE(file.Save(blob));
    EXPECT_EQ(ReadText(m_root / "data" / "settings.dat"), before);

    // A name that would leave its folder is never written.
    EXPECT_FALSE(QCFileName(Win(m_root / "data"), L"..\\escaped", L"dat").Save(blob));
    // This is where the name would have landed: one level above data, with the extension added.
    EXPECT_FALSE(std::filesystem::exists(m_root / "escaped.dat"));
}

TEST_F(FileNameFileTest, SaveKeepsTheFilesPermissions)
{
    const QCFileName file(Win(m_root / "data"), L"shared", L"dat");
    CBlob blob;
    blob.m_text = L"first";
    ASSERT_TRUE(file.Save(blob));
    namespace fs = std::filesystem;
    const fs::path path = m_root / "data" / "shared.dat";
    // A mode of 0640, set by hand so that it can be told from the mode a newly created file is
    // given.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    blob.m_text = L"second";
    ASSERT_TRUE(file.Save(blob));
    // Exact equality: the second save may neither drop the group's read access nor add any other.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CBlob loaded;
    ASSERT_TRUE(file.Load(loaded));
    EXPECT_STREQ(loaded.m_text, L"second");
    EXPECT_EQ(Entries(m_root / "data"), (std::vector<std::string> { "shared.dat" })) << "no temporary left";
}

TEST_F(FileNameFileTest, DamagedFilesDoNotLoad)
{
    const std::filesystem::path path = m_root / "data" / "damaged.dat";
    // The first three bytes announce a Unicode string and the fourth a length of 0x40, or 64
    // characters, but the data ends there. Reading the text runs into the end of the file, which
    // Load reports as FALSE.
    WriteText(path, std::string("\xFF\xFE\xFF\x40", 4));
    CBlob blob;
    EXPECT_FALSE(QCFileName(Win(path)).Load(blob));
    EXPECT_FALSE(QCFileName(Win(m_root / "data" / "missing.dat")).Load(blob));
    // An empty name fails in the same way as a missing file.
    EXPECT_FALSE(QCFileName().Load(blob));
}

TEST_F(FileNameFileTest, FileQueries)
{
    const std::filesystem::path path = m_root / "data" / "clip.avi";
    WriteText(path, "12345");
    const QCFileName file(Win(path));
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetSize(), 5);
    FILETIME created {}, accessed {}, written {};
    ASSERT_TRUE(QCFileName::GetFileTime(Win(path), &created, &accessed, &written));
    // A FILETIME is one 64-bit number in two halves, so the time is set if either half is
    // non-zero.
    EXPECT_NE(written.dwLowDateTime | written.dwHighDateTime, 0u);
    // Times the caller does not want may be null.
    EXPECT_TRUE(QCFileName::GetFileTime(Win(path), nullptr, nullptr, &written));
    EXPECT_TRUE(file.DeleteFile());
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(QCFileName::GetFileTime(Win(path), &created, &accessed, &written));
    // -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(file.GetSize(), -1);

    // The call creates the file as well as naming it, so the name is taken at once and the caller
    // has to delete the file.
    const CString first = QCFileName::GetNewTempFileName(), second = QCFileName::GetNewTempFileName();
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QCFileName::Exists(first));
    // GetPath drops the final separator while GetTempPathName keeps it, hence the one added here.
    EXPECT_STREQ(QCFileName::GetPath(first) + L"\\", QCFileName::GetTempPathName());
    QCFileName::DeleteFile(first);
    QCFileName::DeleteFile(second);

    // None of the three levels exists beforehand, so the missing parents must be made too.
    EXPECT_TRUE(QCFileName::CreateFolder(Win(m_root / "a" / "b" / "c")));
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "a" / "b" / "c"));
}

TEST_F(FileNameFileTest, MakeUniqueNumbersTakenNames)
{
    const std::filesystem::path taken = m_root / "data" / "movie.mov";
    QCFileName free(Win(m_root / "data" / "free.mov"));
    // A name that is not taken stays as it is.
    free.MakeUnique();
    EXPECT_STREQ(free, Win(m_root / "data" / "free.mov"));
    WriteText(taken, "1");
    // With movie.mov and movie (2).mov both taken, counting goes on to 3. The number goes before
    // the extension.
    WriteText(m_root / "data" / "movie (2).mov", "2");
    QCFileName name(Win(taken));
    name.MakeUnique();
    EXPECT_STREQ(name, Win(m_root / "data" / "movie (3).mov"));
    WriteText(m_root / "data" / "plain", "3");
    // Without an extension the number simply ends the name. The static form returns the result.
    EXPECT_STREQ(QCFileName::MakeUnique(Win(m_root / "data" / "plain")), Win(m_root / "data" / "plain (2)"));
}

TEST_F(FileNameFileTest, PerUserFoldersStayInTheArea)
{
    QCAppUserFile& files = QCAppUserFile::Instance();
    CString folder;
    // Without a third argument the folder is created if it is absent.
    ASSERT_TRUE(files.GetUserFolderName(L"Recent", folder));
    EXPECT_STREQ(folder, Win(UserArea() / "Recent"));
    EXPECT_TRUE(std::filesystem::is_directory(UserArea() / "Recent"));

    CString untouched(L"untouched");
    // On failure the output keeps its old value, so a caller's default survives.
    EXPECT_FALSE(files.GetUserFolderName(L"..\\..\\Outside", untouched));
    EXPECT_STREQ(untouched, L"untouched");
    EXPECT_FALSE(files.GetUserFolderName(L"Absent", untouched, FALSE)) << "not made without create";

    // A folder named by the registry: relative names join the area, paths
    // outside it are not followed, and the folder found is written back.
    QCRegistry& reg = QCAppRegistry::Instance().GetRegistry(0);
    reg.Set(L"Directories", L"FillsDir", L"My Fills");
    ASSERT_TRUE(files.GetUserRegFolder(L"Directories", L"FillsDir", folder, TRUE));
    EXPECT_STREQ(folder, Win(UserArea() / "My Fills"));

    reg.Set(L"Directories", L"PalettesDir", Win(m_root / "elsewhere"));
    // The registered path lies outside the area, so the folder becomes Palettes inside it, which
    // is the value's name without "Dir".
    ASSERT_TRUE(files.GetUserRegFolder(L"Directories", L"PalettesDir", folder, TRUE));
    EXPECT_STREQ(folder, Win(UserArea() / "Palettes"));
    // The corrected path replaces the bad one in the registry, so a later read finds the folder
    // actually in use.
    EXPECT_STREQ(reg.GetString(L"Directories", L"PalettesDir"), Win(UserArea() / "Palettes"));
    EXPECT_FALSE(std::filesystem::exists(m_root / "elsewhere"));

    // Three steps up would leave the area, so the default name, Dock.bin, is used in its place.
    reg.Set(L"Directories", L"DockFile", L"..\\..\\..\\dock.bin");
    QCFileName file;
    ASSERT_TRUE(files.GetUserRegFile(L"Directories", L"DockFile", file, L"Dock.bin", FALSE));
    EXPECT_STREQ(file, Win(UserArea() / "Dock.bin"));
    // With neither a registry value nor a default name there is nothing to build a path from.
    EXPECT_FALSE(files.GetUserRegFile(L"Directories", L"Nothing", file, nullptr, FALSE));
}
