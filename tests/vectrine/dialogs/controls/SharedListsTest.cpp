// The lists the controls share through the registry: the remembered web
// addresses (loaded up to the first gap, remembered once each, offered by
// every URL box, kept across a restart) and the gallery discs (sorted by kind
// and label, other kinds left out, a default when none is registered).
#include "dialogs/UrlComboBox.h"
#include "dialogs/UrlList.h"
#include "dialogs/controls/GalleryNames.h"

#include "../../model/CoreTestSupport.h"

#include <string>
#include <vector>

namespace {

// Checks two lists that are filled from the registry: the web addresses offered by the URL boxes,
// and the gallery discs. The address list is a single shared instance, so the fixture empties it
// before and after each test to keep entries from leaking between them. The tests write registry
// values first, then create a box, load the list or ask for the discs, and compare the result.
// Destroying a URL box writes the list back, which lets a second box stand for a restart.
class SharedListsTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        CUrlList::Instance().RemoveAll();
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    }
    // Undoes SetUp in reverse order, with the base fixture last.
    void TearDown() override
    {
        m_parent.DestroyWindow();
        CUrlList::Instance().RemoveAll();
        CoreTest::TearDown();
    }

    static std::vector<std::wstring> Remembered()
    {
        std::vector<std::wstring> urls;
        const CUrlList& list = CUrlList::Instance();
        // GetNext returns the current entry and moves pos on; pos is null after the last entry,
        // and from the start for an empty list.
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
            urls.emplace_back(list.GetNext(pos).GetString());
        return urls;
    }
    static std::vector<std::wstring> Items(CComboBox& combo)
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.emplace_back(text.GetString());
        }
        return items;
    }
    // Types the text into a new URL box and leaves it.
    void TypeAndLeave(CUrlComboBox& combo, const wchar_t* text)
    {
        combo.SetWindowText(text);
        // Sends the parent the notification a box gives on losing focus, so the test needs no real
        // focus change. MFC's parent window reflects it to the box.
        m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(combo.m_hWnd));
    }

    CWnd m_parent;
};

TEST_F(SharedListsTest, UrlsLoadUpToTheFirstGapAndAreRememberedOnce)
{
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_COMMON);
    ASSERT_NE(pKey, nullptr);
    // URL 1 is left out on purpose, so URL 2 lies behind a gap and must not be loaded.
    pKey->SetString(L"URLs", L"URL 0", L"http://a.example/");
    pKey->SetString(L"URLs", L"URL 2", L"http://c.example/");
    {
        CUrlComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 200, 100), &m_parent, 10));
        EXPECT_EQ(Items(combo), (std::vector<std::wstring> { L"http://a.example/" })) << "up to the gap at 1";
        const struct {
            const wchar_t* typed;
            size_t remembered;
        } cases[] = {
            { L"http://b.example/", 2 },   // new
            { L"http://b.example/", 2 },   // already remembered
            { L"HTTP://B.example/", 3 },   // case counts
            { L"", 3 },                    // nothing typed
        };
        for (const auto& c : cases) {
            TypeAndLeave(combo, c.typed);
            // The failure message shows the length of the typed text, 17 for the addresses and 0
            // for the empty case.
            EXPECT_EQ(Remembered().size(), c.remembered) << std::wstring(c.typed).size();
        }
        // The box itself offers the new entries too: a, b and the upper-case B.
        EXPECT_EQ(combo.GetCount(), 3);
        combo.DestroyWindow();  // saves the list
    }
    CString stored;
    EXPECT_TRUE(pKey->GetString(L"URLs", L"URL 1", stored));
    EXPECT_EQ(stored, CString(L"http://b.example/"));
    // The list is saved under consecutive numbers, so its third entry replaces the c.example value
    // that lay behind the gap.
    EXPECT_TRUE(pKey->GetString(L"URLs", L"URL 2", stored));
    EXPECT_EQ(stored, CString(L"HTTP://B.example/"));

    // A restart: the list is read again from the registry for a new box.
    CUrlList::Instance().RemoveAll();
    // Only the list in memory was emptied, so what this box shows must come from the registry.
    CUrlComboBox later;
    ASSERT_TRUE(later.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 200, 100), &m_parent, 11));
    EXPECT_EQ(Items(later), (std::vector<std::wstring> { L"http://a.example/", L"http://b.example/",
                                                          L"HTTP://B.example/" }));
}

TEST_F(SharedListsTest, DamagedUrlValuesEndTheList)
{
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_COMMON);
    ASSERT_NE(pKey, nullptr);
    // A very long address is still loaded whole. The number stored as URL 1 ends the list, so URL
    // 2 is not reached although it is valid text.
    pKey->SetString(L"URLs", L"URL 0", std::wstring(10000, L'x').c_str());
    pKey->SetDword(L"URLs", L"URL 1", 7);  // not text
    pKey->SetString(L"URLs", L"URL 2", L"http://never.example/");
    CUrlList::Instance().Load();
    // Fatal on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(Remembered().size(), 1u);
    EXPECT_EQ(Remembered()[0].size(), 10000u);
}

TEST_F(SharedListsTest, GalleryDiscsSortByKindAndLabel)
{
    CGalleryNames names;
    // No disc is registered yet, so the list holds just the default, of kind D and with an empty
    // name.
    GetGalleryCDNames(names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0].m_strLabel, CString(L"Default Gallery"));
    EXPECT_EQ(names[0].m_kind, L'D');
    EXPECT_TRUE(names[0].m_strName.IsEmpty());

    QCRegistry& machine = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::MachineCommon);
    // Each text is a label, a semicolon and a kind, of which the first letter counts: "C;Drive"
    // gives C of kind D. Disc3 with kind X and Disc5 without a kind are left out.
    const struct {
        const wchar_t* value;
        const wchar_t* text;
    } discs[] = { { L"Disc1", L"B;G;x" }, { L"Disc2", L"A;D" }, { L"Disc3", L"Other;X" },
                  { L"Disc4", L"C;Drive" }, { L"Disc5", L"NoKind" } };
    for (const auto& d : discs)
        ASSERT_TRUE(machine.Set(L"GalleryCDName", d.value, d.text));
    // The array is reused, and the default entry from the first call is gone from it afterwards.
    GetGalleryCDNames(names);
    std::vector<std::wstring> order;
    for (int i = 0; i < names.GetSize(); ++i)
        order.emplace_back(std::wstring(names[i].m_strLabel.GetString()) + L"/" + std::wstring(1, names[i].m_kind));
    // Kind comes before label, so B of kind G follows C of kind D.
    EXPECT_EQ(order, (std::vector<std::wstring> { L"A/D", L"C/D", L"B/G" }));
    EXPECT_EQ(names[2].m_strName, CString(L"Disc1"));
    // The result is an index into the sorted array, and the label's case must match: "C" is at 1,
    // "c" is not found.
    EXPECT_EQ(FindGalleryCD(names, L"C"), 1);
    EXPECT_EQ(FindGalleryCD(names, L"c"), -1);
    EXPECT_LT(FindGalleryCD(names, L"Default Gallery"), 0);
}

} // namespace
