/*
 * Opens the real main frame and drives it through window messages and direct calls, then reads
 * back its menus, toolbars, status bars, progress display, pen messages and stored placement. A
 * fixture holds one frame at a time: OpenFrame closes the frame before it, so a test can store
 * something in the per-user registry, open again and see what a new frame makes of it. The frame
 * under test is a recording subclass that notes notifications and control commands before the
 * normal handling runs. Helpers turn menu texts, accelerator tables and bitmaps into plain values
 * to compare. The flyout place, tooltip and web address tests need no frame.
 */
#include "../../model/CoreTestSupport.h"

#include "app/MainFrame.h"
#include "app/ToolBarTables.h"
#include "dialogs/controls/FontFaceToolbarCombo.h"
#include "dialogs/controls/FontSizeToolbarCombo.h"
#include "dialogs/controls/ZoomToolbarCombo.h"
#include "studio/BrushPreviewWnd.h"
#include "studio/lines/LineStyleComboBox.h"
#include "tools/PenTablet.h"
#include "view/WebAddress.h"

#include "dialogs/controls/VNProgress.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/CommandsRes.h>
#include <Vectrine/MainFrameRes.h>
#include <Vectrine/PrintRes.h>
#include <Vectrine/ShapeToolsRes.h>
#include <Vectrine/StatusBarRes.h>
#include <Vectrine/resource.h>

#include <QUI/MenuMgr.h>
#include <QUI/SpinEditSlider.h>
#include <QUI/FlyoutBar.h>
#include <QUI/ToolBarControls.h>

#include <afxpriv.h>
#include <afxwin.h>

#include <array>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// MFC expects one application object to exist before AfxWinInit runs, so it is a global; the
// fixture also hangs the open frame on it as the main window.
CWinApp theApp(L"FrameTest");

// Ids from the default toolbar list, which DefaultToolbarsAreBuiltFromTheTables checks in full;
// the tests for floating, layout and zoom refer to these three by name.
constexpr UINT kViewBar = 59401, kWebBar = 59397, kStandardBar = 59392;

// Records the notifications the frame gets from its toolbars.
class CRecordingFrame : public CMainFrame
{
public:
    // Notes the message first and then passes it on unchanged, so the frame reacts as it would
    // without the recording. Nothing is cleared here: a test that counts must clear the vectors
    // itself before the action it watches.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // For WM_NOTIFY, lParam points at an NMHDR that lives only for the duration of the call,
        // so the values are copied out rather than the pointer kept.
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->code == QUI_TBN_FLYOUT) {
                m_flyouts.push_back(static_cast<UINT>(header->idFrom));
                // The cast to the larger structure is made for this one id; for another flyout
                // notification the header alone is read, because nothing says that an entry
                // follows it.
                if (header->idFrom == ID_QUICKSHAPE_FLYOUT_NOTIFY)
                    m_entries.push_back(reinterpret_cast<const QUIFlyoutNotify*>(header)->entry);
            }
        }
        // A nonzero lParam marks a command sent by a control. Menu and accelerator commands carry
        // zero there and are not recorded, so a test that sends WM_COMMAND with an id alone leaves
        // no trace here.
        if (message == WM_COMMAND && lParam) {
            // Id and notification code go in as a pair, so the same index in both vectors
            // describes the same message as long as a test that reads both also clears both.
            m_commands.push_back(LOWORD(wParam));
            m_codes.push_back(HIWORD(wParam));
        }
        return CMainFrame::WindowProc(message, wParam, lParam);
    }
    // Ids in order of arrival: flyout notifications by sender, then control commands and their
    // codes.
    std::vector<UINT> m_flyouts, m_commands, m_codes;
    // Chosen flyout entries, one for each ID_QUICKSHAPE_FLYOUT_NOTIFY in m_flyouts.
    std::vector<int> m_entries;
};

// Keeps at most one frame open and closes it after each test. Registry state outlives a frame
// within a test, which is how the placement and layout tests pass data from one frame to the next.
class MainFrameTest : public CoreTest
{
protected:
    // Runs once before the first test of the suite, since MFC is set up per process and not per
    // test.
    static void SetUpTestSuite()
    {
        // Static and writable because MFC takes a non-const pointer to the command line and keeps
        // it in the application object after this function returns.
        static wchar_t commandLine[] = L"";
        AfxWinInit(nullptr, nullptr, commandLine, SW_SHOW);
    }

    void TearDown() override
    {
        // The frame goes first, while everything the base class set up for the test is still in
        // place.
        CloseFrame();
        CoreTest::TearDown();
    }

    // Returns the new frame, or null when its window can't be created, so callers wrap the call in
    // ASSERT_NE. Pointers taken from an earlier frame, such as toolbars or status bars, are dead
    // after this call.
    CRecordingFrame* OpenFrame()
    {
        // Makes a second call within a test work as a restart: the old frame is gone before the
        // new one reads its stored settings.
        CloseFrame();
        m_frame = new CRecordingFrame;
        if (!m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            delete m_frame;
            m_frame = nullptr;
            return nullptr;
        }
        // Lets code that asks MFC for the main window find this frame, as it would in the running
        // program.
        theApp.m_pMainWnd = m_frame;
        return m_frame;
    }

    // Does nothing when no frame is open, so TearDown and OpenFrame can call it without checking.
    void CloseFrame()
    {
        if (!m_frame)
            return;
        // Cleared before the window is destroyed: MFC posts a quit message when the application's
        // main window goes away, and that would be left in the queue for a later test.
        theApp.m_pMainWnd = nullptr;
        m_frame->DestroyWindow();  // the frame deletes itself
        // The object has deleted itself by now; a pointer left here would make the next CloseFrame
        // destroy it again.
        m_frame = nullptr;
    }

    // Opens the key in which the frame keeps its placement, creating it when it does not exist
    // yet. The caller owns the handle and has to close it.
    static HKEY RootKey()
    {
        const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        HKEY hKey = nullptr;
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value; after a failure the null handle is returned and the test goes on as failed.
        EXPECT_EQ(::RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(L"\\"), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        return hKey;
    }

    // Writes the bytes straight to the registry, not through the frame's own code, so a test can
    // plant records of a wrong size or with a length that doesn't match.
    static void StoreBytes(const std::vector<BYTE>& bytes)
    {
        HKEY hKey = RootKey();
        ::RegSetValueExW(hKey, L"MainWindow", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(hKey);
    }

    // Reads the raw value back with its registry type. A missing value, or one longer than the
    // 256-byte buffer, comes back as an empty vector, which the size check in the test then
    // reports.
    static std::vector<BYTE> StoredBytes(DWORD& type)
    {
        HKEY hKey = RootKey();
        std::vector<BYTE> data(256);
        // Goes in as the room in the buffer and comes out as the number of bytes stored.
        DWORD size = static_cast<DWORD>(data.size());
        if (::RegQueryValueExW(hKey, L"MainWindow", nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            size = 0;
        ::RegCloseKey(hKey);
        // Cuts the buffer to what was read, so that size() is the size of the stored value.
        data.resize(size);
        return data;
    }

    // Builds a WINDOWPLACEMENT as raw bytes: length, flags, show command, two points and the
    // normal rectangle, eleven 32-bit fields or 44 bytes. The length is written as given and is
    // not tied to the real size, so a 44-byte record can claim to be 40.
    static std::vector<BYTE> PlacementBytes(DWORD length, UINT show, const CRect& normal)
    {
        const DWORD fields[11] = { length, 0, show, 0, 0, 0, 0, DWORD(normal.left), DWORD(normal.top), DWORD(normal.right),
                                   DWORD(normal.bottom) };
        std::vector<BYTE> bytes;
        // Writes each field low byte first, as Windows stores it: 44 becomes 2C 00 00 00. A
        // negative coordinate wraps to its unsigned form, so -5000 is FFFFEC78 and is stored as 78
        // EC FF FF.
        for (DWORD f : fields)
            for (int b = 0; b < 4; ++b)
                bytes.push_back(static_cast<BYTE>(f >> (8 * b)));
        return bytes;
    }

    // Null whenever no frame is open. The frame deletes itself with its window, so a test that
    // closes it by message must reset this pointer by hand.
    CRecordingFrame* m_frame { nullptr };
};

TEST_F(MainFrameTest, NamedMenusAreTheSubmenusAtTheirPositions)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // A second copy loaded from the same resource, to compare with what the menu manager hands
    // out; the test owns this one and destroys it at the end.
    HMENU hMenus = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_NAMED_MENUS));
    ASSERT_NE(hMenus, nullptr);
    // Positions count from 0, as GetSubMenu does. Inserting a popup into the resource shifts the
    // ones after it and breaks these pairs.
    const std::pair<int, const wchar_t*> cases[] = { { 1, L"VectrinePage" },
                                                      { 2, L"VectrineDefault" },
                                                      { 9, L"VectrineCurvedText" },
                                                      { 17, L"VectrinePrintPreview" },
                                                      { 20, L"VectrineImageEffects" },
                                                      { 21, L"VectrineStudioSwatch" },
                                                      { 36, L"VectrineToolbarsAndTabs" },
                                                      { 40, L"VectrineSyncDefaults" } };
    QUIMenuMgr& menus = QUIMenuMgr::Instance();
    for (const auto& [position, name] : cases) {
        SCOPED_TRACE(CStringA(name).GetString());
        HMENU hNamed = menus.GetNamedMenu(name);
        ASSERT_NE(hNamed, nullptr);
        // Same items as the submenu at that position of a fresh copy.
        HMENU hExpected = ::GetSubMenu(hMenus, position);
        // Stops the test on a different count, since the loop below compares item by item and
        // would otherwise report a mismatch for each shifted line.
        ASSERT_EQ(::GetMenuItemCount(hNamed), ::GetMenuItemCount(hExpected));
        // A separator has id 0 and an item that opens a submenu has id -1, so a nested popup is
        // compared as being a popup at that place, not by its contents.
        for (int i = 0; i < ::GetMenuItemCount(hNamed); ++i)
            EXPECT_EQ(::GetMenuItemID(hNamed, i), ::GetMenuItemID(hExpected, i));
    }
    EXPECT_EQ(menus.GetNamedMenu(L"Properties"), nullptr) << "position 0 has no name";
    // A name that isn't registered gives null instead of some default menu.
    EXPECT_EQ(menus.GetNamedMenu(L"VectrineNothing"), nullptr);
    ::DestroyMenu(hMenus);
}

// A shortcut as a menu prints it after the tab ("Ctrl+Shift+Up"), as the
// virtual key and modifier flags of an accelerator; key 0 when a name is not
// one menus use.
ACCEL PrintedShortcut(const CString& printed)
{
    // All zero at first, so the key stays 0 unless one of the branches below recognises the text;
    // callers take 0 as not readable.
    ACCEL accel {};
    accel.fVirt = FVIRTKEY;
    CString rest = printed;
    rest.Trim();
    const std::pair<const wchar_t*, BYTE> modifiers[] = { { L"Ctrl+", FCONTROL }, { L"Shift+", FSHIFT }, { L"Alt+", FALT } };
    // Takes off prefixes until a full pass finds none, so the order in the text doesn't matter.
    // "Ctrl+Shift+Up" loses both in the first pass; "Shift+Ctrl+Up" loses Shift+ in the first and
    // Ctrl+ in the second. What remains is the key name.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, flag] : modifiers) {
            // Modifier names match in either case, unlike the key names further down, which have
            // to be spelled as in the list.
            if (rest.Left(static_cast<int>(std::wcslen(prefix))).CompareNoCase(prefix) == 0) {
                accel.fVirt |= flag;
                rest = rest.Mid(static_cast<int>(std::wcslen(prefix)));
                found = true;
            }
        }
    }
    // Key names that can't be worked out from their letters. None is a single character or an F
    // with a digit, so a match here doesn't overwrite a key found by the two rules that come
    // first.
    const std::pair<const wchar_t*, WORD> names[] = { { L"Up", VK_UP },       { L"Down", VK_DOWN }, { L"Left", VK_LEFT },
                                                      { L"Right", VK_RIGHT }, { L"Del", VK_DELETE }, { L"Ins", VK_INSERT },
                                                      { L"Esc", VK_ESCAPE },  { L"Tab", VK_TAB },   { L"Home", VK_HOME },
                                                      { L"End", VK_END } };
    // Letters and digits have their upper-case character code as virtual key. The length test
    // keeps a lone "F" a letter, while "F5" takes the next branch and gives VK_F1 + 5 - 1, which
    // is VK_F5.
    if (rest.GetLength() == 1 && std::iswalnum(rest[0]))
        accel.key = static_cast<WORD>(std::towupper(rest[0]));
    else if (rest.GetLength() > 1 && rest[0] == L'F' && std::iswdigit(rest[1]))
        accel.key = static_cast<WORD>(VK_F1 + std::wcstol(rest.Mid(1).GetString(), nullptr, 10) - 1);
    for (const auto& [name, key] : names) {
        if (rest == name)
            accel.key = key;
    }
    return accel;
}

