/*
 * Exercises the list of recently opened documents from four sides: the items in memory, the file
 * menu, the stored file and the grouping by day. A typical test creates documents with File, adds
 * them to a list from MakeList, then looks at the items, at the texts from MenuAfterUpdate or at
 * the bytes of ListFile. Adding an item also stores the list, so a second list that calls ReadList
 * shows what reached the disk. The fixture makes the sandbox's document folder the current folder
 * of the whole process, and the expected menu texts depend on that.
 */
#include "../../model/CoreTestSupport.h"

#include "app/recent/History.h"
#include "app/recent/HistoryPresets.h"


#include <afxcmd.h>
#include <afxres.h>
#include <atltime.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A FILETIME counts steps of 100 nanoseconds, so a second is 10,000,000 ticks and a day
// 864,000,000,000. That exceeds 32 bits, hence the ULL on the first factor.
constexpr ULONGLONG kTicksPerDay = 24ULL * 3600 * 10000000;

FILETIME Now()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return now;
}

FILETIME DaysAgo(int days)
{
    // Borrows CHistoryItem to join the two halves of a FILETIME into one 64-bit number, because
    // subtracting from the halves would need a borrow by hand. The result is the same clock time
    // minus whole 24-hour spans, so DaysAgo(1) is 864,000,000,000 ticks back.
    const ULONGLONG ticks = CHistoryItem(CString(), Now()).GetTicks() - ULONGLONG(days) * kTicksPerDay;
    // The first cast keeps the low 32 bits, the shift brings down the high 32, in the order in
    // which FILETIME declares its fields.
    return FILETIME { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

std::string Narrow(const CString& text)
{
    // Cuts each character to one byte, which keeps the ASCII names and menu texts of these tests
    // intact but would garble other characters.
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    // Binary mode stops line-end translation, so the bytes compare exactly. A file that cannot be
    // opened gives an empty vector, which a comparison with non-empty bytes then reports.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class HistoryTest : public CoreTest
{
protected:
    // The documents lie in the current folder, so the menu shows bare names.
    void SetUp() override
    {
        // The base set-up comes first, because Docs is built from the sandbox. The old folder is
        // noted before the change, so TearDown can go back to it.
        CoreTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::create_directories(Docs());
        std::filesystem::current_path(Docs());
    }

    void TearDown() override
    {
        // Leaves the sandbox before the base tears down: Windows does not remove a folder that is
        // a process's current folder.
        std::filesystem::current_path(m_previousFolder);
        CoreTest::TearDown();
    }

    std::filesystem::path Docs() const { return GetSandbox().DataHome() / "docs"; }

    std::unique_ptr<CHistory> MakeList(int menuEntries = 5)
    {
        // The new list does not read the stored file; a test calls ReadList when it wants those
        // items.
        return std::make_unique<CHistory>(0, L"Recent File List", L"File%d", menuEntries, 30);
    }

    // A document file in the sandbox, in the form the list keeps.
    CString File(const std::string& name)
    {
        const auto path = Docs() / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete on
        // disk before its path is returned. A second call with the same name rewrites the same
        // file.
        std::ofstream(path) << "x";
        return CString(path.string().c_str());
    }

    std::filesystem::path ListFile() const { return UserArea() / "Recent" / "recent.dat"; }

    // The menu's texts after an update of the placeholder item.
    static std::vector<std::string> MenuAfterUpdate(CHistory& history, CMenu& menu)
    {
        // Stands in for the update MFC sends when a menu opens. Index 1 is the place of the
        // placeholder in MakeFileMenu, and both must change together.
        CCmdUI ui;
        ui.m_pMenu = &menu;
        ui.m_nID = ID_FILE_MRU_FILE1;
        ui.m_nIndex = 1;
        ui.m_nIndexMax = menu.GetMenuItemCount();
        history.UpdateMenu(&ui);
        std::vector<std::string> texts;
        // Asks for the count after the update, since UpdateMenu may have added or removed entries.
        // Reading by position also takes in the neighbours, so a test sees if Open or Exit was
        // lost or moved.
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(i, text, MF_BYPOSITION);
            texts.push_back(Narrow(text));
        }
        return texts;
    }

    std::filesystem::path m_previousFolder;

    static void MakeFileMenu(CMenu& menu)
    {
        // A failed ASSERT leaves just this helper, and the calling test goes on with an empty
        // menu.
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, ID_FILE_OPEN, L"&Open...");
        menu.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, L"Recent File");
        menu.AppendMenu(MF_STRING, ID_APP_EXIT, L"E&xit");
    }
};

