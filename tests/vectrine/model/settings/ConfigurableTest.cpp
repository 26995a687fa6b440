/*
 * Checks how settings objects load and save themselves through MFC serialization, either as a
 * registry value or as a file in a per-user folder. Two small classes supply the data: each writes
 * its members in Serialize and fills in known values in SetDefaults, so a test can tell stored
 * data from defaults. The tests usually save with one object and load with a fresh one, so values
 * can pass between them only through the registry or the disk. Missing, damaged and unreachable
 * storage must all end in the defaults, and damaged data must outlive the load that failed on it.
 */
#include "../CoreTestSupport.h"

#include "model/settings/ConfigurableFromFile.h"
#include "model/settings/ConfigurableFromRegistry.h"

#include <Common/AppRegistry.h>
#include <afxarchive.h>

namespace {

// A settings object kept in the registry: a number and a name.
class CRegistrySettings : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CRegistrySettings)
public:
    CString GetValueName() const override { return L"Test Settings"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // The archive holds no member names, so both branches must use the same members in the same
    // order. Swapping number and name in one branch only would make every stored value unreadable.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_number << m_name;
        else
            ar >> m_number >> m_name;
    }
    // 42 and "default" differ from the initial 0 and empty string, so a test can see whether the
    // defaults were taken or the object was left alone. The counter also shows that they were
    // taken once, not twice.
    void SetDefaults() override
    {
        m_number = 42;
        m_name = L"default";
        ++m_defaultsTaken;
    }
    void BeforeLoad() override { ++m_loads; }

    int m_number { 0 };
    CString m_name;
    int m_defaultsTaken { 0 };
    int m_loads { 0 };
};
IMPLEMENT_SERIAL(CRegistrySettings, CObject, 1)

// A table kept in a file of the per-user "Tables" folder.
class CFileSettings : public CObject, public CConfigurableFromFile
{
    DECLARE_SERIAL(CFileSettings)
public:
    // The constructor fixes the file name, while GetValueName names the entry that leads to its
    // folder. Together they give Tables\test.tbl in the user area.
    CFileSettings() : CConfigurableFromFile(L"test.tbl") {}
    CString GetValueName() const override { return m_valueName; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_entries;
        else
            ar >> m_entries;
    }
    void SetDefaults() override { m_entries = 3; }

    int m_entries { 0 };
    // Kept as a member, not a constant, so that a test can point the object at another folder
    // before it loads.
    CString m_valueName { L"TablesDir" };
};
IMPLEMENT_SERIAL(CFileSettings, CObject, 1)

class ConfigurableTest : public CoreTest
{
protected:
    QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
};

// With nothing stored, Load takes the defaults and writes them at once, creating the Misc key. A
// second object then finds them and has no need of SetDefaults.
TEST_F(ConfigurableTest, FirstLoadTakesTheDefaultsAndStoresThem)
{
    CRegistrySettings settings;
    EXPECT_EQ(settings.GetKeyName(), CString(L"Misc"));
    EXPECT_FALSE(Registry().KeyExists(L"Misc"));
    settings.Load();
    EXPECT_EQ(settings.m_defaultsTaken, 1);
    EXPECT_EQ(settings.m_loads, 1);
    EXPECT_EQ(settings.m_number, 42);
    std::vector<CString> names;
    ASSERT_TRUE(Registry().GetValueNameList(L"Misc", names));
    EXPECT_EQ(names, (std::vector<CString> { L"Test Settings" }));

    CRegistrySettings again;
    again.Load();
    EXPECT_EQ(again.m_defaultsTaken, 0);
    EXPECT_EQ(again.m_name, CString(L"default"));
}

TEST_F(ConfigurableTest, SavedSettingsLoadBackUnderTheirKey)
{
    CRegistrySettings settings;
    settings.m_number = 7;
    settings.m_name = L"seven";
    // SaveTo and LoadFrom name the key themselves, in place of the Misc key that GetKeyName
    // returns. The value name stays the same in either case.
    settings.SaveTo(L"Preferences");

    CRegistrySettings loaded;
    loaded.LoadFrom(L"Preferences");
    EXPECT_EQ(loaded.m_defaultsTaken, 0);
    EXPECT_EQ(loaded.m_number, 7);
    EXPECT_EQ(loaded.m_name, CString(L"seven"));
}

TEST_F(ConfigurableTest, AnUnreadableValueGivesTheDefaultsAndIsKeptUntilTheNextSave)
{
    // A plain text value takes the place of the archive, so the value exists but cannot be read as
    // one.
    ASSERT_TRUE(Registry().Set(L"Misc", L"Test Settings", L"not an archive"));
    CRegistrySettings settings;
    settings.Load();
    EXPECT_EQ(settings.m_defaultsTaken, 1);
    EXPECT_EQ(settings.m_number, 42);
    // Unlike a missing value, an unreadable one is not overwritten with the defaults during Load.
    // The second object below therefore meets the same text and takes the defaults again.
    EXPECT_EQ(Registry().GetString(L"Misc", L"Test Settings"), CString(L"not an archive"));

    CRegistrySettings again;
    again.Load();
    EXPECT_EQ(again.m_defaultsTaken, 1);
    again.m_number = 5;
    again.Save();
    // Save puts the old content aside under the value name with ".unreadable" added before the new
    // archive takes its place, so the third object loads 5 without defaults.
    EXPECT_EQ(Registry().GetString(L"Misc", L"Test Settings.unreadable"), CString(L"not an archive"));
    CRegistrySettings saved;
    saved.Load();
    EXPECT_EQ(saved.m_defaultsTaken, 0);
    EXPECT_EQ(saved.m_number, 5);
}

