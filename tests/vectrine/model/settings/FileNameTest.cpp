/*
 * Checks how paths are split, joined, looked up on disk and resolved against folders named in the
 * registry, and how texts are fetched from the program's resources. The path tests at the start
 * work on strings alone and need no fixture. Those that touch files or the registry build on
 * CoreTest and put their files under its m_root. The registry lookups share a fixture that
 * registers one folder, and they tell three outcomes apart: a full path, a path still carrying its
 * folder's name, and an empty path for one that is refused.
 */
#include "../CoreTestSupport.h"

#include "model/base/ResourceString.h"
#include "model/settings/FileName.h"
#include "model/settings/RegistryKey.h"

#include <afxwin.h>

namespace {

TEST(FileNameTest, PartsOfAPath)
{
    // The extension starts at the last dot of the last component, so the dot in "C:\a.b\c" does
    // not count and "archive.tar.gz" gives "gz". The title is the name without its extension, but
    // it is empty when there is no extension, as for "readme". A path that ends in a backslash has
    // no name and keeps that backslash in its folder.
    const struct {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* title;
    } cases[] = {
        { L"C:\\a.b\\c", L"", L"c", L"C:\\a.b", L"" },
        { L"c.TXT", L"TXT", L"c.TXT", L"", L"c" },
        { L"readme", L"", L"readme", L"", L"" },
        { L"C:\\x\\archive.tar.gz", L"gz", L"archive.tar.gz", L"C:\\x", L"archive.tar" },
        { L"C:name.vnd", L"vnd", L"name.vnd", L"C:", L"name" },
        { L"C:\\folder\\", L"", L"", L"C:\\folder\\", L"" },
        { L"", L"", L"", L"", L"" },
    };
    // GetPathExtension must agree with the class on every row, so a change to one has to be made
    // in the other too.
    for (const auto& c : cases) {
        const CFileName file(c.path);
        EXPECT_EQ(file.GetExtension(), CString(c.extension)) << c.path;
        EXPECT_EQ(file.GetName(), CString(c.name)) << c.path;
        EXPECT_EQ(file.GetFolder(), CString(c.folder)) << c.path;
        EXPECT_EQ(file.GetTitle(), CString(c.title)) << c.path;
        EXPECT_EQ(GetPathExtension(c.path), CString(c.extension)) << c.path;
    }
}

TEST(FileNameTest, SetExtensionWithOrWithoutItsDot)
{
    // Null and an empty string both remove the extension along with its dot. In the last row the
    // only dot belongs to the folder, so ".vnd" is appended and "a.b" stays whole.
    const struct {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* result;
    } cases[] = {
        { L"C:\\x\\pic.bmp", L".png", L"C:\\x\\pic.png" },
        { L"C:\\x\\pic.bmp", L"png", L"C:\\x\\pic.png" },
        { L"C:\\x\\pic.bmp", nullptr, L"C:\\x\\pic" },
        { L"C:\\x\\pic.bmp", L"", L"C:\\x\\pic" },
        { L"C:\\a.b\\pic", L"vnd", L"C:\\a.b\\pic.vnd" },
    };
    for (const auto& c : cases) {
        CFileName file(c.path);
        file.SetExtension(c.extension);
        EXPECT_EQ(file.GetPath(), CString(c.result)) << c.path;
    }
}

TEST(FileNameTest, CombineJoinsWithOneSeparator)
{
    // Leading backslashes of the name and leading dots of the extension are dropped before one of
    // each is put in: "C:\x\", "\y" and "..z" give "C:\x\y.z". No separator is added after an
    // empty folder, and an extension of dots alone adds nothing. With an empty name the extension
    // goes straight onto the folder, giving "C:\x.txt".
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* extension;
        const wchar_t* result;
    } cases[] = {
        { L"C:\\x\\", L"\\y", L"..z", L"C:\\x\\y.z" },
        { L"C:\\x", L"y", L"z", L"C:\\x\\y.z" },
        { L"", L"\\\\y", nullptr, L"y" },
        { L"C:\\x", nullptr, L"...", L"C:\\x" },
        { L"C:\\x", L"", L"txt", L"C:\\x.txt" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileName(c.folder, c.name, c.extension).GetPath(), CString(c.result)) << c.folder << " " << c.name;
        EXPECT_EQ(CombinePath(c.folder, c.name, c.extension), CString(c.result));
    }
}

TEST(FileNameTest, AppendPathComponentAddsABackslashOnlyWhereNeeded)
{
    // "C:a" is a path relative to the current folder of drive C. A backslash here would turn it
    // into a path from the root.
    EXPECT_EQ(AppendPathComponent(L"C:", L"a"), CString(L"C:a"));
    EXPECT_EQ(AppendPathComponent(L"C:\\x\\", L"a"), CString(L"C:\\x\\a"));
    EXPECT_EQ(AppendPathComponent(L"C:\\x", L"a"), CString(L"C:\\x\\a"));
    EXPECT_EQ(AppendPathComponent(L"", L"a"), CString(L"a"));
}

