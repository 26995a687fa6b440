// Stored copies of tables that exist but cannot be read: every kind of
// table runs on its defaults, leaves the copy byte for byte as it was,
// names it in one message and sets it aside (never overwrites it) when it
// is next saved. Only a missing copy is written with defaults at once.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/ColourTableVnUser.h"
#include "model/defaults/SynchroniseDefaultsTable.h"
#include "model/tables/brushes/PressureProfileTable.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/InstantEffect.h"
#include "model/tables/gallery/InstantEffectsTable.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>
#include <winreg.h>

namespace damaged_copies {

using Bytes = std::string;

// Global because the message hook is a plain function and cannot capture the fixture. It outlives
// each test, so it is cleared before use.
std::vector<CString> g_messages;

// Takes the place of the message box: keeps the text and answers OK at once, so a test never waits
// for a user.
int RecordMessage(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_messages.emplace_back(text ? text : L"");
    return IDOK;
}

QCRegistry& UserRegistry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

// Reads the raw bytes past the table classes, so a test sees exactly what is stored. An empty
// optional means the key or the value is missing, which is different from a value of zero length.
std::optional<Bytes> ReadValue(LPCTSTR section, LPCTSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(UserRegistry().GetRoot(), UserRegistry().GetSectionPath(section), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<Bytes> bytes;
    // The first query only asks for the size, and the second fills a buffer of that size. The
    // result is cut to the size the second query reports.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        Bytes data(size, '\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS)
            bytes = data.substr(0, size);
    }
    RegCloseKey(key);
    return bytes;
}

void WriteValue(LPCTSTR section, LPCTSTR name, const Bytes& bytes)
{
    HKEY key = nullptr;
    // Creates the section when it is missing and opens it otherwise, so a copy can be planted
    // before any table has saved. A failed assertion here leaves only this helper, and the calling
    // test goes on.
    ASSERT_EQ(RegCreateKeyExW(UserRegistry().GetRoot(), UserRegistry().GetSectionPath(section), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    RegCloseKey(key);
}

// A missing file gives an empty optional, in step with ReadValue, so the tests treat both kinds of
// storage alike.
std::optional<Bytes> ReadFile(const CString& path)
{
    const std::filesystem::path native = VnToNativePath(path.GetString());
    if (!std::filesystem::is_regular_file(native))
        return std::nullopt;
    return TestSupport::ReadFileBytes(native);
}

// Where a kind keeps its copy, and how it is read and written as bytes.
struct Copy {
    std::function<std::optional<Bytes>()> read;
    std::function<void(const Bytes&)> write;
    // Looks under the first set-aside name only, the copy's own name with .unreadable added. A
    // numbered later one is not seen here.
    std::function<std::optional<Bytes>()> readAside;
    std::function<void()> removeAside;
    CString shownAs; // what the message names
};

// The lambdas capture section and name by value, because the returned Copy is used long after the
// arguments are gone. The message is expected to name the full section path, a backslash and the
// value name.
Copy RegistryCopy(const CString& section, const CString& name)
{
    return { [=] { return ReadValue(section, name); }, [=](const Bytes& b) { WriteValue(section, name, b); },
             [=] { return ReadValue(section, name + L".unreadable"); },
             [=] { UserRegistry().DeleteValue(section, name + L".unreadable"); },
             UserRegistry().GetSectionPath(section) + L"\\" + name };
}

// The counterpart for tables kept in files, where the message is expected to show the whole path.
Copy FileCopy(const CString& path)
{
    return { [=] { return ReadFile(path); },
             [=](const Bytes& b) { TestSupport::WriteFileBytes(VnToNativePath(path.GetString()), b); },
             [=] { return ReadFile(path + L".unreadable"); },
             [=] { std::filesystem::remove(VnToNativePath((path + L".unreadable").GetString())); }, path };
}

// The caller owns the returned table. Its single built-in entry is what the defaults of this kind
// consist of, so a table that fell back to them has a count of 1.
CFillTable* MakeFillTable()
{
    auto* table = new CFillTable(L"Gallery.fil");
    table->AddBuiltIn(new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(1, 2, 3))), L"Built in");
    return table;
}

// One kind of table, reduced to the steps the tests share. The steps pass nothing to each other in
// memory; they meet only in the stored copy.
struct TableKind {
    const char* name;
    // A function and not a ready Copy, because the list of kinds is built before any fixture runs,
    // and the registry and folders must be asked for after SetUp.
    std::function<Copy()> where;
    // Stores a copy that differs from the defaults.
    std::function<void()> storeChanged;
    // Loads a fresh table; true when it holds the defaults.
    std::function<bool()> loadsDefaults;
    // Loads, changes and saves, as the user's edit does.
    std::function<void()> edit;
};

// For each kind, storeChanged and edit must both leave something that loadsDefaults can tell from
// the defaults, or the tests prove nothing. Every step builds a new table object, so no state is
// carried over from an earlier load.
const TableKind kKinds[] = {
    { "colour table", [] { return RegistryCopy(L"Colours", L"ColourTable"); },
      [] {
          CColourTableVn table;
          table.SetDefaults();
          // Leaves 19 of the 20 default colours, so the count alone tells the stored table from
          // the defaults.
          table.RemoveAt(0);
          table.Save();
      },
      [] {
          CColourTableVn table;
          table.Load();
          return table.GetCount() == 20;
      },
      [] {
          CColourTableVn table;
          table.Load();
          table.RemoveAt(3);
          table.Save();
      } },
    { "colour scheme", [] { return RegistryCopy(L"Colours", L"DefaultScheme"); },
      [] {
          CColourScheme scheme(L"Mine");
          scheme.Add(QuarnGDI::CRGBColour(RGB(9, 9, 9)));
          scheme.Save();
      },
      [] {
          CColourScheme scheme;
          scheme.Load();
          // The default scheme has ten colours and no name. The stored scheme differs in both, and
          // the edit below differs by its name only, so the name has to be part of the check.
          return scheme.GetCount() == 10 && scheme.GetName().IsEmpty() &&
                 scheme.GetAt(0)->GetName() == L"Scheme Colour 1";
      },
      [] {
          CColourScheme scheme;
          scheme.Load();
          scheme.SetName(L"Edited");
          scheme.Save();
      } },
    { "synchronise switches",
      [] {
          // The table is asked for its own key and value names, so the test follows it if they
          // change.
          CSynchroniseDefaultsTable table;
          return RegistryCopy(table.GetKeyName(), table.GetValueName());
      },
      [] {
          CSynchroniseDefaultsTable table;
          table.SetDefaults();
          // FillColour is on by default and Instant3d is off. This step flips the first and the
          // edit flips the second, and the check looks at both.
          table.Set(CSynchroniseDefaultsTable::FillColour, false);
          table.Save();
      },
      [] {
          CSynchroniseDefaultsTable table;
          table.Load();
          return table.GetCount() == CSynchroniseDefaultsTable::SwitchCount &&
                 table.IsOn(CSynchroniseDefaultsTable::FillColour) &&
                 !table.IsOn(CSynchroniseDefaultsTable::Instant3d);
      },
      [] {
          CSynchroniseDefaultsTable table;
          table.Load();
          table.Set(CSynchroniseDefaultsTable::Instant3d, true);
          table.Save();
      } },
    { "gallery table",
      [] {
          std::unique_ptr<CFillTable> table(MakeFillTable());
          // The table works out its own file path from its key name, so the test looks where Save
          // writes.
          return FileCopy(table->GetFilePath(table->GetKeyName()).GetPathName());
      },
      [] {
          std::unique_ptr<CFillTable> table(MakeFillTable());
          // Stores three entries with the built-in one, against one in the defaults and two after
          // the edit.
          table->Add(new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(4, 5, 6))), L"Mine");
          table->Add(new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(7, 8, 9))), L"Mine too");
          table->Save();
      },
      [] {
          std::unique_ptr<CFillTable> table(MakeFillTable());
          table->Load();
          return table->GetCount() == 1 && table->GetEntryName(0) == L"Built in";
      },
      [] {
          std::unique_ptr<CFillTable> table(MakeFillTable());
          table->Load();
          table->Add(new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(7, 7, 7))), L"Added");
          table->Save();
      } },
    { "display-list file",
      [] {
          CDisplayListTable table(L"Chains");
          return FileCopy(table.GetFilePath(table.GetKeyName()).GetPathName());
      },
      [] {
          CDisplayListTable table(L"Chains");
          auto* list = new CDisplayList;
          list->Add(ObjectsTest::MakeRect(CRect(0, 0, 1000, 1000)).Get());
          table.Add(list);
          table.Save();
      },
      [] {
          CDisplayListTable table(L"Chains");
          table.Load();
          // The default here is an empty table, so a single list is enough to make a difference,
          // even the empty one that the edit adds.
          return table.GetCount() == 0;
      },
      [] {
          CDisplayListTable table(L"Chains");
          table.Load();
          table.Add(new CDisplayList);
          table.Save();
      } },
    { "line-style value", [] { return RegistryCopy(L"LineStyles", L"LineStyleTable"); },
      [] {
          CAppLineStyleTable table;
          table.SetDefaults();
          // Leaves 227 line styles where the defaults have 228.
          table.RemoveAt(0);
          table.Save();
      },
      [] {
          CAppLineStyleTable table;
          table.Load();
          return table.GetCount() == 228;
      },
      [] {
          CAppLineStyleTable table;
          table.Load();
          table.RemoveAt(3);
          table.Save();
      } },
    { "pressure-profile value", [] { return RegistryCopy(L"PressureProfiles", L"ProfileTable"); },
      [] {
          PressureProfileTable table;
          table.SetDefaults();
          // With false as the second argument the removal stays in memory, so Save has to follow.
          table.Remove(0, false);
          table.Save();
      },
      [] {
          PressureProfileTable table;
          table.Load();
          return table.GetCount() == 10;
      },
      [] {
          PressureProfileTable table;
          table.Load();
          // With true the removal also stores the table, so no Save follows here.
          table.Remove(2, true);
      } },
    { "instant-effects file",
      [] {
          CInstantEffectsTable table(L"Presets");
          return FileCopy(table.GetFilePath(table.GetKeyName()).GetPathName());
      },
      [] {
          CInstantEffectsTable table(L"Presets");
          table.Add(new CInstantEffect);
          table.Add(new CInstantEffect);
          table.Save();
      },
      [] {
          CInstantEffectsTable table(L"Presets");
          table.Load();
          // Empty by default, like the display lists, so the single effect added by the edit
          // already counts as a change.
          return table.GetCount() == 0;
      },
      [] {
          CInstantEffectsTable table(L"Presets");
          table.Load();
          table.Add(new CInstantEffect);
          table.Save();
      } },
    { "palette file", [] { return FileCopy(CColourTableVnUser(L"Mine.pal").GetPath().GetPathName()); },
      [] {
          CColourTableVnUser palette(L"Mine.pal");
          palette.Add(QuarnGDI::CRGBColour(RGB(1, 1, 1), L"Only"));
          ASSERT_TRUE(palette.SaveToFile());
      },
      [] {
          CColourTableVnUser palette(L"Mine.pal");
          // A failed load alone is not enough: a missing palette also gives false but leaves the
          // table with no colours. Only an unreadable one falls back to the 20 defaults.
          return !palette.LoadFromFile() && palette.GetCount() == 20;
      },
      [] {
          CColourTableVnUser palette(L"Mine.pal");
          // The result is ignored because the file is unreadable at this point. The table then
          // holds the 20 defaults, and the save writes 19 of them.
          palette.LoadFromFile();
          palette.RemoveAt(0);
          EXPECT_TRUE(palette.SaveToFile());
      } },
};