// An accelerator table unpacked into a vector, so that a printed shortcut can be looked up without
// sending key strokes.
struct Shortcuts {
    std::vector<ACCEL> table;

    explicit Shortcuts(UINT id)
    {
        HACCEL hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        // The first call, without a buffer, returns the number of entries; the vector has to have
        // that size before the second call fills it.
        table.resize(::CopyAcceleratorTableW(hAccel, nullptr, 0));
        ::CopyAcceleratorTableW(hAccel, table.data(), static_cast<int>(table.size()));
    }
    // The command the table sends for a printed shortcut, or 0.
    WORD Command(const CString& printed) const
    {
        const ACCEL wanted = PrintedShortcut(printed);
        for (const ACCEL& accel : table) {
            // Key and modifiers must match exactly, so Ctrl+Z does not find Ctrl+Shift+Z.
            // FNOINVERT is masked out because it says nothing about the keys pressed, and a wanted
            // key of 0, an unreadable text, matches nothing. The first matching entry wins.
            if (wanted.key != 0 && accel.key == wanted.key && (accel.fVirt & ~FNOINVERT) == wanted.fVirt)
                return accel.cmd;
        }
        return 0;
    }
};

// The letter after a single '&', lower case, or 0.
wchar_t AccessKey(const CString& text)
{
    // Stops one short of the end, so a lone '&' as the last character is ignored and text[i + 1]
    // stays in range.
    for (int i = 0; i + 1 < text.GetLength(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return static_cast<wchar_t>(std::towlower(text[i + 1]));
        // Steps over the second half of "&&", which prints as a plain ampersand. In "Fish &&
        // &Chips" the pair is skipped and the result is 'c'.
        ++i;
    }
    return 0;
}

// Walks a menu and its submenus: each printed shortcut sends the item's own
// command through the table, and no access letter serves two items of one
// popup.
void CheckMenu(HMENU hMenu, const Shortcuts& shortcuts, const CString& path)
{
    // Made anew in each call, so letters are compared within one popup and a submenu may use its
    // parent's letters again.
    std::map<wchar_t, CString> letters;
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        wchar_t buffer[256] {};
        ::GetMenuStringW(hMenu, i, buffer, 256, MF_BYPOSITION);
        const CString text(buffer);
        // Separators have no text and take part in neither check.
        if (text.IsEmpty())
            continue;
        // The path grows with each level, so a failure names the item by its way through the
        // menus.
        const CString where = path + L" > " + text;
        if (const wchar_t key = AccessKey(text)) {
            // emplace leaves the map alone when the letter is taken and hands back the entry
            // already there, so the failure message can name the first item that used it.
            const auto [earlier, added] = letters.emplace(key, text);
            // The program's own texts give the start-up wizard's item the
            // letter of Save; pressing S goes from one to the other.
            const bool given = (text.Left(18) == L"New from &Startup " && earlier->second.Left(5) == L"&Save")
                               || (text.Left(5) == L"&Save" && earlier->second.Left(18) == L"New from &Startup ");
            EXPECT_TRUE(added || given) << CStringA(where).GetString() << " shares its access key with "
                                        << CStringA(earlier->second).GetString();
        }
        // An item that opens a submenu has no command of its own, so the walk goes into it and
        // skips the shortcut check.
        if (HMENU hSub = ::GetSubMenu(hMenu, i)) {
            CheckMenu(hSub, shortcuts, where);
            continue;
        }
        const int tab = text.Find(L'\t');
        if (tab < 0)
            continue;
        // Checked apart from the lookup below, so that a misspelt key name can be told from a
        // shortcut the table lacks; both would give command 0.
        EXPECT_NE(PrintedShortcut(text.Mid(tab + 1)).key, 0) << CStringA(where).GetString() << ": a key menus do not name";
        EXPECT_EQ(shortcuts.Command(text.Mid(tab + 1)), ::GetMenuItemID(hMenu, i))
            << CStringA(where).GetString() << ": no accelerator sends its command";
    }
}

TEST_F(MainFrameTest, MenusPrintOnlyShortcutsTheirTablesHoldAndEachAccessKeyOnce)
{
    // Loaded once and used for the main menu, the named menus and the changing item texts. The
    // check after it matters because an empty table would turn each shortcut into a failure that
    // hides the cause.
    const Shortcuts main(IDR_MAINFRAME);
    ASSERT_FALSE(main.table.empty());
    for (const UINT id : { UINT(IDR_MAINFRAME), UINT(IDR_SRVR_EMBEDDED), UINT(IDR_NAMED_MENUS) }) {
        HMENU hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        ASSERT_NE(hMenu, nullptr) << id;
        // The embedded server menu runs with its own accelerator table, so its shortcuts are
        // looked up there and not in the main one.
        CheckMenu(hMenu, id == IDR_SRVR_EMBEDDED ? Shortcuts(IDR_SRVR_EMBEDDED) : main, L"menu " + CString(std::to_wstring(id).c_str()));
        ::DestroyMenu(hMenu);
    }
    // Texts the program puts on an item as the selection changes print
    // shortcuts of their own.
    for (const UINT id : { UINT(IDS_GROUP_MENU), UINT(IDS_UNGROUP_MENU), UINT(IDS_LOCK_POSITION_MENU), UINT(IDS_UNLOCK_POSITION_MENU),
                           UINT(IDS_NEW_DRAWING_KEY), UINT(IDS_NEW_WIZARD_KEY) }) {
        CString text;
        ASSERT_TRUE(text.LoadString(id)) << id;
        // Without a tab Find gives -1, so Mid(0) passes the whole text on and the lookup fails
        // unless that text is itself a shortcut. The test asks that some command is sent, not
        // which one.
        EXPECT_NE(main.Command(text.Mid(text.Find(L'\t') + 1)), 0) << CStringA(text).GetString();
    }
}