TEST_F(HistoryTest, SameFileTodayKeepsOneItemAndEachEarlierDayItsOwn)
{
    auto history = MakeList();
    const CString a = File("a.vnd"), b = File("b.vnd");
    // Yesterday's entry goes in first, then a, b and a again today. The second a of today moves
    // the existing item to the front instead of adding one, which leaves a (today), b, a
    // (yesterday): three items.
    history->AddWithTime(a, DaysAgo(1));
    history->Add(a);
    history->Add(b);
    history->Add(a);
    ASSERT_EQ(history->GetCount(), 3);
    EXPECT_EQ(history->GetAt(0)->GetPathName(), a);
    EXPECT_EQ(history->GetAt(1)->GetPathName(), b);
    EXPECT_EQ(history->GetAt(2)->GetPathName(), a);
    EXPECT_EQ(history->GetMenuItem(0)->GetPathName(), a);
    EXPECT_EQ(history->GetMenuItem(1)->GetPathName(), b);
    // The menu skips a path it already shows, so yesterday's a takes no third place and the answer
    // there is null.
    EXPECT_EQ(history->GetMenuItem(2), nullptr);

    // What was written reads back item for item.
    auto again = MakeList();
    again->ReadList();
    ASSERT_EQ(again->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again->GetAt(i)->GetPathName(), history->GetAt(i)->GetPathName());
        // Comparing ticks shows that the time is stored to its full precision, not rounded to a
        // second or a day.
        EXPECT_EQ(again->GetAt(i)->GetTicks(), history->GetAt(i)->GetTicks());
    }
}

TEST_F(HistoryTest, TemporaryFilesNeverEnterAndBadPathsRaise)
{
    auto history = MakeList();
    // The mixed cases show that the test for temporary files ignores case. The last name has no
    // dot, so looking for the extension .tmp alone would let it in.
    for (const char* name : { "a.tmp", "B.TMP", "c.Tmp", "~vn12tmp" })
        history->Add(File(name));
    EXPECT_EQ(history->GetCount(), 0);

    // 1 + 300 + 4 = 305 characters, beyond the 260 of MAX_PATH.
    const CString tooLong = CString(L"/") + CString(L'x', 300) + L".vnd";
    for (LPCTSTR bad : { static_cast<LPCTSTR>(nullptr), tooLong.GetString() }) {
        try {
            history->AddWithTime(bad, Now());
            ADD_FAILURE() << "no exception";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::badPath);
            // MFC throws exceptions by pointer, and whoever catches one has to free it with
            // Delete.
            e->Delete();
        }
    }
    // Add swallows the bad path that makes AddWithTime throw: an exception here would fail the
    // test.
    history->Add(tooLong);
    EXPECT_EQ(history->GetCount(), 0);
}

TEST_F(HistoryTest, MenuShowsTheNewestDistinctPathsNumberedWithMnemonics)
{
    auto history = MakeList(4);
    for (int i = 0; i < 10; ++i)
        history->Add(File("f" + std::to_string(i) + ".vnd"));
    // Moves f8 ahead of f9, so the order becomes f8, f9, f7, f6 and so on, and the menu shows the
    // first four.
    history->Add(File("f8.vnd"));  // again today: still one entry
    CMenu menu;
    MakeFileMenu(menu);
    EXPECT_EQ(MenuAfterUpdate(*history, menu),
              (std::vector<std::string> { "&Open...", "&1 f8.vnd", "&2 f9.vnd", "&3 f7.vnd", "&4 f6.vnd", "E&xit" }));

    auto again = MakeList(4);
    again->ReadList();
    // The four menu entries limit the display and not the storage: the ten distinct files are all
    // read back.
    EXPECT_EQ(again->GetCount(), 10);
}