enum class Damage { Truncated, Corrupted, NewerSchema };

// Works on a copy, so the good bytes stay available for comparison.
Bytes Damaged(const Bytes& good, Damage damage)
{
    Bytes bytes = good;
    switch (damage) {
    case Damage::Truncated:
        // Cuts the data off halfway, so the beginning is intact and reading runs out of bytes
        // later: 100 bytes become 50.
        bytes.resize(bytes.size() / 2);
        break;
    // Begins at offset 4, so a copy of four bytes or fewer would come back undamaged.
    case Damage::Corrupted:
        // The leading schema stays; what follows is noise.
        for (size_t i = 4; i < bytes.size(); ++i)
            bytes[i] = char(0xFF);
        break;
    case Damage::NewerSchema:
        // Every table begins with its schema, a 32-bit number.
        bytes[1] = char(bytes[1] + 4);
        break;
    }
    return bytes;
}

class DamagedCopiesTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_messages.clear();
        // The hook goes in after the base fixture is ready, and the previous one is kept so that
        // TearDown can put it back.
        m_previousHook = VnSetMessageBoxHook(&RecordMessage);
    }
    void TearDown() override
    {
        // Restored before the base fixture is taken down, in the reverse order of SetUp.
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

private:
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

TEST_F(DamagedCopiesTest, AnUnreadableCopyIsKeptNamedOnceAndSetAsideBeforeTheNextSave)
{
    const struct {
        Damage damage;
        const char* name;
    } damages[] = { { Damage::Truncated, "truncated" }, { Damage::Corrupted, "corrupted" },
                    { Damage::NewerSchema, "newer schema" } };
    for (const TableKind& kind : kKinds) {
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(kind.name) + ", " + d.name);
            // Asked for inside the test body, when the fixture has already set up the registry and
            // folders.
            const Copy copy = kind.where();
            kind.storeChanged();
            const std::optional<Bytes> good = copy.read();
            ASSERT_TRUE(good.has_value());
            // Without this check, a kind whose changed copy looks like its defaults would pass the
            // fallback check below for the wrong reason.
            ASSERT_FALSE(kind.loadsDefaults()) << "the changed copy should read back";
            const Bytes damaged = Damaged(*good, d.damage);
            copy.write(damaged);
            // Cleared only after the damage is in place, so the counts below belong to this
            // damaged copy alone.
            g_messages.clear();

            EXPECT_TRUE(kind.loadsDefaults());
            // Loading must not repair or rewrite the copy: the bytes are compared in full.
            EXPECT_EQ(copy.read(), damaged);
            ASSERT_EQ(g_messages.size(), 1u);
            // Find gives the position or -1, so the name may stand anywhere in the text.
            EXPECT_GE(g_messages[0].Find(copy.shownAs), 0) << CStringA(g_messages[0]).GetString();
            // Loading again (another document, the next pane) tells no one twice.
            EXPECT_TRUE(kind.loadsDefaults());
            EXPECT_EQ(copy.read(), damaged);
            EXPECT_EQ(g_messages.size(), 1u);

            kind.edit();
            // The save moves the damaged bytes to the .unreadable name unchanged before it writes
            // the new ones. The name must be free at this point, or the bytes would go under a
            // numbered name that readAside does not look at.
            EXPECT_EQ(copy.readAside(), damaged);
            const std::optional<Bytes> saved = copy.read();
            ASSERT_TRUE(saved.has_value());
            EXPECT_NE(*saved, damaged);
            // The edited table must now load as stored, which proves that the save wrote a
            // readable copy and not just other bytes.
            EXPECT_FALSE(kind.loadsDefaults());
            // Setting the copy aside and loading the new one must add no further message.
            EXPECT_EQ(g_messages.size(), 1u);

            // Ready for the next damage: nothing set aside yet.
            copy.removeAside();
        }
    }
}