TEST_F(MainFrameTest, StoredPlacementsOpenWhereTheySayOrMaximised)
{
    // The screen is known once the window layer runs.
    ASSERT_NE(OpenFrame(), nullptr);
    // The expected normal rectangle when there is no usable record: the whole primary screen,
    // opened maximised.
    const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // The stored rectangles reach 250 pixels to the right, so a narrower screen would make the
    // cases meaningless.
    ASSERT_GT(screen.Width(), 300);
    const CRect normal(40, 30, 240, 230);
    // Says 40 and is cut to 40 bytes, so it agrees with itself and still has to be refused; the
    // next case says 40 but has all 44 bytes.
    std::vector<BYTE> shortRecord = PlacementBytes(40, SW_SHOWNORMAL, normal);
    shortRecord.resize(40);
    // A record counts when it has 44 bytes and also says 44. A minimised one opens as normal, and
    // a 200 by 200 rectangle on no monitor keeps its size and moves to (50, 50).
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        bool maximised;
        CRect expected;
    } cases[] = {
        { "missing", {}, true, screen },
        { "40 bytes", shortRecord, true, screen },
        { "44 bytes that say 40", PlacementBytes(40, SW_SHOWNORMAL, normal), true, screen },
        { "normal", PlacementBytes(44, SW_SHOWNORMAL, normal), false, normal },
        { "maximised", PlacementBytes(44, SW_SHOWMAXIMIZED, normal), true, normal },
        { "minimised", PlacementBytes(44, SW_SHOWMINIMIZED, normal), false, normal },
        { "on a monitor gone", PlacementBytes(44, SW_SHOWNORMAL, CRect(-5000, -4000, -4800, -3800)), false,
          CRect(50, 50, 250, 250) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty record stands for no value at all, so the value left by an earlier test or case
        // is deleted rather than replaced by a zero-length one.
        if (c.bytes.empty())
            QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).DeleteValue(L"\\", L"MainWindow");
        else
            StoreBytes(c.bytes);
        // Asked before the frame is opened, because the record must be judged without a window to
        // start from.
        const WINDOWPLACEMENT placement = CMainFrame::GetStartPlacement();
        EXPECT_EQ(placement.length, 44u);
        EXPECT_EQ(CRect(placement.rcNormalPosition), c.expected);
        ASSERT_NE(OpenFrame(), nullptr);
        EXPECT_EQ(m_frame->IsMaximiseOnStart(), c.maximised);
        // When the frame isn't to be maximised, the command given by the caller comes back
        // unchanged, here SW_SHOW, for the minimised record too.
        EXPECT_EQ(m_frame->GetInitialShowCommand(SW_SHOW), c.maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
}

TEST_F(MainFrameTest, ClosingKeepsThePlacementInFortyFourBytes)
{
    // A 400 by 300 rectangle (460 - 60 and 370 - 70), the size expected again after closing.
    StoreBytes(PlacementBytes(44, SW_SHOWNORMAL, CRect(60, 70, 460, 370)));
    ASSERT_NE(OpenFrame(), nullptr);
    // Closes the way a user does, which is the path that writes the placement; CloseFrame destroys
    // the window directly.
    m_frame->SendMessage(WM_CLOSE);
    // The frame has deleted itself while handling WM_CLOSE, so the fixture must forget it or
    // TearDown would destroy a dead object.
    m_frame = nullptr;
    theApp.m_pMainWnd = nullptr;
    DWORD type = 0;
    const std::vector<BYTE> data = StoredBytes(type);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    ASSERT_EQ(data.size(), 44u);
    WINDOWPLACEMENT placement {};
    // Reads the record with the frame's own reader, so writer and reader are checked against each
    // other; the size is compared, the position is left open.
    ASSERT_TRUE(CMainFrame::ReadPlacement(placement));
    EXPECT_EQ(CRect(placement.rcNormalPosition).Size(), CSize(400, 300));
}

TEST_F(MainFrameTest, FloatingToolbarsOffTheScreenComeBackWhenShown)
{
    ASSERT_NE(OpenFrame(), nullptr);
    QUIToolBarManager& bars = m_frame->GetToolBarManager();
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    // A bar past the left or top edge comes back 100 pixels inside on that axis and keeps the
    // other coordinate; one wholly on the screen stays put. Starting 10 pixels before the right
    // edge, it is moved so that its right edge is 100 pixels inside.
    const struct {
        CPoint at;
        CPoint expected;  // x and y of the moved bar; -1 for the right or bottom rule
    } cases[] = {
        { CPoint(-50, 40), CPoint(100, 40) },
        { CPoint(60, -30), CPoint(60, 100) },
        { CPoint(120, 80), CPoint(120, 80) },
        { CPoint(width - 10, 80), CPoint(-1, 80) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ASSERT_TRUE(bars.FloatToolBar(kViewBar, c.at));
        // Hiding and showing again is the point of the step: the position is corrected when the
        // bar is shown, not when it is floated.
        m_frame->ShowToolBar(kViewBar, FALSE);
        EXPECT_FALSE(bars.GetToolBar(kViewBar)->IsBarVisible());
        m_frame->ShowToolBar(kViewBar, TRUE);
        const CRect rect = bars.GetToolBar(kViewBar)->GetFloatingRect();
        EXPECT_TRUE(bars.GetToolBar(kViewBar)->IsBarVisible());
        // The right-hand rule is checked on the right edge because the left one depends on the
        // bar's width, which the test doesn't fix.
        if (c.expected.x >= 0)
            EXPECT_EQ(rect.left, c.expected.x);
        else
            EXPECT_EQ(rect.right, width - 100);
        EXPECT_EQ(rect.top, c.expected.y);
        EXPECT_LE(rect.bottom, height);
    }
}

TEST_F(MainFrameTest, TheToolbarLayoutComesBackAndDamagedRecordsAreIgnored)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // Changes three bars away from their defaults, floating one, hiding one and showing one, so
    // that a layout that isn't restored shows up in each of them.
    m_frame->GetToolBarManager().FloatToolBar(kViewBar, CPoint(300, 200));
    m_frame->ShowToolBar(kStandardBar, FALSE);
    m_frame->ShowToolBar(kWebBar, TRUE);
    m_frame->GetToolBarManager().SaveLayout(L"Vectrine", L"Toolbars");
    // A new frame reads the saved layout while it is created, so its bars must be fetched again;
    // the old manager is gone.
    ASSERT_NE(OpenFrame(), nullptr);
    QUIToolBarManager& bars = m_frame->GetToolBarManager();
    EXPECT_TRUE(bars.GetToolBar(kViewBar)->IsFloatingBar());
    EXPECT_EQ(bars.GetToolBar(kViewBar)->GetFloatingRect().TopLeft(), CPoint(300, 200));
    EXPECT_FALSE(bars.GetToolBar(kStandardBar)->IsBarVisible());
    EXPECT_TRUE(bars.GetToolBar(kWebBar)->IsBarVisible());

    // Records that are no layout leave their bars as defined.
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The layout may be stored under either of two sections. When the first holds no values the
    // second is used, so the damaged records land where the frame will read them.
    CString section = L"QUIControlBarMgrInfo.1\\Vectrine\\Toolbars";
    std::vector<CString> names;
    if (!registry.GetValueNameList(section, names) || names.empty())
        section = L"Vectrine\\Toolbars";
    // The first text has four fields where the other two have five; in those it is the values that
    // make no layout. One bad record must not keep the other bars from loading.
    for (const auto& [bar, text] : { std::pair<UINT, const wchar_t*> { kViewBar, L"1,8192,1,300" },
                                     { kStandardBar, L"7,8192,0,0,0" },
                                     { kWebBar, L"0,12345,0,0,0" } }) {
        // The values are named after the bar id, for example "Bar59401".
        CString name;
        name.Format(L"Bar%u", bar);
        registry.Set(section, name, text);
    }
    ASSERT_NE(OpenFrame(), nullptr);
    QUIToolBarManager& fresh = m_frame->GetToolBarManager();
    // Each default is the opposite of what the first half saved, so these checks can't pass on the
    // older layout.
    EXPECT_FALSE(fresh.GetToolBar(kViewBar)->IsFloatingBar());
    EXPECT_TRUE(fresh.GetToolBar(kStandardBar)->IsBarVisible());
    EXPECT_FALSE(fresh.GetToolBar(kWebBar)->IsBarVisible()) << "the web toolbar starts hidden";
}

TEST_F(MainFrameTest, TheContextToolbarIsRebuiltOnlyForAnotherList)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // 0 stands for a separator. This is the list a new frame starts with, so setting it again
    // changes nothing and returns false.
    const std::vector<UINT> pointer { 57605, 0, 2010, 2012, 32974 };
    EXPECT_FALSE(m_frame->SetContextToolBarIds(pointer)) << "the frame starts with this list";
    // 1576 and 1993 are shown as combo boxes, the others as buttons, so this list makes the bar
    // create controls as well.
    const std::vector<UINT> text { 1576, 0, 32891, 1993 };
    EXPECT_TRUE(m_frame->SetContextToolBarIds(text));
    CComboBox* font = m_frame->GetContextCombo(ID_CONTEXT_FONT_COMBO);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(m_frame->GetContextCombo(ID_CONTEXT_PAGESIZE_COMBO), nullptr);
    QUIToolBar* bar = m_frame->GetContextToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetControlButton(ID_CONTEXT_FONT_COMBO), font);
    // The separator counts as an item, so index 2 is the third entry of the list.
    EXPECT_EQ(bar->GetItemID(2), 32891u);
    EXPECT_TRUE(font->GetStyle() & WS_VISIBLE);
    // The face box lists the faces, each previewed in itself.
    auto* pFaces = dynamic_cast<CFontFaceToolbarCombo*>(font);
    // Stops here on another class of control, since the next lines call methods that only the face
    // box has.
    ASSERT_NE(pFaces, nullptr);
    EXPECT_TRUE(pFaces->GetShowPreview());
    EXPECT_GT(pFaces->GetCount(), 0);
    CRect gap, box;
    // The gap is in the bar's client coordinates while the box is a window in screen coordinates,
    // so one has to be converted before the edges can be compared.
    bar->GetItemRect(0, &gap);
    font->GetWindowRect(&box);
    bar->ScreenToClient(&box);
    EXPECT_EQ(box.left, gap.left) << "the combo box covers its gap";
    EXPECT_EQ(box.Width(), 175);

    // The same list again is recognised by its contents and leaves the bar alone, which spares the
    // user a flickering bar at each selection change.
    EXPECT_FALSE(m_frame->SetContextToolBarIds(text));
    std::vector<UINT> changed = text;
    // A single different id is enough to count as another list.
    changed[2] = 32892;
    EXPECT_TRUE(m_frame->SetContextToolBarIds(changed));
    EXPECT_EQ(m_frame->GetContextCombo(ID_CONTEXT_FONT_COMBO), font) << "combo boxes are made once";
    EXPECT_TRUE(m_frame->SetContextToolBarIds(pointer));
    // With the old list back, the box is off the bar and hidden but not destroyed; the pointer
    // stays good and the same window can be used the next time.
    EXPECT_EQ(bar->GetControlButton(ID_CONTEXT_FONT_COMBO), nullptr);
    EXPECT_FALSE(font->IsWindowVisible());
}