class FileNameDiskTest : public CoreTest
{
};

TEST_F(FileNameDiskTest, ExistenceAndNonEmptyFiles)
{
    WriteText(m_root / "files" / "full.txt", "x");
    WriteText(m_root / "files" / "empty.txt", "");
    EXPECT_TRUE(CFileName(Win(m_root / "files" / "full.txt")).IsNonEmptyFile());
    EXPECT_FALSE(CFileName(Win(m_root / "files" / "empty.txt")).IsNonEmptyFile());
    EXPECT_TRUE(CFileName(Win(m_root / "files" / "empty.txt")).Exists());
    EXPECT_TRUE(CFileName(Win(m_root / "files")).Exists());
    // A folder exists but is not a file, so Exists and IsNonEmptyFile give different answers for
    // the same path.
    EXPECT_FALSE(CFileName(Win(m_root / "files")).IsNonEmptyFile());
    EXPECT_FALSE(CFileName(Win(m_root / "files" / "none.txt")).Exists());
    EXPECT_FALSE(CFileName().Exists());

    EXPECT_TRUE(LocateFile(Win(m_root / "files" / "full.txt")));
    // LocateFile asks for content, not just existence, so an empty file counts as not found.
    EXPECT_FALSE(LocateFile(Win(m_root / "files" / "empty.txt")));
    // With TRUE as the fourth argument a folder is accepted, although IsNonEmptyFile is false for
    // it.
    EXPECT_TRUE(LocateFile(Win(m_root / "files"), nullptr, nullptr, TRUE));
    // A fixed drive never asks for a medium.
    EXPECT_FALSE(LocateFile(Win(m_root / "files" / "none.txt"), L"Install disk"));
}

TEST_F(FileNameDiskTest, TempNamesAreNewAndRemovedUnlessKept)
{
    CFileName kept;
    // TRUE leaves the new file on disk, so the test has to delete it at the end. Without it only
    // the name remains, and the caller must create the file.
    ASSERT_TRUE(kept.MakeTempName(TRUE));
    EXPECT_TRUE(kept.Exists());
    CFileName dropped;
    ASSERT_TRUE(dropped.MakeTempName());
    EXPECT_FALSE(dropped.Exists());
    EXPECT_NE(kept.GetPath(), dropped.GetPath());
    ::DeleteFileW(kept);
}

TEST_F(FileNameDiskTest, CurrentFolderAndDriveRoot)
{
    EXPECT_TRUE(CFileName::GetCurrentFolder().Exists());
    EXPECT_EQ(CFileName(L"C:\\x\\y").GetDriveRoot(), CString(L"C:\\"));
}

class LocateInRegistryTest : public CoreTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because m_root is used right after it. The secret file lies
        // beside the shapes folder, one level above what lookups may reach.
        CoreTest::SetUp();
        std::filesystem::create_directories(m_root / "shapes");
        WriteText(m_root / "shapes" / "star.shp", "star");
        WriteText(m_root / "shapes" / "sub" / "empty.shp", "");
        WriteText(m_root / "secret.txt", "secret");
        m_folder = Win(m_root / "shapes");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // ShapesDir being registered.
        ASSERT_TRUE(GetRegistryKey(REGKEY_MACHINE_PRODUCT)->SetString(L"Directories", L"ShapesDir", m_folder));
    }

    CString m_folder;
};

TEST_F(LocateInRegistryTest, FindsFilesInTheNamedFolder)
{
    CFileName file;
    EXPECT_TRUE(file.LocateInRegistryDirectory(L"ShapesDir", L"star.shp", TRUE));
    EXPECT_EQ(file.GetPath(), m_folder + L"\\star.shp");

    // A leading %name% in the path decides the folder, and the first argument is then not used, so
    // the unregistered "Unused" does no harm.
    EXPECT_TRUE(file.LocateInRegistryDirectory(L"Unused", L"%ShapesDir%\\star.shp", TRUE));
    EXPECT_EQ(file.GetPath(), m_folder + L"\\star.shp");

    // Without the check a missing file is still the answer; with it, not.
    EXPECT_TRUE(file.LocateInRegistryDirectory(L"ShapesDir", L"none.shp"));
    // The check wants a file with content: this one exists but is empty.
    EXPECT_FALSE(file.LocateInRegistryDirectory(L"ShapesDir", L"sub\\empty.shp", TRUE));
}

TEST_F(LocateInRegistryTest, AbsolutePathsAreTakenAsTheyAre)
{
    CFileName file;
    EXPECT_TRUE(file.LocateInRegistryDirectory(L"ShapesDir", L"C:\\elsewhere\\a.shp"));
    EXPECT_EQ(file.GetPath(), CString(L"C:\\elsewhere\\a.shp"));
    // A path from the root counts as absolute even without a drive. It is returned unchanged and
    // no folder is put before it.
    EXPECT_TRUE(file.LocateInRegistryDirectory(L"ShapesDir", L"\\root.shp"));
    EXPECT_EQ(file.GetPath(), CString(L"\\root.shp"));
}