TEST_F(DamagedCopiesTest, OnlyAMissingCopyIsWrittenWithTheDefaultsAtOnce)
{
    for (const TableKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const Copy copy = kind.where();
        // The precondition of the whole test: a copy left by an earlier kind under the same name
        // would make the checks below meaningless.
        ASSERT_FALSE(copy.read().has_value());
        // A palette file is the user's own: a missing one is no palette,
        // reading it changes nothing and makes none.
        if (std::string(kind.name) == "palette file") {
            CColourTableVnUser palette(L"Mine.pal");
            EXPECT_FALSE(palette.LoadFromFile());
            // A missing palette leaves the table empty, while an unreadable one gives it the 20
            // default colours.
            EXPECT_EQ(palette.GetCount(), 0);
            EXPECT_FALSE(copy.read().has_value());
            continue;
        }
        // This load also writes the defaults as a side effect, which the next line checks. Nothing
        // was damaged, so nothing may be set aside.
        EXPECT_TRUE(kind.loadsDefaults());
        EXPECT_TRUE(copy.read().has_value());
        EXPECT_FALSE(copy.readAside().has_value());
    }
    // Checked once after the loop, as a missing copy is normal for each kind and must not be
    // reported.
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DamagedCopiesTest, ASecondSetAsideTakesTheNextFreeName)
{
    const Copy copy = RegistryCopy(L"Colours", L"ColourTable");
    // The first round leaves ColourTable.unreadable and a newly saved table. The second writes the
    // damage over that table, finds the first name taken and must use ColourTable.unreadable2.
    for (int round = 0; round < 2; ++round) {
        // Two bytes are too few for the 32-bit schema at the start, so the load has to fail. The
        // length is given explicitly because the text contains a zero byte and would otherwise end
        // after one character.
        copy.write(Bytes("\x0A\x00", 2));
        CColourTableVn table;
        table.Load();
        table.Save();
    }
    EXPECT_EQ(ReadValue(L"Colours", L"ColourTable.unreadable"), Bytes("\x0A\x00", 2));
    EXPECT_EQ(ReadValue(L"Colours", L"ColourTable.unreadable2"), Bytes("\x0A\x00", 2));
    // The second damaged copy is a new one, and is named again.
    EXPECT_EQ(g_messages.size(), 2u);
}

} // namespace damaged_copies