namespace {

// The pixels of a bitmap, top row first, as 0xRRGGBB.
std::vector<DWORD> Pixels(HBITMAP hBitmap, int& width, int& height)
{
    BITMAP info {};
    ::GetObjectW(hBitmap, sizeof(info), &info);
    width = info.bmWidth;
    height = info.bmHeight;
    BITMAPINFO header {};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for rows from the top down; a positive one would deliver
    // the bottom row first.
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel the rows have no padding, so the pixel at x, y sits at index y * width +
    // x.
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC hDC = ::GetDC(nullptr);
    ::GetDIBits(hDC, hBitmap, 0, static_cast<UINT>(height), pixels.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hDC);
    // The high byte of a 32-bit pixel carries no colour and its content isn't defined, so it is
    // cleared to let whole values be compared.
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

} // namespace

// Every button of every toolbar, and every button the tools put on the
// context toolbar, shows a picture; the strip a bar takes holds the
// commands' images in button order and plain face where a command has none.
TEST_F(MainFrameTest, ToolbarButtonsShowTheirCommandsPictures)
{
    ASSERT_NE(OpenFrame(), nullptr);
    const QUIBitmapManager& bitmaps = m_frame->GetBitmapManager();
    QUIToolBarManager& bars = m_frame->GetToolBarManager();
    // Counts the buttons really checked, so that empty bars can't let the loop pass without
    // testing anything.
    int buttons = 0;
    for (const UINT barId : bars.GetToolBarIds()) {
        QUIToolBar* pBar = bars.GetToolBar(barId);
        const int count = static_cast<int>(pBar->SendMessage(TB_BUTTONCOUNT));
        for (int i = 0; i < count; ++i) {
            const UINT id = pBar->GetItemID(i);
            // Gaps have no picture, and a combo box or slider covers its own button, so neither
            // needs an image.
            if (id == ID_SEPARATOR || pBar->GetControlButton(id))
                continue;
            ++buttons;
            EXPECT_TRUE(bitmaps.HasImage(id)) << "bar " << barId << " command " << id;
        }
    }
    EXPECT_GE(buttons, 60);
    // What the tools list on the context toolbar (combo boxes and sliders aside).
    for (const UINT id : { 57605u, 1787u, 1786u, 1555u, 2010u, 2012u, 32974u, 32833u, 1753u, 1760u, 1199u, 183u, 184u,
                           1748u, 1747u, 1872u, 1928u, 1879u, 1877u, 32891u, 32892u, 32890u, 32896u, 32893u, 32894u,
                           32895u, 1606u, 1802u, 32901u, 32902u, 179u, 1580u, 1583u, 2047u, 1752u, 1618u, 1619u,
                           1620u, 8080u, 1535u, 1868u, 32848u, 1176u })
        EXPECT_TRUE(bitmaps.HasImage(id)) << "context command " << id;

    // Two commands with pictures, a gap and a command without one. The gap takes no room, so three
    // images of 16 pixels make a strip 48 wide, and the second of them is the empty one.
    const UINT strip[] = { 57600, 0, 4711, 57601 };
    HBITMAP hStrip = bitmaps.CreateStrip(strip, 4, CSize(16, 15));
    ASSERT_NE(hStrip, nullptr);
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = Pixels(hStrip, width, height);
    ::DeleteObject(hStrip);
    ASSERT_EQ(width, 48) << "a gap takes no image";
    ASSERT_EQ(height, 15);
    // Cuts one 16 by 15 image out of the strip; image 1 starts at column 16 of each row.
    auto image = [&](int index) {
        std::vector<DWORD> part;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                part.push_back(pixels[static_cast<size_t>(y * width + index * 16 + x)]);
        return part;
    };
    // The plain button face that fills the place of a missing picture, so that later images keep
    // their index.
    const std::vector<DWORD> face(16 * 15, 0xC0C0C0);
    EXPECT_NE(image(0), face);
    EXPECT_EQ(image(1), face) << "a command without a picture shows the bar through";
    EXPECT_NE(image(2), face);
    EXPECT_NE(image(0), image(2));
    const UINT gaps[] = { 0, 0 };
    // A list of gaps has nothing to draw, so there is no bitmap at all instead of one with no
    // width.
    EXPECT_EQ(bitmaps.CreateStrip(gaps, 2, CSize(16, 15)), nullptr);
}

// Slider ids (the pencil's smoothness) become spin-edit sliders on the bar,
// made once; their changes reach the frame's command routing with their
// notification codes.
TEST_F(MainFrameTest, ContextSlidersAreMadeOnceAndReportTheirChanges)
{
    ASSERT_NE(OpenFrame(), nullptr);
    const std::vector<UINT> pencil { 32891, 32892, 0, 1487, 0, 1752 };
    EXPECT_TRUE(m_frame->SetContextToolBarIds(pencil));
    // Looked up by the command id; the pointer is kept to prove at the end that the same slider is
    // used again.
    QUISpinEditSlider* slider = m_frame->GetContextSlider(1487);
    ASSERT_NE(slider, nullptr);
    QUIToolBar* bar = m_frame->GetContextToolBar();
    EXPECT_EQ(bar->GetControlButton(1487), slider);
    EXPECT_EQ(m_frame->GetContextSlider(1752), nullptr) << "a plain button";
    EXPECT_FALSE(CMainFrame::IsContextSliderId(32891));

    // A notification code together with the user action that should cause it: 0x201 for dragging
    // the slider, 0x202 for the spin buttons.
    struct Case { UINT code; std::function<void()> change; };
    // The cases run in this order and build on each other: a quarter of the travel leaves 25, and
    // one spin adds 1, which gives the 26 checked after the loop.
    for (const Case& c : { Case { 0x201, [&] { slider->OnSliderMoved(QUISpinEditSlider::kSliderSteps / 4); } },
                           Case { 0x202, [&] { slider->OnSpin(1); } } }) {
        // Emptied before each change, so that exactly one command with its code must come from
        // that change.
        m_frame->m_commands.clear();
        m_frame->m_codes.clear();
        c.change();
        ASSERT_EQ(m_frame->m_commands, std::vector<UINT> { 1487u }) << c.code;
        EXPECT_EQ(m_frame->m_codes, std::vector<UINT> { c.code });
    }
    EXPECT_DOUBLE_EQ(slider->GetValue(), 26.0);

    // Putting a list without the slider on the bar hides it; bringing the pencil's list back shows
    // the same object, so its value isn't lost in between.
    EXPECT_TRUE(m_frame->SetContextToolBarIds({ 57605, 0, 2010 }));
    EXPECT_FALSE(slider->IsWindowVisible());
    EXPECT_TRUE(m_frame->SetContextToolBarIds(pencil));
    EXPECT_EQ(m_frame->GetContextSlider(1487), slider) << "sliders are made once";
}

// The six default toolbars hold the tables' commands in order, with their
// names, sides and flags; the button definitions give the bars their
// controls and flyout buttons.
TEST_F(MainFrameTest, DefaultToolbarsAreBuiltFromTheTables)
{
    ASSERT_NE(OpenFrame(), nullptr);
    QUIToolBarManager& bars = m_frame->GetToolBarManager();
    EXPECT_EQ(bars.GetToolBarIds(), (std::vector<UINT> { 59392, 59396, 59398, 59401, 59402, 59397 }));
    // In the same order as g_defaultToolBars, because the loop uses one index for both; a bar
    // added to the table needs its name here.
    const wchar_t* const names[] = { L"Standard Toolbar", L"Drawing Toolbar", L"Animation Toolbar", L"View Toolbar",
                                     L"Context Toolbar", L"Web Toolbar" };
    for (size_t b = 0; b < std::size(g_defaultToolBars); ++b) {
        const CDefaultToolBar& table = g_defaultToolBars[b];
        SCOPED_TRACE(table.id);
        QUIToolBar* pBar = bars.GetToolBar(table.id);
        ASSERT_NE(pBar, nullptr);
        CString title;
        pBar->GetWindowText(title);
        EXPECT_EQ(title, CString(names[b]));
        // Stops on a wrong count, as the loop after it asks the bar for each index up to the
        // table's count.
        ASSERT_EQ(static_cast<int>(pBar->SendMessage(TB_BUTTONCOUNT)), table.count);
        for (int i = 0; i < table.count; ++i) {
            // A control's gap keeps its command.
            UINT id = 0, style = 0;
            int image = 0;
            pBar->GetButtonInfo(i, id, style, image);
            // The tables write a gap as 0, while the bar reports it as ID_SEPARATOR.
            EXPECT_EQ(id, table.commands[i] ? table.commands[i] : ID_SEPARATOR) << "button " << i;
        }
        for (int flag = 0; flag < 4; ++flag)
            EXPECT_EQ(bars.GetFlag(table.id, flag), table.flags[flag] != 0) << "flag " << flag;
        EXPECT_EQ(bars.GetAfter(table.id), table.rightOf);
        // Masked down to the side bits, since the dock style also holds other flags that the table
        // doesn't list.
        EXPECT_EQ(pBar->m_dwDockStyle & CBRS_ALIGN_ANY, table.dockStyle);
    }
    // Fixed totals: adding or removing a button definition or a command picture means changing
    // these two numbers as well.
    EXPECT_EQ(GetButtonDefinitionCount(), 87);
    EXPECT_EQ(GetCommandPictureCount(), 136);
    // The zoom box over its gap of the view bar; the flyout buttons notify.
    QUIToolBar* pView = bars.GetToolBar(kViewBar);
    EXPECT_NE(dynamic_cast<ZoomToolbarCombo*>(pView->GetControlButton(32784)), nullptr);
    // The manager finds the control by command id alone, and must return the same window the bar
    // holds.
    EXPECT_EQ(bars.GetControlWnd(32784), pView->GetControlButton(32784));
    for (const UINT flyout : { 32977u, 32801u })
        EXPECT_TRUE(bars.GetToolBar(59396)->IsSendNotify(flyout)) << flyout;
    // One definition checked field by field as a sample: button class, flyout resource, number of
    // entries and the entry used at first.
    const QUIButtonDefinition* pEnvelopes = bars.GetButtonDefinition(1176);
    ASSERT_NE(pEnvelopes, nullptr);
    EXPECT_EQ(pEnvelopes->pClass, &QUITwoPartFlyoutButtonClass);
    EXPECT_EQ(pEnvelopes->FlyoutResource(), 494u);
    EXPECT_EQ(pEnvelopes->FlyoutEntries(), 7);
    EXPECT_EQ(pEnvelopes->FlyoutDefault(), 1867u);
    EXPECT_EQ(bars.GetButtonDefinition(32786), nullptr) << "a plain button has no definition";
}

// Each control kind of the definitions, shown on the context toolbar: its
// class, its width over the gap, its window style and its range.
TEST_F(MainFrameTest, ButtonDefinitionsMakeTheirControls)
{
    ASSERT_NE(OpenFrame(), nullptr);
    struct Case
    {
        UINT id;
        std::function<bool(CWnd*)> isKind;
        int width;
        DWORD style;  // bits the window has
    };
    // Makes a test for one class. The argument is a null pointer that serves only to carry the
    // type, and the function returned tells whether a window is of that class or derived from it.
    const auto is = [](auto* typed) { return [](CWnd* p) { return dynamic_cast<decltype(typed)>(p) != nullptr; }; };
    // One row for a control id; where two rows share a class they still differ in id, and some in
    // width or style. A slider's width is its text part plus kSliderWidth. A style of 0 names no
    // bits, so those rows check no style.
    const Case cases[] = {
        { 183, is(static_cast<QUIToolBarUnitComboBox*>(nullptr)), 60, CBS_DROPDOWN },
        { 184, is(static_cast<CLineStyleComboBox*>(nullptr)), 60, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE },
        { 1748, is(static_cast<CLineStyleComboBox*>(nullptr)), 60, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE },
        { 1747, is(static_cast<CLineStyleComboBox*>(nullptr)), 60, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE },
        { 1576, is(static_cast<CFontFaceToolbarCombo*>(nullptr)), 175, CBS_DROPDOWN },
        { 1577, is(static_cast<CFontSizeToolbarCombo*>(nullptr)), 60, CBS_DROPDOWN },
        { 1993, is(static_cast<QUIToolBarComboBox*>(nullptr)), 150, CBS_DROPDOWNLIST | CBS_SORT },
        { 1487, is(static_cast<QUIToolbarButtonSpinEditSlider*>(nullptr)),
          66 + QUIToolbarButtonSpinEditSlider::kSliderWidth, 0 },
        { 1879, is(static_cast<QUIToolbarButtonSpinEditSlider*>(nullptr)),
          85 + QUIToolbarButtonSpinEditSlider::kSliderWidth, 0 },
        { 1872, is(static_cast<CBrushPreviewWnd*>(nullptr)), 100, 0 },
        { 1617, is(static_cast<QUIToolBarComboBox*>(nullptr)), 175, CBS_DROPDOWNLIST },
        { 2032, is(static_cast<QUIToolBarComboBox*>(nullptr)), 100, CBS_DROPDOWNLIST },
        { 2035, is(static_cast<QUIToolBarComboBox*>(nullptr)), 100, CBS_DROPDOWNLIST },
        { 2036, is(static_cast<QUIToolBarComboBox*>(nullptr)), 100, CBS_DROPDOWNLIST },
        { 187, is(static_cast<QUIToolBarComboBox*>(nullptr)), 105, CBS_DROPDOWNLIST },
        { 1794, is(static_cast<QUIToolBarButtonStatic*>(nullptr)), QUIToolBarButtonStatic::kDefaultWidth, SS_CENTER },
    };
    // Puts a separator after each id, giving 183, 0, 184, 0 and so on, so that all the controls
    // lie side by side on the one context bar.
    std::vector<UINT> ids;
    for (const Case& c : cases)
        ids.insert(ids.end(), { c.id, 0u });
    ASSERT_TRUE(m_frame->SetContextToolBarIds(ids));
    QUIToolBar* pBar = m_frame->GetContextToolBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CWnd* pControl = pBar->GetControlButton(c.id);
        ASSERT_NE(pControl, nullptr);
        EXPECT_EQ(m_frame->GetToolBarManager().GetControlWnd(c.id), pControl);
        EXPECT_TRUE(c.isKind(pControl));
        // The control carries its command id, which is how its notifications can be routed as that
        // command.
        EXPECT_EQ(pControl->GetDlgCtrlID(), static_cast<int>(c.id));
        // Asks that the listed bits are set; further style bits may be present.
        EXPECT_EQ(pControl->GetStyle() & c.style, c.style);
        CRect box;
        pControl->GetWindowRect(&box);
        EXPECT_EQ(box.Width(), c.width);
        EXPECT_TRUE(pControl->GetStyle() & WS_VISIBLE);
    }
    const QUISpinEditSlider* pWidth = m_frame->GetContextSlider(1879);
    ASSERT_NE(pWidth, nullptr);
    EXPECT_EQ(pWidth->GetMaximum(), 1024000.0);
    EXPECT_EQ(dynamic_cast<const QUIToolbarButtonSpinEditSlider*>(pWidth)->GetValueKind(), 3);
    // Another list, so that the slider 1881 is made and the controls from before are taken off;
    // the line-style box is checked for that below.
    ASSERT_TRUE(m_frame->SetContextToolBarIds({ 1881, 0, 1752 }));
    const QUISpinEditSlider* pSmooth = m_frame->GetContextSlider(1881);
    ASSERT_NE(pSmooth, nullptr);
    EXPECT_EQ(pSmooth->GetMaximum(), 100.0) << "a range of 0 to 0 is set while the program runs";
    EXPECT_FALSE(m_frame->GetContextCombo(184)->GetStyle() & WS_VISIBLE);