TEST_F(LocateInRegistryTest, AMissingFolderGivesTheNamedForm)
{
    CFileName file;
    // The call fails, but it still leaves a usable path that names the folder, so the file can be
    // looked for again once the folder is known. A caller must go by the result, not by whether
    // the path is empty.
    EXPECT_FALSE(file.LocateInRegistryDirectory(L"FontsDir", L"a.ttf"));
    EXPECT_EQ(file.GetPath(), CString(L"%FontsDir%\\a.ttf"));
    // The backslash missing after the closing percent sign is added, so both spellings end in the
    // same form.
    EXPECT_FALSE(file.LocateInRegistryDirectory(L"Unused", L"%ClipartDir%pic.wmf"));
    EXPECT_EQ(file.GetPath(), CString(L"%ClipartDir%\\pic.wmf"));

    // An empty folder would make the path relative to wherever the program runs.
    ASSERT_TRUE(GetRegistryKey(REGKEY_MACHINE_PRODUCT)->SetString(L"Directories", L"EmptyDir", L""));
    EXPECT_FALSE(file.LocateInRegistryDirectory(L"EmptyDir", L"a.txt"));
    EXPECT_EQ(file.GetPath(), CString(L"%EmptyDir%\\a.txt"));
}

TEST_F(LocateInRegistryTest, PathsThatLeaveTheFolderAreRefused)
{
    // Each path ends above the folder once its steps are counted: "sub\..\..\secret.txt" goes one
    // down and two up. In the last row the doubled backslash must not count as a level, or two
    // down and two up would seem to stay inside. "%ShapesDir%.." climbs without any separator of
    // its own.
    const wchar_t* hostile[] = {
        L"..\\secret.txt",
        L"sub\\..\\..\\secret.txt",
        L"%ShapesDir%\\..\\secret.txt",
        L"%ShapesDir%..",
        L"sub\\\\..\\..\\secret.txt",
    };
    for (const wchar_t* path : hostile) {
        CFileName file;
        EXPECT_FALSE(file.LocateInRegistryDirectory(L"ShapesDir", path)) << path;
        // A refused path is cleared, unlike one whose folder is merely unknown, so nothing is left
        // for a caller to open by mistake.
        EXPECT_TRUE(file.IsEmpty()) << path;
    }
}

TEST(ResourceStringTest, StringTableEntriesAndMissingOnes)
{
    CResourceString text(6057);
    EXPECT_EQ(text.Get(), CString(L"Disk"));
    // An id without a string gives an empty text, as does an object made without an id, so callers
    // need no separate error path.
    CResourceString missing(59999);
    EXPECT_TRUE(missing.Get().IsEmpty());
    EXPECT_TRUE(CResourceString().Get().IsEmpty());
}

TEST(ResourceStringTest, RawTextComesBackWithLineFeedsAlone)
{
    CResourceString raw(6057);
    EXPECT_EQ(raw.Get(), CString(L"Disk"));
    // SetRaw replaces the text the object already holds. The expected text has bare line feeds and
    // decoded accents, so the result can be used as it is.
    raw.SetRaw(300);
    EXPECT_EQ(raw.Get(), CString(L"first line\nsecond line\n\u00e9t\u00e9\n"));
    CResourceString missing;
    missing.SetRaw(301);
    EXPECT_TRUE(missing.Get().IsEmpty());
}

TEST(ResourceStringTest, SettingsTextsAreAsTheProgramShowsThem)
{
    // The placeholders are compared unfilled, since the code that formats a text relies on their
    // order and kind. Some rows use printf marks, others the numbered inserts of FormatMessage.
    // Filled with "FontsDir" and "a.ttf", the text of 6054 becomes "%FontsDir%\a.ttf", the named
    // form seen in the lookups above.
    const struct {
        UINT id;
        const wchar_t* text;
    } cases[] = {
        { 6000, L"Unknown" },
        { 6051, L"Assertion failed at %s, %d" },
        { 6052, L"Assertion failed" },
        { 6054, L"%%%s%%\\%s" },
        { 6056, L"CD-ROM" },
        { 6058, L"Drive %1!s! is not ready or contains the wrong %2!s!.\n%3!s!" },
        { 6060, L"Drive %1!s! is not ready or contains the wrong %2!s!.\nPlease insert the %2!s! containing\n%3!s!\nand press Retry." },
        { 6139, L"%s: SetAllocSize %d (%d)" },
        { 6144, L"%s: RemoveAt %d,%d (%d)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CResourceString(c.id).Get(), CString(c.text)) << c.id;
}

} // namespace