TEST_F(ConfigurableTest, FileSettingsLiveInTheirPerUserFolder)
{
    CFileSettings table;
    EXPECT_EQ(table.GetKeyName(), CString(L"Directories"));
    table.Load();
    EXPECT_EQ(table.m_entries, 3);
    EXPECT_TRUE(std::filesystem::is_regular_file(UserArea() / "Tables" / "test.tbl"));

    table.m_entries = 11;
    table.Save();
    CFileSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_entries, 11);

    EXPECT_TRUE(loaded.DeleteFile());
    EXPECT_FALSE(std::filesystem::exists(UserArea() / "Tables" / "test.tbl"));
    // The file is already gone, so a second deletion reports failure.
    EXPECT_FALSE(loaded.DeleteFile());
}

TEST_F(ConfigurableTest, ADamagedFileGivesTheDefaultsAndStaysAsItWas)
{
    // A single byte is shorter than the four that the int in Serialize needs, so reading must
    // fail.
    WriteText(UserArea() / "Tables" / "test.tbl", "\x01");
    CFileSettings table;
    // 99 is neither the initial 0 nor the default 3. Finding 3 after the load proves that a failed
    // read resets the object and does not leave its old value standing.
    table.m_entries = 99;
    table.Load();
    EXPECT_EQ(table.m_entries, 3);
    EXPECT_EQ(ReadText(UserArea() / "Tables" / "test.tbl"), "\x01");
    // As with the registry, it is the save that moves the damaged content aside, here to a file
    // with ".unreadable" added to its name.
    table.Save();
    EXPECT_EQ(ReadText(UserArea() / "Tables" / "test.tbl.unreadable"), "\x01");
    CFileSettings saved;
    saved.Load();
    EXPECT_EQ(saved.m_entries, 3);
}

TEST_F(ConfigurableTest, AFolderThatCannotBeHadGivesTheDefaults)
{
    // A plain file where the folder should be.
    WriteText(UserArea() / "Blocked", "file");
    CFileSettings table;
    // BlockedDir leads to the folder Blocked, just as TablesDir leads to Tables. A file already
    // has that name, so the folder cannot be made, and the path comes back empty, not half built.
    table.m_valueName = L"BlockedDir";
    EXPECT_TRUE(table.GetFilePath(L"Directories").IsEmpty());
    table.m_entries = 99;
    table.Load();
    EXPECT_EQ(table.m_entries, 3);
    EXPECT_TRUE(CConfigurableFromFile::GetFolder(L"BlockedDir").IsEmpty());
}

TEST_F(ConfigurableTest, ListingsSeparateFilesFromFolders)
{
    WriteText(UserArea() / "Tables" / "a.tbl", "a");
    WriteText(UserArea() / "Tables" / "b.tbl", "b");
    WriteText(UserArea() / "Tables" / "Sub" / "c.tbl", "c");
    WriteText(UserArea() / "secret.txt", "secret");

    CStringList files;
    ASSERT_TRUE(CConfigurableFromFile::ListFiles(files, L"TablesDir"));
    std::vector<CString> names;
    // GetNext returns the current entry and moves pos on; pos becomes null after the last one,
    // which ends the loop.
    for (POSITION pos = files.GetHeadPosition(); pos;)
        names.push_back(files.GetNext(pos));
    // Sorting keeps the comparison independent of the order in which the files are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<CString> { L"a.tbl", L"b.tbl" }));

    CStringList folders;
    CStringList subFiles;
    ASSERT_TRUE(CConfigurableFromFile::ListFolderEntries(folders, subFiles, L"TablesDir"));
    ASSERT_EQ(folders.GetCount(), 1);
    EXPECT_EQ(folders.GetHead(), CString(L"Sub"));
    // Only a.tbl and b.tbl count: Sub goes to the other list, and c.tbl inside it is not reached,
    // since the listing does not descend.
    EXPECT_EQ(subFiles.GetCount(), 2);

    CStringList inSub;
    ASSERT_TRUE(CConfigurableFromFile::ListFiles(inSub, L"TablesDir", L"Sub"));
    ASSERT_EQ(inSub.GetCount(), 1);
    EXPECT_EQ(inSub.GetHead(), CString(L"c.tbl"));

    // A subfolder that climbs out of the folder lists nothing.
    CStringList outside;
    EXPECT_FALSE(CConfigurableFromFile::ListFiles(outside, L"TablesDir", L"..\\.."));
    EXPECT_EQ(outside.GetCount(), 0);
}

} // namespace