    // The line-style box tells its button what the user did, through the bar.
    ASSERT_TRUE(m_frame->SetContextToolBarIds({ 184 }));
    auto* pStyles = dynamic_cast<CLineStyleComboBox*>(m_frame->GetContextCombo(184));
    ASSERT_NE(pStyles, nullptr);
    pStyles->AddStyles();
    pStyles->SetCurSel(1);
    // Sent to the bar as the combo box itself would send it to its parent. The bar has to turn the
    // Windows code into its own QUI_TBBN code and pass it to the control, which remembers the last
    // one.
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(184, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pStyles->m_hWnd));
    EXPECT_EQ(pStyles->GetLastNotification(), static_cast<UINT>(QUI_TBBN_SELCHANGE));
    pBar->SendMessage(WM_COMMAND, MAKEWPARAM(184, CBN_CLOSEUP), reinterpret_cast<LPARAM>(pStyles->m_hWnd));
    EXPECT_EQ(pStyles->GetLastNotification(), static_cast<UINT>(QUI_TBBN_CLOSEUP));
}

// The buttons' tooltips are the commands' strings after their line feed.
TEST_F(MainFrameTest, ButtonTooltipsAreTheCommandsTexts)
{
    struct Tip
    {
        UINT id;
        const wchar_t* text;
    };
    // The texts come straight from the string table, so no frame is opened. Ids that share a text,
    // such as 1837 and 1849, have strings of their own.
    const Tip tips[] = {
        { 33382, L"Synchronize Defaults" }, { 57643, L"Undo" }, { 57644, L"Redo" }, { 1540, L"Crop/Uncrop" },
        { 57605, L"Page Setup" }, { 1555, L"Add/Delete Pages" }, { 2010, L"Snapping" }, { 2012, L"Drawing Scale" },
        { 32974, L"Options" }, { 1993, L"Page Size" }, { 183, L"Width of the line on the current object." },
        { 184, L"Line style." }, { 1747, L"Line End" }, { 1748, L"Line Start" }, { 1576, L"Font" },
        { 1577, L"Point Size" }, { 1487, L"Smoothness" }, { 1752, L"Select-on-Create" }, { 1872, L"Brush:" },
        { 1879, L"Width:" }, { 1877, L"Opacity:" }, { 1881, L"Smoothness:" }, { 1928, L"Colour..." },
        { 1617, L"Fill Types" }, { 33031, L"Fill style" }, { 1837, L"Fit to Shape" }, { 1838, L"Max Fit to Shape" },
        { 1839, L"Fill Start" }, { 1845, L"Fill End" }, { 1841, L"Fill Colour" }, { 1842, L"Grain" },
        { 1743, L"Seed" }, { 1744, L"Size" }, { 1325, L"Quality" }, { 1326, L"Interpolation" },
        { 1517, L"Apply to fill" }, { 1518, L"Apply to Line" }, { 33080, L"Edit..." }, { 1849, L"Fit to Shape" },
        { 1851, L"Max Fit to Shape" }, { 1846, L"From" }, { 1847, L"To" }, { 1848, L"Opacity" },
        { 1614, L"Blend Mode" }, { 1584, L"Opacity:" }, { 1612, L"Blur:" }, { 1613, L"Shear X:" },
        { 1615, L"Shear Y:" }, { 1804, L"Replace Picture" }, { 8061, L"Image Adjustments" }, { 8064, L"Properties" },
        { 1199, L"Colour..." }, { 1802, L"Reset" }, { 2032, L"Align:" }, { 2035, L"Units:" }, { 2036, L"Precision:" },
        { 32833, L"Align Objects" }, { 1753, L"Align Top" }, { 1754, L"Align Bottom" }, { 1755, L"Align Left" },
        { 1756, L"Align Right" }, { 1757, L"Horizontal Centre" }, { 1758, L"Vertical Centre" },
        { 1759, L"Horizontal Distribute" }, { 1760, L"Vertical Distribute" }, { 1176, L"Preset Envelopes" },
        { 32848, L"Remove Envelope" }, { 1868, L"Perspective Presets" }, { 1535, L"Remove Perspective" },
        { 8080, L"Remove 3D Effects" }, { 2047, L"Reset Rotation Centre" }, { 187, L"Quickshape Type" },
        { 1794, L"QuickShape Parameter 1 Description" }, { 1795, L"QuickShape Parameter 2 Description" },
        { 1796, L"QuickShape Parameter 3 Description" }, { 1797, L"QuickShape Parameter 4 Description" },
        { 1798, L"QuickShape Parameter 1" }, { 1799, L"QuickShape Parameter 2" }, { 1800, L"QuickShape Parameter 3" },
        { 1801, L"QuickShape Parameter 4" },
    };
    for (const Tip& tip : tips) {
        CString text;
        EXPECT_TRUE(text.LoadString(tip.id)) << tip.id;
        const int feed = text.Find(L'\n');
        // A command string holds the status text, a line feed and then the tooltip, so the part
        // after the feed is compared; a string without a feed is compared whole.
        EXPECT_EQ(feed < 0 ? text : text.Mid(feed + 1), CString(tip.text)) << tip.id;
    }
}

// Commands take the bitmaps the picture table names; a bitmap shared by
// commands shows the same picture for each.
TEST_F(MainFrameTest, CommandPicturesComeFromThePictureTable)
{
    ASSERT_NE(OpenFrame(), nullptr);
    const QUIBitmapManager& bitmaps = m_frame->GetBitmapManager();
    for (int i = 0; i < GetCommandPictureCount(); ++i)
        EXPECT_EQ(bitmaps.GetCommandBitmap(g_commandPictures[i].commandId), g_commandPictures[i].bitmapId)
            << g_commandPictures[i].commandId;
    // Draws a command's picture as a strip of one image, so two commands can be compared by what
    // they show and not by their ids.
    const auto picture = [&](UINT command) {
        HBITMAP hStrip = bitmaps.CreateStrip(&command, 1, CSize(16, 15));
        int width = 0, height = 0;
        std::vector<DWORD> pixels = Pixels(hStrip, width, height);
        ::DeleteObject(hStrip);
        return pixels;
    };
    EXPECT_EQ(picture(1364), picture(1928)) << "both show bitmap 657";
    EXPECT_EQ(picture(1802), picture(57643)) << "both show bitmap 595";
    // The other side of the two equalities above: commands with different bitmaps must differ, or
    // a manager that drew the same picture for all would pass.
    EXPECT_NE(picture(1364), picture(1362));
    EXPECT_NE(picture(1364), std::vector<DWORD>(16 * 15, 0xC0C0C0));
}