TEST_F(HistoryTest, TenthAndLaterEntriesAreNumberedWithoutMnemonicDigits)
{
    auto history = MakeList(16);
    // Counts down so that n1 is added last and heads the menu. The & in the names checks that it
    // is doubled, as a single one would be taken as a mnemonic mark.
    for (int i = 12; i >= 1; --i)
        history->AddWithTime(File("n" + std::to_string(i) + "&.vnd"), Now());
    CMenu menu;
    MakeFileMenu(menu);
    const std::vector<std::string> texts = MenuAfterUpdate(*history, menu);
    // Open, twelve files and Exit make 14; the placeholder gave up its place to the first file.
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[1], "&1 n1&&.vnd");
    EXPECT_EQ(texts[9], "&9 n9&&.vnd");
    // The tenth entry still has a mnemonic, the digit 0; from the eleventh on there is none.
    EXPECT_EQ(texts[10], "1&0 n10&&.vnd");
    EXPECT_EQ(texts[11], "11 n11&&.vnd");
    EXPECT_EQ(texts[12], "12 n12&&.vnd");
}

TEST_F(HistoryTest, EmptyListRestoresThePlaceholderDisabled)
{
    auto history = MakeList();
    history->Add(File("a.vnd"));
    history->Add(File("b.vnd"));
    CMenu menu;
    MakeFileMenu(menu);
    EXPECT_EQ(MenuAfterUpdate(*history, menu).size(), 4u);
    // The same menu is updated again, so the two file entries have to shrink back to one
    // placeholder.
    history->Clear();
    EXPECT_EQ(MenuAfterUpdate(*history, menu), (std::vector<std::string> { "&Open...", "Recent File", "E&xit" }));
    EXPECT_NE(menu.GetMenuState(ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, 0u);

    CMenu fresh;
    MakeFileMenu(fresh);
    EXPECT_EQ(MenuAfterUpdate(*MakeList(), fresh), (std::vector<std::string> { "&Open...", "Recent File", "E&xit" }));
}

TEST_F(HistoryTest, DisplayNamesShortenPathsOutsideTheCurrentFolder)
{
    auto history = MakeList();
    // Position 0 is the item added last, so this first path ends up at position 2. The files need
    // not exist, as the paths are handled as text.
    history->AddWithTime(L"/home/user/Documents/Projects/2026/Client/poster.vnd", Now());
    history->AddWithTime(L"/work/a.vnd", Now());
    history->AddWithTime(L"/very/long/folder/names/that/go/on/and/on/a-rather-long-file-name.vnd", Now());
    struct Case {
        int position;
        const wchar_t* current;
        BOOL atLeastName;
        const char* expected;
    };
    // The poster's shortened form has 27 characters; keeping /Projects as well would give 36, past
    // the 30 passed in MakeList. For the long name even "/.../" in front makes 32, so the last
    // argument decides between the bare name and an empty text.
    const Case cases[] = {
        // Too long even with every folder cut: only the name is left.
        { 0, L"/work/", TRUE, "a-rather-long-file-name.vnd" },
        { 0, L"/work/", FALSE, "" },
        { 1, L"/work/", TRUE, "a.vnd" },
        { 1, L"/elsewhere/", TRUE, "/work/a.vnd" },
        { 2, L"/work/", TRUE, "/.../2026/Client/poster.vnd" },
        { 2, L"/home/user/Documents/Projects/2026/Client/", TRUE, "poster.vnd" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CString name;
        ASSERT_TRUE(history->GetItemDisplayName(name, c.position, c.current, int(wcslen(c.current)), c.atLeastName));
        EXPECT_EQ(Narrow(name), c.expected);
    }
    CString name;
    // Three items fill positions 0 to 2, so position 3 is refused.
    EXPECT_FALSE(history->GetItemDisplayName(name, 3, L"/", 1, TRUE));
}

TEST_F(HistoryTest, DamagedListStartsEmptyAndIsSetAsideNotOverwritten)
{
    std::vector<std::vector<char>> damaged = {
        { 'j', 'u', 'n', 'k' },
        // A count of four billion items in eight bytes.
        { '\xFF', '\xFF', '\xFF', '\xFF', 0, 0, 0, 0 },
        // One item whose record names another class.
        { 1, 0, 0, 0, '\xFF', '\xFF', 10, 0, 5, 0, 'C', 'O', 't', 'h', 'r' },
    };
    // And a good file cut short.
    {
        auto history = MakeList();
        history->Add(File("a.vnd"));
        std::vector<char> bytes = ReadBytes(ListFile());
        bytes.resize(bytes.size() - 3);
        damaged.push_back(bytes);
    }
    // And a good one-item file whose list names that item a second time
    // (a reference to the first object read).
    {
        auto history = MakeList();
        history->Add(File("a.vnd"));
        std::vector<char> bytes = ReadBytes(ListFile());
        // Raises the count's low byte from 1 to 2. In an MFC archive the class takes index 1 and
        // the first object index 2, so the two bytes appended below, 2 and 0, refer back to that
        // object.
        bytes[0] = 2;
        bytes.push_back(2);
        bytes.push_back(0);
        damaged.push_back(bytes);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        // Clears the copy of the previous round, so the one compared below must come from this
        // round.
        std::filesystem::remove(ListFile().string() + ".damaged");
        std::ofstream(ListFile(), std::ios::binary | std::ios::trunc).write(damaged[i].data(), damaged[i].size());
        auto history = MakeList();
        history->ReadList();
        EXPECT_EQ(history->GetCount(), 0);
        EXPECT_EQ(ReadBytes(ListFile().string() + ".damaged"), damaged[i]);
        // Storing a fresh list over the damaged one must leave the copy set aside as it was.
        history->Add(File("b.vnd"));
        auto again = MakeList();
        again->ReadList();
        EXPECT_EQ(again->GetCount(), 1);
        EXPECT_EQ(ReadBytes(ListFile().string() + ".damaged"), damaged[i]);
    }
}

TEST_F(HistoryTest, WritingLeavesNoFileBesideTheList)
{
    auto history = MakeList();
    for (int i = 0; i < 3; ++i)
        history->Add(File("w" + std::to_string(i) + ".vnd"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ListFile().parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "recent.dat" });

    // Count, then the first record: new-class tag, schema 10, the class name.
    const std::vector<char> bytes = ReadBytes(ListFile());
    // The checks below read 4 + 4 + 14 = 22 bytes, so the size is asserted first.
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(std::string(bytes.data(), 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(std::string(bytes.data() + 4, 4), std::string("\xFF\xFF\x0A\x00", 4));
    // Two bytes of length, 0x000C = 12, then the twelve letters. The literal is split because \x00
    // followed directly by C would be read as one longer hex number. The explicit length keeps the
    // zero byte from ending the string.
    EXPECT_EQ(std::string(bytes.data() + 8, 14), std::string("\x0C\x00" "CHistoryItem", 14));
}

TEST_F(HistoryTest, ItemsFallIntoTheGroupOfTheirDay)
{
    auto history = MakeList();
    const CString today = File("today.vnd"), three = File("three.vnd"), old = File("old.vnd"), gone = File("gone.vnd");
    history->AddWithTime(old, DaysAgo(400));
    history->AddWithTime(three, DaysAgo(3));
    history->AddWithTime(gone, Now());
    history->AddWithTime(today, Now());
    history->AddWithTime(today, Now());
    // Deletes the file after it entered the list. Its group, Today, must leave it out, and must
    // show today.vnd once although it was added twice.
    std::filesystem::remove(std::string(Narrow(gone)));

    CHistoryPresets presets;
    ASSERT_EQ(presets.GetCount(), 12);
    EXPECT_EQ(Narrow(presets.GetAt(0)->GetPathName()), "Today");
    EXPECT_EQ(Narrow(presets.GetAt(1)->GetPathName()), "Yesterday");
    EXPECT_EQ(Narrow(presets.GetAt(7)->GetPathName()), "1 Week Ago");
    EXPECT_EQ(Narrow(presets.GetAt(11)->GetPathName()), "Last Year");
    presets.Fill(*history);

    // The groups between Yesterday and 1 Week Ago bear the weekday's name, so the expected text is
    // worked out from the present date.
    const CTime threeDaysAgo = CTime::GetCurrentTime() - CTimeSpan(3, 0, 0, 0);
    EXPECT_EQ(presets.GetAt(3)->GetPathName(), threeDaysAgo.Format(L"%A"));
    EXPECT_EQ(presets.GetAt(0)->GetPaths(), std::vector<CString> { today });
    EXPECT_EQ(presets.GetAt(3)->GetPaths(), std::vector<CString> { three });
    // 400 days lie beyond even the last group, so the path may turn up in none of them.
    for (int i = 0; i < presets.GetCount(); ++i)
        for (const CString& path : presets.GetAt(i)->GetPaths())
            EXPECT_NE(path, old);
}

} // namespace
