// Menus from templates and by code, accelerators, popup menus and message boxes.
#include "UserTestSupport.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <user/MenuTemplate.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace usertest;

namespace {

// Writes menu and accelerator resources byte by byte, turns them into handles and checks those
// through the Win32 calls. The two helpers here take a size along with the data, so shortened
// resources can be tried, while LoadMenuIndirectW gets a pointer alone. Hooks play the user's part
// for popup menus and message boxes; they are not tied to a window, so a test that sets one clears
// it before it ends. Commands are read from the shared message record, and the last test compares
// Qt key events with the key state.
HMENU VnTestBuildMenu(const BYTE *data, size_t size) { return vn::user::BuildMenuFromTemplate(data, size); }

// Parses first and creates the table only when the parser accepts the bytes; otherwise the result
// is null. The caller destroys the table.
HACCEL VnTestAccelerators(const BYTE *data, size_t size)
{
    std::vector<ACCEL> entries;
    if (!vn::user::ParseAcceleratorTable(data, size, entries))
        return nullptr;
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

// Little-endian bytes of a resource, as the resource compiler writes them.
struct Bytes {
    std::vector<BYTE> data;
    // Appends the low byte first and drops what is above 16 bits: MF_GRAYED | MF_END, 0x81,
    // becomes 81 00. Returning the object lets the calls be chained in resource order.
    Bytes &Word(unsigned w)
    {
        data.push_back(static_cast<BYTE>(w));
        data.push_back(static_cast<BYTE>(w >> 8));
        return *this;
    }
    // The low word goes first, so 200 becomes C8 00 00 00.
    Bytes &Dword(uint32_t d) { return Word(d & 0xFFFF).Word(d >> 16); }
    // Writes the UTF-16 units and a closing zero word; an empty text is just that zero.
    Bytes &Text(const std::u16string &s)
    {
        for (char16_t c : s)
            Word(c);
        return Word(0);
    }
    // Pads with zeros to a multiple of four, counted from the start of data, and adds nothing when
    // the size already fits.
    Bytes &Align()
    {
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
};

// MENU: &File { &New\tCtrl+N (100), separator, E&xit (101, grayed) } &Help (102, last)
Bytes FileMenuTemplate()
{
    Bytes b;
    // The header of the old format: version 0 and no extra header bytes.
    b.Word(0).Word(0);
    // A popup entry has no identifier word; its text follows the flags directly and its items come
    // next.
    b.Word(MF_POPUP).Text(u"&File");
    b.Word(0).Word(100).Text(u"&New\tCtrl+N");
    // Zero flags, a zero identifier and an empty text make a separator.
    b.Word(0).Word(0).Text(u"");
    // MF_END marks the last entry of its own level: here it closes the File popup, and on the next
    // entry the menu bar.
    b.Word(MF_GRAYED | MF_END).Word(101).Text(u"E&xit");
    b.Word(MF_END).Word(102).Text(u"&Help");
    return b;
}

TEST(MenuTest, MenuTemplatesBuildMenusAndDamagedOnesGiveNone)
{
    const Bytes bytes = FileMenuTemplate();
    HMENU menu = LoadMenuIndirectW(bytes.data.data());
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // A lookup by command searches the submenus too, so the bar finds item 101 inside File.
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    wchar_t text[32];
    // The length leaves out the closing zero: 4 for &New, 1 for the tab and 6 for Ctrl+N.
    EXPECT_EQ(GetMenuStringW(menu, 100, text, 32, MF_BYCOMMAND), 11);
    EXPECT_STREQ(text, L"&New\tCtrl+N");
    EXPECT_EQ(GetMenuItemID(menu, 1), 102u);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(file));  // submenus go with their menu

    // MENUEX: one popup with a checked item.
    Bytes ex;
    // Version 1 selects the extended format. The offset 4 counts from behind itself and skips the
    // help identifier, so the items start at byte 8.
    ex.Word(1).Word(4).Dword(0);
    // Type, state and identifier come first. 0x81 joins the popup bit 0x01 with the last-item bit
    // 0x80, and a popup has a help identifier after its aligned text.
    ex.Dword(MFT_STRING).Dword(0).Dword(0).Word(0x81).Text(u"&View").Align().Dword(0);
    ex.Dword(MFT_STRING).Dword(MFS_CHECKED).Dword(200).Word(0x80).Text(u"&Grid").Align();
    menu = LoadMenuIndirectW(ex.data.data());
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuState(menu, 200, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    DestroyMenu(menu);

    // Every truncation of a good template is refused, never read past.
    for (size_t cut = 0; cut < bytes.data.size(); ++cut) {
        // Copying into a vector of exactly this size puts the end of the data at the end of the
        // buffer. At cut 0 the vector is empty and its pointer may be null.
        std::vector<BYTE> part(bytes.data.begin(), bytes.data.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_EQ(VnTestBuildMenu(part.data(), part.size()), nullptr) << cut;
    }
}

TEST(MenuTest, MenusChangeByCodeAndCheckAndEnableItems)
{
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 10, L"One");
    AppendMenuW(popup, MF_STRING, 12, L"Three");
    // By command, the new item goes in front of item 12, which gives the order 10, 11, 12.
    InsertMenuW(popup, 12, MF_BYCOMMAND | MF_STRING, 11, L"Two");
    EXPECT_EQ(GetMenuItemID(popup, 1), 11u);
    // The return value is the state before the call, so each call reports what the previous one
    // left.
    EXPECT_EQ(CheckMenuItem(popup, 11, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(popup, 11, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EnableMenuItem(popup, 2, MF_BYPOSITION | MF_GRAYED);
    EXPECT_EQ(GetMenuState(popup, 12, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    // Checks 11 and unchecks the rest of the range 10 to 12.
    ASSERT_TRUE(CheckMenuRadioItem(popup, 10, 12, 11, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(popup, 11, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    ModifyMenuW(popup, 10, MF_BYCOMMAND | MF_STRING, 15, L"Uno");
    EXPECT_EQ(GetMenuItemID(popup, 0), 15u);
    SetMenuDefaultItem(popup, 15, FALSE);
    EXPECT_EQ(GetMenuDefaultItem(popup, FALSE, 0), 15u);
    // Position 0 holds the item renumbered to 15, so 11 and 12 remain.
    EXPECT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_FALSE(RemoveMenu(popup, 999, MF_BYCOMMAND));
    DestroyMenu(popup);
}

TEST(MenuTest, PopupMenusAnswerThroughTheHookAfterInitMenuPopup)
{
    Record().Clear();
    HWND hwnd = MakeTopLevel();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 31, L"Cut");
    AppendMenuW(popup, MF_STRING | MF_GRAYED, 32, L"Paste");
    VnSetTrackPopupMenuHook([](HMENU, UINT, int, int, HWND) -> UINT { return 31; });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 31);
    // Counted before the second tracking, which may add another one to the record.
    EXPECT_EQ(Record().Of(hwnd, { WM_INITMENUPOPUP }).size(), 1u);
    // Without TPM_RETURNCMD the choice comes as WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 0, 0, 0, hwnd, nullptr));
    Pump();
    bool command = false;
    for (const Received &r : Record().messages)
        command = command || (r.message == WM_COMMAND && LOWORD(r.wParam) == 31);
    EXPECT_TRUE(command);
    // A grayed item cannot be chosen.
    VnSetTrackPopupMenuHook([](HMENU, UINT, int, int, HWND) -> UINT { return 32; });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 0);
    VnSetTrackPopupMenuHook(nullptr);
    // Without a hook and without a display, the menu closes at once.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 0);
    DestroyMenu(popup);
    DestroyWindow(hwnd);
}

TEST(MenuTest, EndMenuClosesTheOpenMenuWithoutAChoice)
{
    HWND hwnd = MakeTopLevel();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 31, L"Cut");
    // Ended while it is open (as a timer or another window would), the
    // tracked menu gives no command.
    VnSetTrackPopupMenuHook([](HMENU, UINT, int, int, HWND) -> UINT {
        EXPECT_TRUE(EndMenu());
        return 31;
    });
    // The hook still returns 31, but EndMenu() during the tracking overrides the choice.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 0);
    // The next one is not ended by the last.
    VnSetTrackPopupMenuHook([](HMENU, UINT, int, int, HWND) -> UINT { return 31; });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 31);
    VnSetTrackPopupMenuHook(nullptr);

    // A menu of a menu bar that is open closes too.
    QMenu open;
    open.addAction(QStringLiteral("Item"));
    // popup() returns at once, unlike exec(), so the test can go on to call EndMenu() itself.
    open.popup(QPoint(10, 10));
    ASSERT_TRUE(PumpUntil([&] { return open.isVisible(); }));
    EXPECT_TRUE(EndMenu());
    EXPECT_TRUE(PumpUntil([&] { return !open.isVisible(); }));
    DestroyMenu(popup);
    DestroyWindow(hwnd);
}

TEST(MenuTest, AcceleratorsTurnKeysIntoCommandsUnlessTheItemIsGrayed)
{
    Record().Clear();
    HWND hwnd = MakeTopLevel();
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 40, L"Refresh\tF5");
    AppendMenuW(edit, MF_STRING | MF_GRAYED, 41, L"Delete\tDel");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    SetMenu(hwnd, bar);
    // An accelerator resource: F5 -> 40, Del -> 41, 'a' -> 42 (last).
    Bytes table;
    // Each entry is four words: flags, key, command and padding, 8 bytes in all.
    table.Word(FVIRTKEY).Word(VK_F5).Word(40).Word(0);
    table.Word(FVIRTKEY).Word(VK_DELETE).Word(41).Word(0);
    // 0x80 marks the last entry. Without FVIRTKEY the key is a character, so it is matched against
    // WM_CHAR and not WM_KEYDOWN.
    table.Word(0x80).Word('a').Word(42).Word(0);
    HACCEL accel = VnTestAccelerators(table.data.data(), table.data.size());
    ASSERT_TRUE(accel);
    // With no destination buffer the call returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTableW(accel, nullptr, 0), 3);
    // Two bytes less leave 22 of 24, so the last entry is incomplete and the whole table is
    // refused.
    EXPECT_EQ(VnTestAccelerators(table.data.data(), table.data.size() - 2), nullptr);

    MSG key { hwnd, WM_KEYDOWN, VK_F5, 1, 0, {} };
    EXPECT_TRUE(TranslateAcceleratorW(hwnd, accel, &key));
    MSG grayed { hwnd, WM_KEYDOWN, VK_DELETE, 1, 0, {} };
    // The key counts as handled although its item is grayed; only the command is held back, as the
    // list below shows by lacking 41.
    EXPECT_TRUE(TranslateAcceleratorW(hwnd, accel, &grayed));
    MSG character { hwnd, WM_CHAR, 'a', 1, 0, {} };
    EXPECT_TRUE(TranslateAcceleratorW(hwnd, accel, &character));
    MSG other { hwnd, WM_KEYDOWN, 'Q', 1, 0, {} };
    EXPECT_FALSE(TranslateAcceleratorW(hwnd, accel, &other));
    std::vector<WORD> commands;
    for (const Received &r : Record().messages)
        if (r.message == WM_COMMAND)
            commands.push_back(LOWORD(r.wParam));
    EXPECT_EQ(commands, (std::vector<WORD> { 40, 42 }));
    DestroyAcceleratorTable(accel);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsMenu(bar));  // the menu bar goes with its window
}

TEST(MenuTest, MessageBoxesAnswerThroughTheHookOrWithTheirDefaultButton)
{
    // Static because the hook is a lambda without captures and could not reach an ordinary local.
    static std::wstring seen;
    VnSetMessageBoxHook([](HWND, LPCWSTR text, LPCWSTR, UINT type) {
        seen = text;
        // The mask removes icon and default-button bits, leaving the set of buttons to compare.
        return (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Save changes?", L"Vectrine", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(seen, L"Save changes?");
    VnSetMessageBoxHook(nullptr);
    // The answers below need a run without a display; with one, the boxes would wait for a user.
    ASSERT_FALSE(VnHasDisplay());
    struct Case {
        UINT type;
        int answer;
    };
    // The default button answers: the second of Yes, No, Cancel is No, and the second of Retry,
    // Cancel is Cancel. Yes, No has no fourth button, so the first one answers.
    for (const Case &c : { Case { MB_OK, IDOK }, Case { MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO },
                           Case { MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL }, Case { MB_YESNO | MB_DEFBUTTON4, IDYES } })
        EXPECT_EQ(MessageBoxW(nullptr, L"Nobody is there", L"Test", c.type), c.answer);

    // Another thread's box is shown by the user-interface thread, which the
    // caller waits for.
    HWND window = MakeTopLevel();
    // No button has the value 0, so it stands for a box that is still unanswered.
    std::atomic<int> answer { 0 };
    std::thread worker([&] { answer = MessageBoxW(window, L"From a worker", L"Test", MB_OKCANCEL | MB_DEFBUTTON2); });
    // Nothing is pumped during this pause, so the worker must still be waiting after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(answer.load(), 0);
    EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
    // Joined only after the pumping has let the box be answered; earlier, both threads would wait
    // for each other.
    worker.join();
    EXPECT_EQ(answer.load(), IDCANCEL);
    DestroyWindow(window);
}

} // namespace


// A menu opened with Alt and a letter takes the keyboard before Alt is let go:
// the release reaches the menu, never the queue, and the key state still
// follows it, so a click after the menu has closed is no Alt-click.
TEST(MenuTest, KeysAMenuTakesReachTheKeyState)
{
    HWND hwnd = MakeTopLevel();
    HMENU bar = CreateMenu();
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, 50, L"&QuickShape Tool");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    SetMenu(hwnd, bar);
    QWidget *widget = WidgetOf(hwnd);
    ASSERT_TRUE(widget);
    auto *qbar = widget->findChild<QMenuBar *>();
    ASSERT_TRUE(qbar);
    ASSERT_EQ(qbar->actions().size(), 1);
    QMenu *menu = qbar->actions()[0]->menu();
    ASSERT_TRUE(menu);

    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(widget, &altDown);
    // This press goes through the queue, so GetKeyState shows it only after pumping.
    Pump();
    EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
    // Taken by the menu bar or by the open menu: the same.
    for (QWidget *taker : { static_cast<QWidget *>(menu), static_cast<QWidget *>(qbar) }) {
        // The release at the end of a round lets the key go, so the second round needs a press of
        // its own.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(taker, &down);
        EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
        EXPECT_TRUE(GetAsyncKeyState(VK_MENU) & 0x8000);
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(taker, &altUp);
        // No Pump() comes before these checks: a key the menu takes has no queued message to wait
        // for, so both states must change at once.
        EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
        EXPECT_FALSE(GetAsyncKeyState(VK_MENU) & 0x8000);
    }
    DestroyWindow(hwnd);
}