TEST_F(MainFrameTest, FlyoutButtonsSendNotificationsInsteadOfCommands)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // Returns the bar that holds the button, not the button, which is why two different flyout
    // commands give the same pointer. A command that isn't a flyout gives null.
    QUIToolBar* flyout = m_frame->GetFlyoutButton(ID_QUICKSHAPE_FLYOUT);
    ASSERT_NE(flyout, nullptr);
    EXPECT_EQ(m_frame->GetFlyoutButton(ID_LINE_FLYOUT), flyout);
    EXPECT_EQ(m_frame->GetFlyoutButton(32786), nullptr);
    EXPECT_NE(m_frame->GetToolBarManager().GetButtonDefinition(ID_LINE_FLYOUT), nullptr);
    // A click as the bar's control reports it, then its flyout opens: the
    // 31 QuickShapes in rows of 7; the entry chosen is told from the
    // flyout's id.
    int entries = 0, columns = 0;
    // Plays the user while the flyout is open: the function is called with the flyout shown, notes
    // its size and chooses an entry. It refers to local variables, so it has to be removed before
    // the test ends.
    QUIFlyout::SetAnswer([&](QUIFlyout& shown) {
        auto* pBar = dynamic_cast<QUIFlyoutBar*>(&shown);
        ASSERT_NE(pBar, nullptr);
        entries = pBar->GetEntryCount();
        columns = pBar->GetColumns();
        // The point is 3 pixels into column 6 of row 1, past a 2-pixel margin. With 7 columns that
        // is 1 * 7 + 6 = 13.
        EXPECT_EQ(pBar->EntryAt(CPoint(2 + QUIFlyoutBar::kCellWidth * 6 + 3, 2 + QUIFlyoutBar::kCellHeight + 3)), 13);
        pBar->Choose(5);
    });
    flyout->SendMessage(WM_COMMAND, MAKEWPARAM(ID_QUICKSHAPE_FLYOUT, BN_CLICKED), reinterpret_cast<LPARAM>(flyout->m_hWnd));
    // An ordinary button clicked in the same way, to show that it still sends its command while
    // the flyout button doesn't.
    flyout->SendMessage(WM_COMMAND, MAKEWPARAM(32786, BN_CLICKED), reinterpret_cast<LPARAM>(flyout->m_hWnd));
    QUIFlyout::SetAnswer(nullptr);
    EXPECT_EQ(entries, 31);
    EXPECT_EQ(columns, 7);
    // The button's own notification comes first, when the flyout is to open, and the choice
    // follows under the second id with its entry.
    EXPECT_EQ(m_frame->m_flyouts, (std::vector<UINT> { ID_QUICKSHAPE_FLYOUT, ID_QUICKSHAPE_FLYOUT_NOTIFY }));
    EXPECT_EQ(m_frame->m_entries, std::vector<int> { 5 });
    // Only the plain button's click arrives as a command; a flyout click that also sent WM_COMMAND
    // would add an id here.
    EXPECT_EQ(m_frame->m_commands, std::vector<UINT> { 32786u });
}

// Keeps the messages of a window below the frame.
class CListeningWnd : public CWnd
{
public:
    // Keeps private messages, the setting change and the font change (0x001D), and leaves out
    // creation, painting and the like, which would make the expected lists depend on Windows.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER || message == WM_SETTINGCHANGE || message == 0x001D)
            m_messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_messages;
};

TEST_F(MainFrameTest, SystemChangesReachEveryWindowBelowTheFrame)
{
    ASSERT_NE(OpenFrame(), nullptr);
    CListeningWnd child;
    // A direct child of the frame, created without being shown: the messages must reach hidden
    // windows too.
    ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), m_frame, 4711));
    // Three of the changes arrive as WM_VN_METRICSCHANGED. The setting change is also passed on
    // under its own number, after the private message, and the font change comes through as it is.
    const struct {
        UINT message;
        std::vector<UINT> seen;
    } cases[] = {
        { WM_SYSCOLORCHANGE, { WM_VN_METRICSCHANGED } },
        { WM_SETTINGCHANGE, { WM_VN_METRICSCHANGED, WM_SETTINGCHANGE } },
        { 0x007E /* display */, { WM_VN_METRICSCHANGED } },
        { 0x001D /* fonts */, { 0x001D } },
    };
    for (const auto& c : cases) {
        // Cleared for each case, because the comparison is of the whole list, in order, and would
        // fail on leftovers.
        child.m_messages.clear();
        m_frame->SendMessage(c.message);
        EXPECT_EQ(child.m_messages, c.seen) << c.message;
    }
    // The object lives on the stack, so its window has to go before the function ends; otherwise
    // the frame would later destroy a window whose object no longer exists.
    child.DestroyWindow();
}

TEST_F(MainFrameTest, PrintPreviewHasItsOwnStatusBarUntilItEnds)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // IsWindowVisible is true only if the parents are visible as well, so the frame has to be
    // shown before the bars are asked.
    m_frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(m_frame->IsInPrintPreview());
    EXPECT_EQ(m_frame->GetStatusBar(), &m_frame->m_wndStatusBar);
    m_frame->EnterPrintPreview();
    EXPECT_TRUE(m_frame->IsInPrintPreview());
    // Taken after entering: GetStatusBar returns whichever bar is in use, so the pointer is valid
    // only until the preview ends.
    QUICustomStatusBar* pPreviewBar = m_frame->GetStatusBar();
    EXPECT_NE(pPreviewBar, &m_frame->m_wndStatusBar);
    EXPECT_TRUE(pPreviewBar->IsKindOf(RUNTIME_CLASS(PrintPreviewStatusBar)));
    EXPECT_TRUE(pPreviewBar->IsWindowVisible());
    EXPECT_FALSE(m_frame->m_wndStatusBar.IsWindowVisible());
    // The frame's messages and a long operation's progress go to the bar in
    // use; the hidden main bar keeps its text.
    m_frame->m_wndStatusBar.SetWindowText(L"Before");
    // MFC asks GetMessageBar where to write its messages, so this is what sends menu hints to the
    // preview's bar.
    EXPECT_EQ(m_frame->GetMessageBar(), pPreviewBar);
    ProgressHint hint(L"Printing");
    hint.m_end = 4;
    m_frame->StartProgress(&hint);
    // Progress goes to the bar in use at the time of the call; the main bar must not start a
    // display of its own behind the preview.
    EXPECT_TRUE(pPreviewBar->IsProgressShown());
    EXPECT_FALSE(m_frame->m_wndStatusBar.IsProgressShown());
    m_frame->EndProgress();
    EXPECT_FALSE(pPreviewBar->IsProgressShown());

    m_frame->LeavePrintPreview();
    EXPECT_FALSE(m_frame->IsInPrintPreview());
    EXPECT_TRUE(m_frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_EQ(m_frame->GetMessageBar(), &m_frame->m_wndStatusBar);
    // The text set before the progress is still there, which shows that nothing sent during the
    // preview reached the main bar.
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(CVectrineStatusBar::PaneMessage), CString(L"Before"));
    // A second preview makes a new bar; leaving twice is harmless.
    m_frame->EnterPrintPreview();
    EXPECT_TRUE(m_frame->IsInPrintPreview());
    m_frame->LeavePrintPreview();
    m_frame->LeavePrintPreview();
    EXPECT_EQ(m_frame->GetStatusBar(), &m_frame->m_wndStatusBar);
}

// The two bars' panes in order: id, button picture (0 for none), width (0:
// not checked) and the minimum height.
TEST_F(MainFrameTest, TheStatusBarsHaveTheirPanesButtonsAndHeights)
{
    ASSERT_NE(OpenFrame(), nullptr);
    m_frame->ShowWindow(SW_SHOW);
    struct Pane {
        UINT id;
        UINT bitmap;
        int width;
    };
    // In the order of the bar's pane indexes. 1556 and 177 are text panes without a picture, and
    // the separator is the message pane.
    const Pane mainPanes[] = {
        { 1554, 637, QUICustomStatusBar::kButtonWidth }, { 32775, 636, QUICustomStatusBar::kButtonWidth },
        { 1556, 0, 70 },                                 { 32774, 639, QUICustomStatusBar::kButtonWidth },
        { 1553, 638, QUICustomStatusBar::kButtonWidth }, { 1555, 640, QUICustomStatusBar::kButtonWidth },
        { ID_SEPARATOR, 0, 200 },                        { 177, 0, 120 },
        { 1996, 764, QUICustomStatusBar::kButtonWidth },
    };
    // The zoom pane 1568 has width 0, not checked, because its width follows from the font; it is
    // measured near the end of this test.
    const Pane previewPanes[] = {
        { 1560, 641, QUICustomStatusBar::kButtonWidth }, { 1568, 0, 0 },
        { 1561, 642, QUICustomStatusBar::kButtonWidth }, { 1562, 645, QUICustomStatusBar::kButtonWidth },
        { 1563, 643, QUICustomStatusBar::kButtonWidth }, { 1564, 644, QUICustomStatusBar::kButtonWidth },
        { 1567, 749, QUICustomStatusBar::kButtonWidth }, { 1559, 748, QUICustomStatusBar::kButtonWidth },
    };
    // Checks one bar against its pane list; used for both bars, which differ in list and minimum
    // height (24 and 22).
    auto check = [](QUICustomStatusBar& bar, const Pane* panes, int count, int height) {
        ASSERT_EQ(bar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
        CRect client;
        bar.GetClientRect(&client);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            UINT id = 0, style = 0;
            int width = 0;
            bar.GetPaneInfo(i, id, style, width);
            EXPECT_EQ(id, panes[i].id);
            if (panes[i].width != 0) {
                EXPECT_EQ(width, panes[i].width);
            }
            QUIStatusButton* pButton = bar.GetButton(i);
            // A button must exist exactly where the list gives a picture, so a button on a text
            // pane fails as well.
            EXPECT_EQ(pButton != nullptr, panes[i].bitmap != 0);
            if (pButton != nullptr) {
                EXPECT_EQ(pButton->GetBitmapId(), panes[i].bitmap);
                CBitmap picture;
                EXPECT_TRUE(picture.LoadBitmap(panes[i].bitmap)) << "the picture is a resource";
                CRect buttonRect, item;
                // Brought into the bar's own coordinates, in which GetItemRect reports the pane.
                pButton->GetWindowRect(&buttonRect);
                bar.ScreenToClient(&buttonRect);
                bar.GetItemRect(i, &item);
                // The last pane reaches the bar's end; its button does not.
                if (i == count - 1) {
                    CRect first;
                    bar.GetItemRect(0, &first);
                    EXPECT_GT(item.Width(), first.Width());
                    // The last pane is compared at the width of the first, which works because
                    // pane 0 is a button of the same width in both lists.
                    item.right = item.left + first.Width();
                }
                EXPECT_EQ(buttonRect, item) << "the button covers its pane: " << buttonRect.left << "," << buttonRect.top << ","
                                            << buttonRect.right << "," << buttonRect.bottom << " against " << item.left
                                            << "," << item.top << "," << item.right << "," << item.bottom;
            }
        }
        EXPECT_EQ(bar.GetItemID(count), 0u) << "no further pane";
        // The computed height and the real client height are checked apart: the first is what the
        // frame reserves, the second what the bar got.
        EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cy, height);
        EXPECT_EQ(client.Height(), height);
    };
    CVectrineStatusBar& bar = m_frame->m_wndStatusBar;
    check(bar, mainPanes, static_cast<int>(std::size(mainPanes)), 24);
    EXPECT_EQ(bar.GetMessagePaneIndex(), CVectrineStatusBar::PaneMessage);
    EXPECT_NE(bar.GetPaneStyle(CVectrineStatusBar::PaneMessage) & SBPS_STRETCH, 0u);
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneIndicator), CString(L"0 of 0"));
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneName), CString());
    UINT style = 0, value = 0;
    ASSERT_TRUE(bar.GetPaneExtended(CVectrineStatusBar::PaneIndicator, style, value));
    EXPECT_EQ(std::make_pair(style, value), std::make_pair(6u, 4880u));
    ASSERT_TRUE(bar.GetPaneExtended(CVectrineStatusBar::PaneMessage, style, value));
    EXPECT_EQ(std::make_pair(style, value), std::make_pair(134217728u, 6146u));
    // The page buttons' pictures: the outer pair tall and narrow.
    EXPECT_EQ(bar.GetButton(CVectrineStatusBar::PaneFirst)->GetUpSize(), CSize(7, 16));
    EXPECT_EQ(bar.GetButton(CVectrineStatusBar::PaneFirst)->GetDownSize(), CSize(9, 14));
    EXPECT_EQ(bar.GetButton(CVectrineStatusBar::PaneNext)->GetUpSize(), CSize(9, 14));
    EXPECT_EQ(bar.GetButton(CVectrineStatusBar::PaneNext)->GetDownSize(), CSize(7, 16));
    EXPECT_EQ(bar.GetButton(CVectrineStatusBar::PanePages)->GetUpSize(), CSize(0, 0)) << "the picture's own size";

    // The frame's messages land in the message pane, wherever it lies.
    m_frame->SetMessageText(L"|Click| to select.");
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneMessage), CString(L"|Click| to select."));
    // Pane 0 is the first-page button, so a message must not be written there.
    EXPECT_EQ(bar.GetPaneText(0), CString());
    // A picture of the bar for people to look at: the pressed-looking studio
    // button is checked, the Next button greyed.
    bar.SetPaneText(CVectrineStatusBar::PaneIndicator, L"2 of 5");
    bar.SetPaneText(CVectrineStatusBar::PaneName, L"1.25, 3.5in");
    // Adds the flag to the style read back from the pane, since SetPaneStyle replaces the whole
    // style and would drop the other bits.
    bar.SetPaneStyle(CVectrineStatusBar::PaneStudio, bar.GetPaneStyle(CVectrineStatusBar::PaneStudio) | SBPS_POPOUT);
    bar.SetPaneStyle(CVectrineStatusBar::PaneNext, bar.GetPaneStyle(CVectrineStatusBar::PaneNext) | SBPS_DISABLED);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // Paints at once, as no message loop runs in the test; without it the saved picture could lack
    // the changes made just above.
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(::VnSaveWindowImage(bar.m_hWnd, CString(VN_TEST_OUTPUT "/main-status-bar.png")));

    m_frame->EnterPrintPreview();
    auto* pPreview = static_cast<PrintPreviewStatusBar*>(m_frame->GetStatusBar());
    check(*pPreview, previewPanes, static_cast<int>(std::size(previewPanes)), 22);
    UINT id = 0;
    int zoomWidth = 0;
    pPreview->GetPaneInfo(PrintPreviewStatusBar::PaneZoom, id, style, zoomWidth);
    CClientDC dc(pPreview);
    // Text is measured in the font selected into the device context, so the bar's own font has to
    // go in first or the width would be that of the default font.
    dc.SelectObject(CFont::FromHandle(reinterpret_cast<HFONT>(pPreview->SendMessage(WM_GETFONT))));
    EXPECT_EQ(zoomWidth, dc.GetTextExtent(L"10000%").cx) << "as wide as the widest percentage";
    pPreview->SetPaneText(PrintPreviewStatusBar::PaneZoom, L"150%");
    pPreview->SetWindowText(L"Page 1");
    pPreview->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(::VnSaveWindowImage(pPreview->m_hWnd, CString(VN_TEST_OUTPUT "/preview-status-bar.png")));
    m_frame->LeavePrintPreview();
}

// Each button sends its pane's id to the frame when released over it; a
// press released elsewhere and a disabled pane send nothing. The page
// indicator shows the page manager's hint under the pointer and sends its
// own id when clicked.
TEST_F(MainFrameTest, StatusBarButtonsAndTheIndicatorSendTheirCommandsToTheFrame)
{
    ASSERT_NE(OpenFrame(), nullptr);
    m_frame->ShowWindow(SW_SHOW);
    CVectrineStatusBar& bar = m_frame->m_wndStatusBar;
    // Presses a pane's button at (3, 3), releases it at the given point and returns the commands
    // the frame got in between. The pressed state must be set by the press and gone after the
    // release, wherever that happens.
    auto click = [&](QUICustomStatusBar& on, int pane, CPoint release = CPoint(3, 3)) {
        QUIStatusButton* pButton = on.GetButton(pane);
        EXPECT_NE(pButton, nullptr);
        if (pButton == nullptr)
            return std::vector<UINT> {};
        m_frame->m_commands.clear();
        pButton->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_TRUE(pButton->IsPressed());
        // The button holds the mouse coordinates as signed 16-bit values, so a release at -40 lies
        // left of it and sends nothing.
        pButton->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
        EXPECT_FALSE(pButton->IsPressed());
        return m_frame->m_commands;
    };
    const std::pair<int, UINT> mainButtons[] = {
        { CVectrineStatusBar::PaneFirst, 1554 }, { CVectrineStatusBar::PanePrevious, 32775 },
        { CVectrineStatusBar::PaneNext, 32774 }, { CVectrineStatusBar::PaneLast, 1553 },
        { CVectrineStatusBar::PanePages, 1555 }, { CVectrineStatusBar::PaneStudio, 1996 },
    };
    for (const auto& [pane, command] : mainButtons)
        EXPECT_EQ(click(bar, pane), std::vector<UINT> { command }) << pane;
    EXPECT_TRUE(click(bar, CVectrineStatusBar::PaneFirst, CPoint(-40, 3)).empty()) << "released outside";
    // The disabled button is pressed by hand and not through click, which expects the button to go
    // down.
    bar.SetPaneStyle(CVectrineStatusBar::PaneNext, bar.GetPaneStyle(CVectrineStatusBar::PaneNext) | SBPS_DISABLED);
    m_frame->m_commands.clear();
    bar.GetButton(CVectrineStatusBar::PaneNext)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    bar.GetButton(CVectrineStatusBar::PaneNext)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(m_frame->m_commands.empty()) << "a disabled button";

    CRect indicator, message;
    bar.GetItemRect(CVectrineStatusBar::PaneIndicator, &indicator);
    bar.GetItemRect(CVectrineStatusBar::PaneMessage, &message);
    m_frame->SetMessageText(L"Ready");
    // The message pane comes first, to show that the text stays "Ready" there; after the hint has
    // replaced it, this could no longer be seen.
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(message.left + 5, message.top + 3));
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneMessage), CString(L"Ready")) << "only the indicator hints";
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(indicator.CenterPoint().x, indicator.CenterPoint().y));
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneMessage), CString(L"|Click| for page manager."));
    m_frame->m_commands.clear();
    // The indicator is a plain pane without a button window, so the bar itself gets the click and
    // sends the command on the press, without waiting for the release.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(indicator.CenterPoint().x, indicator.CenterPoint().y));
    EXPECT_EQ(m_frame->m_commands, std::vector<UINT> { 1556 });
    m_frame->m_commands.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(message.left + 5, message.top + 3));
    EXPECT_TRUE(m_frame->m_commands.empty()) << "the message pane is no button";

    m_frame->EnterPrintPreview();
    // Refers to the preview's own bar, which is gone after LeavePrintPreview at the end, so it
    // must not be used after that.
    QUICustomStatusBar& preview = *m_frame->GetStatusBar();
    const std::pair<int, UINT> previewButtons[] = {
        { PrintPreviewStatusBar::PaneZoomOut, 1560 },    { PrintPreviewStatusBar::PaneZoomIn, 1561 },
        { PrintPreviewStatusBar::PaneZoomTool, 1562 },   { PrintPreviewStatusBar::PaneActualSize, 1563 },
        { PrintPreviewStatusBar::PaneFitPage, 1564 },    { PrintPreviewStatusBar::PanePrint, 1567 },
        { PrintPreviewStatusBar::PaneClose, 1559 },
    };
    for (const auto& [pane, command] : previewButtons)
        EXPECT_EQ(click(preview, pane), std::vector<UINT> { command }) << pane;
    CRect zoom;
    preview.GetItemRect(PrintPreviewStatusBar::PaneZoom, &zoom);
    m_frame->m_commands.clear();
    preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(zoom.CenterPoint().x, zoom.CenterPoint().y));
    EXPECT_EQ(m_frame->m_commands, std::vector<UINT> { 1568 }) << "the percentage opens the zoom box";
    m_frame->LeavePrintPreview();
}

// The idle update: an indicator keeps its text without a command handler; a
// button greys without one, and the studio tabs' button (the frame's own
// command) is enabled and pressed while the studio shows.
TEST_F(MainFrameTest, StatusBarUpdatesGreyButtonsWithoutHandlersOnly)
{
    ASSERT_NE(OpenFrame(), nullptr);
    m_frame->ShowWindow(SW_SHOW);
    CVectrineStatusBar& bar = m_frame->m_wndStatusBar;
    // MFC sends this message when the program is idle. No message loop runs here, so the test
    // sends it itself; TRUE asks for items without a handler to be disabled.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneIndicator), CString(L"0 of 0"));
    EXPECT_EQ(bar.GetPaneStyle(CVectrineStatusBar::PaneIndicator) & SBPS_DISABLED, 0u);
    EXPECT_NE(bar.GetPaneStyle(CVectrineStatusBar::PaneFirst) & SBPS_DISABLED, 0u) << "no page commands here";
    EXPECT_EQ(bar.GetPaneStyle(CVectrineStatusBar::PaneStudio) & SBPS_DISABLED, 0u);
    EXPECT_EQ(bar.GetPaneText(CVectrineStatusBar::PaneStudio), CString()) << "a button shows no text";
    // The state at the start is noted and not assumed, since the studio may be shown or hidden
    // when the frame opens.
    const bool shown = (bar.GetPaneStyle(CVectrineStatusBar::PaneStudio) & SBPS_POPOUT) != 0;
    // The button toggles the studio and its pressed look follows.
    m_frame->SendMessage(WM_COMMAND, ID_VIEW_STUDIO_TABS);
    // The command changes the studio, but the button's look follows only with the next idle
    // update, so each toggle needs one before the check.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_NE((bar.GetPaneStyle(CVectrineStatusBar::PaneStudio) & SBPS_POPOUT) != 0, shown);
    m_frame->SendMessage(WM_COMMAND, ID_VIEW_STUDIO_TABS);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // The second toggle brings back the first state, which shows that the look follows the studio
    // and doesn't just change once.
    EXPECT_EQ((bar.GetPaneStyle(CVectrineStatusBar::PaneStudio) & SBPS_POPOUT) != 0, shown);
}

// The frame's progress calls reach the bar's progress display, which covers
// the message pane; without a hint nothing happens.
TEST_F(MainFrameTest, ProgressShowsOverTheMessagePane)
{
    ASSERT_NE(OpenFrame(), nullptr);
    m_frame->ShowWindow(SW_SHOW);
    CVectrineStatusBar& bar = m_frame->m_wndStatusBar;
    // A null hint must be accepted and must not show a display.
    m_frame->StartProgress(nullptr);
    EXPECT_FALSE(bar.IsProgressShown());
    ProgressHint hint(L"Blending");
    // Start 0, end 20 and position 5 must arrive in the bar unchanged; the step isn't read back.
    hint.m_start = 0;
    hint.m_end = 20;
    hint.m_pos = 5;
    hint.m_step = 1;
    m_frame->StartProgress(&hint);
    ASSERT_TRUE(bar.IsProgressShown());
    EXPECT_EQ(bar.GetProgressCaption(), CString(L"Blending"));
    EXPECT_EQ(std::make_tuple(bar.GetProgressStart(), bar.GetProgressEnd(), bar.GetProgressPos()), std::make_tuple(0, 20, 5));
    hint.m_pos = 12;
    // Changes the position alone; the range stays as StartProgress set it.
    m_frame->SetProgress(&hint);
    EXPECT_EQ(bar.GetProgressPos(), 12);
    hint.m_start = 10;
    hint.m_end = 40;
    hint.m_pos = 11;
    // Takes start, end and position together from the hint, so the display is never left with a
    // position from the old range.
    m_frame->SetProgressRange(&hint);
    EXPECT_EQ(std::make_tuple(bar.GetProgressStart(), bar.GetProgressEnd(), bar.GetProgressPos()), std::make_tuple(10, 40, 11));
    // The caption and bar lie inside the message pane.
    CRect message;
    bar.GetItemRect(CVectrineStatusBar::PaneMessage, &message);
    // The control ids of the caption and the progress bar, both children of the status bar. The
    // message pane is in bar coordinates, so their window rectangles are converted before
    // comparing.
    for (UINT part : { 0xE8F0u, 0xE8F1u }) {
        CWnd* pPart = bar.GetDlgItem(static_cast<int>(part));
        ASSERT_NE(pPart, nullptr);
        CRect rect;
        pPart->GetWindowRect(&rect);
        bar.ScreenToClient(&rect);
        EXPECT_GE(rect.left, message.left);
        EXPECT_LE(rect.right, message.right);
    }
    m_frame->EndProgress();
    EXPECT_FALSE(bar.IsProgressShown());
    // EndProgress is final: a late position update must not bring the display back.
    m_frame->SetProgress(&hint);
    EXPECT_FALSE(bar.IsProgressShown()) << "a position after the end shows nothing";
}

TEST_F(MainFrameTest, TabletPacketsAndProximityReachTheFrameAsMessages)
{
    ASSERT_NE(OpenFrame(), nullptr);
    CPenTablet& tablet = CPenTablet::Instance();
    // The tablet is one shared object, so it is closed first to start from a known state, whatever
    // was done with it before.
    tablet.Close();
    tablet.Open(0, 1023, 20000, 15000, true);
    // Empties the message queue. A delivered packet reaches the frame as a posted message, so
    // nothing changes in the tablet until this has run.
    auto pump = [] {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    };
    // Each step is a pen sample and the state expected once the frame has read it. The first
    // brings the pen near without touching, the next two press with 400 and 900, and the last
    // clears both flags and the pressure.
    struct Step {
        const char* what;
        PenSample sample;
        bool proximity;
        bool down;
        int pressure;
    } steps[] = {
        { "the pen comes near", { 0, 0, CPoint(10, 10), 0, false, true }, true, false, 0 },
        { "it presses", { 0, 1, CPoint(12, 10), 400, true, true }, true, true, 400 },
        { "harder", { 0, 1, CPoint(14, 11), 900, true, true }, true, true, 900 },
        { "it lifts and leaves", { 0, 0, CPoint(14, 11), 0, false, false }, false, false, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        tablet.Deliver(step.sample);
        pump();
        EXPECT_EQ(tablet.IsInProximity(), step.proximity);
        EXPECT_EQ(tablet.IsPenDown(), step.down);
        EXPECT_EQ(tablet.GetCurrentSample().pressure, step.pressure);
        // False means that no packet is waiting, so the frame took it out when it handled the
        // message.
        EXPECT_FALSE(tablet.ReadPackets()) << "the frame read every packet";
    }
    // Four samples were delivered, so the last serial number is 4.
    EXPECT_EQ(tablet.GetLastSerial(), 4u);

    // Packets of another context and a frame without a drawing view change
    // nothing and do not fail.
    tablet.Queue({ 0, 1, CPoint(0, 0), 77, true, true });
    // The context in lParam isn't the tablet's, so the queued packet with pressure 77 must stay
    // unread and the pressure remain 0. The same message with the right context then reads it.
    m_frame->SendMessage(WM_VN_TABLET_PACKET, 9, kPenTabletContext + 1);
    EXPECT_EQ(tablet.GetCurrentSample().pressure, 0);
    m_frame->SendMessage(WM_VN_TABLET_PACKET, 9, kPenTabletContext);
    EXPECT_EQ(tablet.GetCurrentSample().pressure, 77);
    tablet.Close();
}

TEST_F(MainFrameTest, QuickShapeKindsTakeTheirFlyoutPlaces)
{
    // Shape kinds and flyout places are numbered differently: kind 28 has place 7, the start of
    // the second row when there are 7 to a row. Valid kinds run from 0 to 30, so 31 and -1 both
    // give -1.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 10, 6 }, { 28, 7 }, { 13, 9 }, { 25, 30 }, { 31, -1 }, { -1, -1 } };
    for (const auto& [kind, index] : cases)
        EXPECT_EQ(CMainFrame::QuickShapeFlyoutIndex(kind), index) << kind;
}

} // namespace

// Web-site addresses reach the desktop's opener only as web pages or mail
// addresses; files, programs and addresses with blanks or control
// characters never do.
TEST(WebAddress, OnlyWebPagesAndMailAddressesAreOpened)
{
    std::vector<CString> opened;
    // Takes the place of the desktop's opener and notes what would be opened, so no browser starts
    // during the test. It refers to a local vector and is therefore removed at the end.
    SetWebOpenerForTests([&](const CString& address) {
        opened.push_back(address);
        return true;
    });
    struct Case { const wchar_t* address; bool open; };
    for (const Case& c : { Case { L"http://example.org/", true }, Case { L"HTTPS://example.org/a?b=c", true },
                           Case { L"mailto:someone@example.org", true }, Case { L"https://", false },
                           Case { L"file:///etc/passwd", false }, Case { L"/usr/bin/xterm", false },
                           Case { L"javascript:alert(1)", false }, Case { L"http://a b", false },
                           Case { L"http://a\nb", false }, Case { L"-http://x", false }, Case { L"", false },
                           Case { L" http://example.org", false } }) {
        opened.clear();
        EXPECT_EQ(IsOpenableWebAddress(c.address), c.open) << CStringA(c.address).GetString();
        EXPECT_EQ(OpenWebAddress(c.address), c.open) << CStringA(c.address).GetString();
        // Looks at the opener itself and not just at the result: a refused address must not have
        // been handed over, and an accepted one exactly once.
        EXPECT_EQ(opened.size(), c.open ? 1u : 0u);
    }
    SetWebOpenerForTests(nullptr);
}

// The Help menu's web-site placeholder gives way to the application's sites:
// without any, it goes and the items after it keep their updates.
TEST_F(MainFrameTest, TheWebSitePlaceholderGivesWayToTheSites)
{
    ASSERT_NE(OpenFrame(), nullptr);
    // A small popup made by hand, with the placeholder and one item after it, so the result
    // doesn't depend on the rest of the Help menu.
    CMenu help;
    ASSERT_TRUE(help.CreatePopupMenu());
    help.AppendMenu(MF_STRING, ID_HELP_WEBSITES, L"Web Sites");
    help.AppendMenu(MF_STRING, ID_APP_ABOUT, L"About");
    // Windows sends this just before a popup opens, and the frame edits the menu while handling
    // it. The 6 is the popup's position; the high word is zero, which means that it isn't the
    // system menu.
    m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(help.GetSafeHmenu()), 6);
    // One item is left because the placeholder was removed, not just greyed; About has moved up to
    // position 0, and an update loop working by position has to cope with that.
    ASSERT_EQ(help.GetMenuItemCount(), 1);
    EXPECT_EQ(help.GetMenuItemID(0), static_cast<UINT>(ID_APP_ABOUT));
    EXPECT_FALSE(m_frame->OpenWebSite(0)) << "no sites";
}
