// The studio in the program's main frame: the four default sheds on a first
// start, the tab commands and their check marks, the studio tabs toggled,
// the context menu of expanded and collapsed sheds, workspaces saved and
// loaded, and damaged layout files giving the default layout untouched.
#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "commands/targets/DockTabCt.h"
#include "app/VectrineApp.h"
#include "studio/layers/LayersPane.h"
#include "studio/frame/StudioManager.h"
#include "studio/palettes/TPCbFontFace.h"
#include "studio/palettes/TPCbFontSize.h"
#include "studio/palettes/TPMouseSensitiveButton.h"
#include "studio/frame/StudioSwatch.h"
#include "studio/palettes/DockedPalette.h"
#include "studio/palettes/TabDragOutline.h"
#include "studio/palettes/TabPalette.h"
#include "studio/palettes/TabPaletteManager.h"
#include "studio/palettes/TabWindow.h"
#include "studio/palettes/TPEdit.h"
#include "model/settings/RegistryKey.h"

#include <Vectrine/StatusBarRes.h>
#include <Vectrine/MenuTargetsRes.h>
#include <vncommdlg.h>
#include <Vectrine/StudioLayersRes.h>
#include <Vectrine/StudioRes.h>

#include <QUI/Dock/Field.h>
#include <QUI/Dock/LimitShed.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Renderer.h>

#include <afxpriv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs the whole suite against one application object, started once and left running, so the tests
// share its main frame, its studio manager and its tab palette manager. Helpers in the fixture
// send commands to the frame, read back command states and compare the sheds with the default
// arrangement. Since a layout outlives the test that made it, tests that depend on the arrangement
// begin with ResetLayout, and tests that install a hook take it out again. The later tests build
// palettes, swatches and controls in host windows of their own and destroy them at the end,
// because the next test meets the same managers.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;

// A file that cannot be opened gives an empty vector, just as an empty file does, so a caller that
// needs real content checks the size first. Binary mode keeps the bytes exact for the before and
// after comparisons.
std::vector<BYTE> ReadBytes(const CString& path)
{
    std::ifstream in(std::filesystem::path(path.GetString()), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because the damaged-layout test writes one path again and again: a 5-byte
// case after a long one must not keep the long one's tail. The stream closes when the function
// returns, so the bytes are on file before the next load opens it.
void WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(std::filesystem::path(path.GetString()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The items of the last menu a test tracked: id (-1 a popup) and text.
std::vector<std::pair<int, CString>> g_menu;
// Takes the place of the real menu tracking, so no modal menu waits for a user. It copies the
// items into g_menu while the menu handle is still valid, and returns 0, which for a tracked menu
// means that nothing was chosen.
UINT CaptureMenu(HMENU hMenu, UINT, int, int, HWND)
{
    g_menu.clear();
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(hMenu, i, text, 127, MF_BYPOSITION);
        // A popup has no command id of its own and is noted as -1. A separator comes out as id 0
        // with empty text, which is why the expected lists contain { 0, L"" }.
        g_menu.emplace_back(::GetSubMenu(hMenu, i) ? -1 : static_cast<int>(::GetMenuItemID(hMenu, i)), text);
    }
    return 0;
}

// Check marks and enabled states as the frame's command routing gives them.
class StateCmdUI : public CCmdUI
{
public:
    explicit StateCmdUI(UINT id) { m_nID = id; }
    // The override notes the state without touching a menu or control, so no base call is made. It
    // still sets m_bEnableChanged, as the base class does, because DoUpdate reads that flag to
    // learn whether a handler spoke.
    void Enable(BOOL on) override { enabled = on != FALSE; m_bEnableChanged = TRUE; }
    void SetCheck(int check) override { checked = check; }
    bool enabled { false };
    // Stays at -1 when no handler called SetCheck, so an unrouted command cannot be mistaken for
    // one that is unchecked (0).
    int checked { -1 };
};

} // namespace

class Studio : public ::testing::Test
{
protected:
    // The private world must exist before the application starts, because start-up already looks
    // for settings and a layout file. An ASSERT here leaves only this function, yet a failure in
    // it also makes googletest fail the suite.
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        ASSERT_TRUE(StartApplication(theApp, {}));
        PumpMessages(theApp);
    }
    static void TearDownTestSuite() { g_world.Remove(); }

    // Handles messages left over from the previous test, then makes sure a drawing is open. A
    // drawing opened by an earlier test is kept, so a test must not count on a fresh one.
    void SetUp() override
    {
        PumpMessages(theApp);
        if (!Frame()->GetActiveDrawingView())
            Command(ID_FILE_NEW);
    }

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static CStudioManager& Manager() { return Frame()->GetStudioManager(); }
    // SendMessage returns after the frame has handled the command. The pump afterwards lets posted
    // follow-up work, such as repainting or new layout, finish before the test looks at the
    // result.
    static void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }
    // Asks the frame afresh at each call, through the same routing that menus use. Passing FALSE
    // keeps DoUpdate from enabling or disabling a command by itself, so the result holds just what
    // a handler set.
    static StateCmdUI State(UINT id)
    {
        StateCmdUI state(id);
        state.DoUpdate(Frame(), FALSE);
        return state;
    }
    // Fixed field 0 holds the four default sheds. The tests also look at fixed field 1, which has
    // a depth of its own.
    static QUI::Dock::Field* Column() { return Manager().GetFarm().GetFixedField(0); }
    // Refers to the live list, so an index such as Sheds()[2] means whichever shed stands there
    // now. Adding, removing or loading sheds can change that, which is why the tests ask again
    // instead of keeping the reference.
    static const std::vector<QUI::Dock::Shed*>& Sheds() { return Column()->GetPaddock().GetChildren(); }
    // The titles of each shed's panes.
    static std::vector<std::vector<CString>> Arrangement()
    {
        // Copies the titles, so a snapshot taken before a reset can be compared afterwards. Hidden
        // panes are included: Line Styles counts as part of the fourth shed although the default
        // layout does not show it.
        std::vector<std::vector<CString>> sheds;
        for (QUI::Dock::Shed* pShed : Sheds()) {
            sheds.emplace_back();
            for (QUI::Dock::Pane* pPane : pShed->GetPanes())
                sheds.back().push_back(pPane->GetTitle());
        }
        return sheds;
    }
    // The layout is brought up to date first so that the image shows the final positions. The
    // leading L"" joins with the output path literal and makes the whole literal wide.
    static void Picture(const wchar_t* name)
    {
        Frame()->RecalcLayout();
        VnSaveWindowImage(Frame()->GetSafeHwnd(), (std::wstring(L"" VN_TEST_OUTPUT "/") + name).c_str());
    }
    // Checks the order of sheds and panes, which sheds are expanded, and the visibility of each
    // pane. The ASSERT on the shed count guards the indexing below it, but it returns from this
    // helper only, so the calling test runs on.
    static void ExpectDefault()
    {
        // The Colour and Swatches panes may still be missing from the program.
        std::vector<std::vector<CString>> expected = {
            { L"Colour", L"Line", L"Transparency" },
            { L"Brushes", L"Swatches", L"Effects", L"Gallery" },
            { L"Layers", L"Navigator", L"Transform", L"Align" },
            { L"Pressure", L"Line Styles" },
        };
        // Drops a title from the expectation only when its pane does not exist. If the Colour pane
        // is there, its title must be first in the first shed; if not, that shed must begin with
        // Line.
        for (auto& shed : expected)
            shed.erase(std::remove_if(shed.begin(), shed.end(),
                                      [](const CString& title) {
                                          return (title == L"Colour" && !Manager().GetPane(StudioColour)) ||
                                                 (title == L"Swatches" && !Manager().GetPane(StudioSwatches));
                                      }),
                       shed.end());
        EXPECT_EQ(Arrangement(), expected);
        ASSERT_EQ(Sheds().size(), 4u);
        EXPECT_TRUE(Sheds()[0]->IsExpanded());
        EXPECT_FALSE(Sheds()[3]->IsExpanded()) << "the fourth shed is collapsed";
        // Goes by pane index and skips indexes without a pane. The comparison demands both
        // directions: Line Styles must be hidden and the other existing panes must be visible.
        for (int i = 0; i < Manager().GetPaneCount(); ++i)
            if (VNDockPane* pPane = Manager().GetPane(i)) {
                EXPECT_EQ(pPane->IsVisible(), i != StudioLineStyles) << testing::PrintToString(pPane->GetTitle());
            }
        EXPECT_FALSE(Manager().AreTabsHidden());
    }
};

// Makes no reset, since its subject is the layout that start-up produced. It therefore has to run
// before any test that leaves the studio arranged differently.
TEST_F(Studio, TheFirstStartShowsTheFourDefaultSheds)
{
    // The sandbox had no layout file: start-up laid out the default.
    ExpectDefault();
    EXPECT_EQ(Column()->GetHeight(), 250);
    // Indexed by pane index, not by position on the screen: the pane with index 2 must have
    // collapse order 11. The table holds each number from 0 to 12 once and needs an entry for
    // every index below the pane count, including those whose pane may be absent.
    const std::vector<int> orders = { 0, 1, 11, 8, 3, 4, 9, 10, 6, 2, 7, 5, 12 };
    for (int i = 0; i < Manager().GetPaneCount(); ++i)
        if (VNDockPane* pPane = Manager().GetPane(i)) {
            EXPECT_EQ(pPane->GetCollapseOrder(), orders[i]) << i;
        }
    ASSERT_NE(Manager().GetLayersPane(), nullptr);
    EXPECT_EQ(Manager().GetLayersPane()->GetParent(), Sheds()[2]) << "the Layers pane is docked";
    Picture(L"studio-default.png");
}

TEST_F(Studio, PanesCarryTheirTitlesHelpAndTabCommands)
{
    struct Row
    {
        int index;
        const wchar_t* title;
        UINT help;
        UINT tab;
    };
    const Row rows[] = {
        { StudioLine, L"Line", 134, ID_TAB_LINE },
        { StudioNavigator, L"Navigator", 135, ID_TAB_NAVIGATOR },
        { StudioLayers, L"Layers", 26, ID_TAB_LAYERS },
        { StudioTransparency, L"Transparency", 138, ID_TAB_TRANSPARENCY },
        { StudioEffects, L"Effects", 131, ID_TAB_EFFECTS },
        { StudioGallery, L"Gallery", 133, ID_TAB_GALLERY },
        { StudioTransform, L"Transform", 137, ID_TAB_TRANSFORM },
        { StudioBrushes, L"Brushes", 129, ID_TAB_BRUSHES },
        { StudioAlign, L"Align", 21, ID_TAB_ALIGN },
        { StudioPressure, L"Pressure", 139, ID_TAB_PRESSURE },
        { StudioLineStyles, L"Line Styles", 140, ID_TAB_LINE_STYLES },
    };
    // Looks in both directions, from index to pane and from tab command back to the same pane, so
    // two panes sharing a command would show up. Colour and Swatches have no row because they may
    // be absent.
    for (const Row& row : rows) {
        VNDockPane* pPane = Manager().GetPane(row.index);
        ASSERT_NE(pPane, nullptr) << row.index;
        EXPECT_EQ(pPane->GetTitle(), CString(row.title));
        EXPECT_EQ(pPane->GetHelpID(), row.help) << row.index;
        EXPECT_EQ(pPane->GetTabCommandID(), row.tab) << row.index;
        EXPECT_EQ(Manager().GetPaneOfTabCommand(row.tab), pPane);
    }
}

// One command both shows and hides. The reset makes Line Styles start hidden, so the first command
// has to show it and the second has to hide it, with the check mark going from 0 to 1 and back.
TEST_F(Studio, ATabCommandShowsItsPaneWithItsCheckMark)
{
    Manager().ResetLayout();
    VNDockPane* pLineStyles = Manager().GetPane(StudioLineStyles);
    EXPECT_EQ(State(ID_TAB_LINE_STYLES).checked, 0);
    EXPECT_TRUE(State(ID_TAB_LINE_STYLES).enabled);
    Command(ID_TAB_LINE_STYLES);
    EXPECT_TRUE(pLineStyles->IsVisible());
    EXPECT_EQ(pLineStyles->GetShed(), Sheds()[3]) << "shown in the collapsed fourth shed";
    EXPECT_FALSE(Sheds()[3]->IsExpanded());
    EXPECT_EQ(State(ID_TAB_LINE_STYLES).checked, 1);
    Command(ID_TAB_LINE_STYLES);
    EXPECT_FALSE(pLineStyles->IsVisible());
    EXPECT_EQ(State(ID_TAB_LINE_STYLES).checked, 0);
}

TEST_F(Studio, ShowHideStudioTabsTwiceReturnsTheFieldsToTheirDepths)
{
    Manager().ResetLayout();
    // 280 differs from the default depth of 250 on purpose: a restore that merely put the default
    // back would pass with 250 and fails here. Field 1 is left at 250 to show that each field gets
    // its own depth back.
    Column()->SetHeight(280, true);
    const int header = Manager().GetFarm().GetRenderer().GetHeaderHeight();
    EXPECT_EQ(State(ID_VIEW_STUDIO_TABS).checked, 1);
    Command(ID_VIEW_STUDIO_TABS);  // F10
    EXPECT_TRUE(Manager().AreTabsHidden());
    EXPECT_EQ(Column()->GetHeight(), header);
    EXPECT_EQ(Manager().GetFarm().GetFixedField(1)->GetHeight(), header);
    // A field's height is its depth. For this upright column it shows as the width of the window
    // on the screen, which changes only once the frame has laid itself out again.
    CRect column;
    Column()->GetWindowRect(&column);
    EXPECT_EQ(column.Width(), header) << "the frame laid itself out again";
    EXPECT_EQ(State(ID_VIEW_STUDIO_TABS).checked, 0);
    EXPECT_EQ(State(ID_STUDIO_SHOW_HIDE_TABS).checked, 0);
    Picture(L"studio-tabs-hidden.png");
    // Hiding went through ID_VIEW_STUDIO_TABS and showing goes through the other id, which proves
    // that both commands work on the same state.
    Command(ID_STUDIO_SHOW_HIDE_TABS);
    EXPECT_FALSE(Manager().AreTabsHidden());
    EXPECT_EQ(Column()->GetHeight(), 280);
    EXPECT_EQ(Manager().GetFarm().GetFixedField(1)->GetHeight(), 250);
}

TEST_F(Studio, TheContextMenuOfAShedFollowsItsStateAndFrontPane)
{
    Manager().ResetLayout();
    VnSetTrackPopupMenuHook(&CaptureMenu);
    // Sends the click straight to the shed, at a point 30 across and 8 down in its client area.
    // The menu is captured before SendMessage returns, so the copy of g_menu handed back belongs
    // to this click.
    auto rightClick = [](QUI::Dock::Shed* pShed) {
        pShed->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(30, 8));
        return g_menu;
    };
    using Items = std::vector<std::pair<int, CString>>;
    // Collapsed: Expand, and no Help even though Pressure has one.
    EXPECT_EQ(rightClick(Sheds()[3]),
              (Items { { ID_STUDIO_EXPAND, L"Expand" }, { 0, L"" }, { -1, L"Studio Tabs" }, { ID_STUDIO_OPTIONS, L"Studio Options..." } }));
    EXPECT_EQ(Manager().GetFarm().GetCurrentShed(), Sheds()[3]) << "the menu's shed is the current one";
    // Expanded, Layers in front: Collapse, the pane's own items and Help.
    EXPECT_EQ(rightClick(Sheds()[2]),
              (Items { { ID_STUDIO_COLLAPSE, L"Collapse" }, { 0, L"" }, { 33086, L"&Add Layer..." }, { 0, L"" },
                       { 33142, L"Vie&w All Layers" }, { 33092, L"&Edit All Layers" }, { 1934, L"Auto-Select Layer" },
                       { 0, L"" }, { -1, L"Studio Tabs" }, { ID_STUDIO_OPTIONS, L"Studio Options..." },
                       { ID_STUDIO_HELP, L"Help" } }));
    VnSetTrackPopupMenuHook(nullptr);

    // Help opens the topic of the shed's front pane; with no help viewer here the framework says so, once.
    static std::vector<std::wstring> boxes;
    // The list is static because the hook below captures nothing and so cannot reach locals. Being
    // static it also survives a repeated run of the test, hence the clearing.
    boxes.clear();
    VnSetMessageBoxHook([](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.emplace_back(text ? text : L"");
        return IDOK;
    });
    // Acts on the shed whose menu was opened last, Sheds()[2], so the order of the two right
    // clicks above matters for everything from here on.
    Command(ID_STUDIO_HELP);
    VnSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"No help is installed for"), std::wstring::npos);

    // Its commands act on that shed.
    ASSERT_EQ(Manager().GetFarm().GetCurrentShed(), Sheds()[2]);
    EXPECT_TRUE(State(ID_STUDIO_COLLAPSE).enabled);
    Command(ID_STUDIO_COLLAPSE);
    EXPECT_FALSE(Sheds()[2]->IsExpanded());
    // IsWindowVisible is also false when a parent window is hidden. It thus tells whether the pane
    // can be seen, which is a different question from the pane's own IsVisible.
    EXPECT_FALSE(Manager().GetLayersPane()->IsWindowVisible());
    Picture(L"studio-layers-collapsed.png");
    EXPECT_FALSE(State(ID_STUDIO_COLLAPSE).enabled);
    Command(ID_STUDIO_EXPAND);
    EXPECT_TRUE(Sheds()[2]->IsExpanded());
    EXPECT_TRUE(Manager().GetLayersPane()->IsWindowVisible());
}

TEST_F(Studio, AWorkspaceSavedLoadsBackAndResetGivesTheDefault)
{
    Manager().ResetLayout();
    // Rearranged: Layers joins the first shed, Line Styles shows.
    VNDockPane* pLayers = Manager().GetPane(StudioLayers);
    // Moves the pane, since it belonged to the third shed until now. Together with showing Line
    // Styles this makes a layout that differs from the default in both arrangement and visibility.
    Sheds()[0]->AddPane(pLayers, nullptr, true);
    Manager().GetPane(StudioLineStyles)->SetVisible(true, true, true);
    Manager().GetFarm().RemoveEmptySheds();
    Frame()->RecalcLayout();
    const auto arranged = Arrangement();
    const CString path = CString(g_world.root.c_str()) + L"/mine.wtb";
    Manager().SaveLayout(path);
    const std::vector<BYTE> saved = ReadBytes(path);
    ASSERT_FALSE(saved.empty());

    // Going back to the default and checking it first makes sure that what is seen after
    // LoadLayout comes from the file and not from panes still standing where they were.
    Manager().ResetLayout();
    ExpectDefault();
    ASSERT_TRUE(Manager().LoadLayout(path));
    EXPECT_EQ(Arrangement(), arranged);
    EXPECT_EQ(pLayers->GetShed(), Sheds()[0]);
    EXPECT_TRUE(pLayers->IsWindowVisible());
    EXPECT_TRUE(Manager().GetPane(StudioLineStyles)->IsVisible());
    // Loading must leave the file alone byte for byte; a load that wrote the layout back in
    // another form would be noticed here.
    EXPECT_EQ(ReadBytes(path), saved);
    Picture(L"studio-workspace-loaded.png");
    Manager().ResetLayout();
    ExpectDefault();
}

// Save Workspace keeps a layout only under a file name that is a name; a
// refused one says why and writes nothing.
TEST_F(Studio, AWorkspaceIsSavedOnlyUnderAName)
{
    // Both variables are static because the two hooks are lambdas without captures. The dialog
    // answer reads s_choice when the dialog runs, so it has to be set before each command.
    static std::wstring s_choice;
    static std::vector<std::wstring> s_said;
    VnSetFileDialogAnswer([](HWND hwnd, const OPENFILENAMEW*, BOOL) {
        const wchar_t* names[] = { s_choice.c_str() };
        VnFileDialogSelect(hwnd, names, 1);
        VnFileDialogOK(hwnd);
    });
    VnSetMessageBoxHook([](HWND, LPCWSTR text, LPCWSTR, UINT) {
        s_said.emplace_back(text ? text : L"");
        return IDOK;
    });
    Manager().ResetLayout();
    // The refused names differ in what stands before the last extension: "..wtb" leaves a single
    // dot, ".wtb" leaves nothing, "a.b.wtb" leaves a name with a dot in it, and the last one
    // contains a control character. A space is allowed.
    const struct {
        const wchar_t* name;
        bool saved;
    } cases[] = {
        { L"mine.wtb", true },
        { L"two words.wtb", true },
        { L"..wtb", false },
        { L".wtb", false },
        { L"a.b.wtb", false },
        { L"tab\tname.wtb", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        s_said.clear();
        // A folder of its own keeps these files apart from the mine.wtb that another test saves in
        // the root, which would otherwise look like a successful save. Creating the folder again
        // in later rounds fails without effect, so the result is ignored.
        const CString path = CString(g_world.root.c_str()) + L"/workspaces/" + c.name;
        ::CreateDirectoryW(CString(g_world.root.c_str()) + L"/workspaces", nullptr);
        s_choice = path.GetString();
        EXPECT_EQ(CDockTabCt::CheckWorkspaceName(path), c.saved);
        // Clears what the direct call to CheckWorkspaceName may have said. The count below then
        // covers the command alone: one message for a refused name, none for a saved one.
        s_said.clear();
        Command(ID_STUDIO_SAVE_WORKSPACE);
        EXPECT_EQ(::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES, c.saved);
        EXPECT_EQ(s_said.size(), c.saved ? 0u : 1u);
    }
    VnSetFileDialogAnswer(nullptr);
    VnSetMessageBoxHook(nullptr);
}

TEST_F(Studio, NothingIsSavedWhileNoPaneShows)
{
    Manager().ResetLayout();
    const CString path = CString(g_world.root.c_str()) + L"/hidden.wtb";
    // Hides the panes without rearranging them. SaveLayout must then write no file at all, which
    // the missing file attributes show.
    Manager().ShowPanes(false);
    EXPECT_FALSE(Manager().AnyPaneVisible());
    Manager().SaveLayout(path);
    EXPECT_EQ(::GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    // Must bring back the visibility each pane had and not simply show them all: ExpectDefault
    // still wants Line Styles hidden.
    Manager().ShowPanes(true);
    ExpectDefault();
}

TEST_F(Studio, DamagedLayoutFilesGiveTheDefaultLayoutAndStayAsTheyWere)
{
    Manager().ResetLayout();
    const CString path = CString(g_world.root.c_str()) + L"/good.wtb";
    // Makes the good file differ from the default. If a damaged copy were applied up to the point
    // of damage, Line Styles could stay visible and ExpectDefault would catch it.
    Manager().GetPane(StudioLineStyles)->SetVisible(true, true, true);
    Manager().SaveLayout(path);
    const std::vector<BYTE> good = ReadBytes(path);
    // Guarantees that the offsets used below exist: bytes 8 and 24 to 27 are overwritten, and
    // copies are cut after 12 and 50 bytes.
    ASSERT_GT(good.size(), 64u);
    std::vector<BYTE> newer = good;
    newer[8] = 2;
    std::vector<BYTE> huge = good;
    // Four bytes of 0xFF read as 4294967295, or as -1 when taken as signed. The loader has to
    // refuse such a count before it uses it to loop or to reserve memory.
    huge[24] = huge[25] = huge[26] = huge[27] = 0xFF;
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        { "empty", {} },
        { "cut in its header", std::vector<BYTE>(good.begin(), good.begin() + 12) },
        { "cut in its first shed", std::vector<BYTE>(good.begin(), good.begin() + 50) },
        { "cut before its last byte", std::vector<BYTE>(good.begin(), good.end() - 1) },
        { "newer", newer },
        { "a huge field count", huge },
        { "not a layout", std::vector<BYTE>({ 'h', 'e', 'l', 'l', 'o' }) },
    };
    const CString bad = CString(g_world.root.c_str()) + L"/bad.wtb";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(bad, c.bytes);
        // A failed load must itself put the default in place. In the first round the studio still
        // shows Line Styles from the good layout, so merely leaving things unchanged would not
        // satisfy ExpectDefault.
        EXPECT_FALSE(Manager().LoadLayout(bad));
        ExpectDefault();
        EXPECT_EQ(ReadBytes(bad), c.bytes);
    }
    // The good one still loads.
    EXPECT_TRUE(Manager().LoadLayout(path));
    EXPECT_TRUE(Manager().GetPane(StudioLineStyles)->IsVisible());
    Manager().ResetLayout();
}

TEST_F(Studio, TheMainWindowsTabPaletteManagerHidesAndShowsItsPalettes)
{
    CTabPaletteManager* pManager = CTabPaletteManager::Find(0);
    ASSERT_NE(pManager, nullptr) << "made at start-up";
    EXPECT_EQ(CTabPaletteManager::Find(1), nullptr);
    EXPECT_TRUE(CTabPaletteManager::FollowsActivation());
    EXPECT_FALSE(pManager->ArePalettesHidden());
    EXPECT_FALSE(pManager->GetFlagA());
    EXPECT_EQ(pManager->GetOldScreenSize(), CSize(0, 0));
    // Without palettes, showing only clears the hidden state.
    pManager->HideAll();
    EXPECT_TRUE(pManager->ArePalettesHidden());
    pManager->ShowAll();
    EXPECT_FALSE(pManager->ArePalettesHidden());

    // A floating palette with a tab comes back; one whose tabs all went stays hidden.
    auto* pWithTab = new CWnd;
    auto* pEmpty = new CWnd;
    for (CWnd* pPalette : { pWithTab, pEmpty })
        ASSERT_TRUE(pPalette->CreateEx(0, AfxRegisterWndClass(0), L"TabPalette", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80,
                                       nullptr, nullptr));
    CWnd tab;
    // A visible child window is what stands for a tab here. The second palette gets none, which is
    // the sole difference between the two when ShowAll decides.
    ASSERT_TRUE(tab.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pWithTab, 1));
    pManager->AddFloatingPalette(pWithTab);
    pManager->AddFloatingPalette(pEmpty);
    pManager->HideAll();
    EXPECT_FALSE(pWithTab->IsWindowVisible());
    EXPECT_FALSE(pEmpty->IsWindowVisible());
    pManager->ShowAll();
    EXPECT_TRUE(pWithTab->IsWindowVisible());
    EXPECT_FALSE(pEmpty->IsWindowVisible());
    tab.DestroyWindow();
    for (CWnd* pPalette : { pWithTab, pEmpty }) {
        // Taken off the manager's list before the window and the object go, so that the manager
        // keeps no pointer to a deleted palette. Later tests start from a floating count of 0.
        pManager->RemoveFloatingPalette(pPalette);
        pPalette->DestroyWindow();
        delete pPalette;
    }
    EXPECT_EQ(pManager->GetFloatingCount(), 0);
    // Only the step between two calls is checked, since the counter belongs to the whole process
    // and its present value depends on the palettes numbered before.
    const int first = CTabPaletteManager::NextPaletteNumber();
    EXPECT_EQ(CTabPaletteManager::NextPaletteNumber(), first + 1);
}

namespace {

// A studio swatch whose border painting the test calls.
class OpenSwatch : public CStudioSwatch
{
public:
    using CStudioSwatch::PaintBorder;
};

} // namespace

// Studio swatches fit their cell width (style 4) or their spacing (style 8)
// to the window's width, and with style 1 draw the cells' borders: the
// selected cell's thick and in the highlight colour with style 2 as well.
TEST_F(Studio, StudioSwatchesFitTheirCellsAndDrawTheirOwnBorders)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Swatch host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    // The figures follow from whole-number division. For { 12, 3, 40, 200 }: (200 - 3) / (40 + 3)
    // gives 4 columns, 197 / 4 - 3 gives a cell of 46, and then (200 - 4 * 46) / 5 gives a spacing
    // of 3. For { 4, 3, 150, 100 } the column count would be 0 and is raised to 1, so 97 - 3 gives
    // 94.
    const struct {
        DWORD style;
        int spacing, cellWidth, width;
        int fittedCell, fittedSpacing;
    } cases[] = {
        { 0, 3, 150, 320, 150, 3 },  // nothing fitted
        { 4, 3, 150, 320, 155, 3 },  // two columns: 317 / 2 - 3
        { 4, 3, 150, 100, 94, 3 },   // at least one column
        { 8, 0, 20, 100, 20, 4 },    // four columns: (100 - 80) / 5
        { 8, 0, 20, 45, 20, 2 },     // a spacing of 1 becomes 2
        { 12, 3, 40, 200, 46, 3 },   // the width first (4 columns of 46), then the spacing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", width " << c.width);
        OpenSwatch swatch;
        QUISwatchWnd::tagCreateAppearance appearance;
        appearance.spacingX = c.spacing;
        appearance.cellWidth = c.cellWidth;
        appearance.cellHeight = 20;
        ASSERT_TRUE(swatch.Create(&host, CRect(0, 0, 1, 1), appearance, 5, c.style));
        EXPECT_EQ(swatch.GetBaseCellWidth(), c.cellWidth);
        // The scroll bar may come or go with the size: sized until the client area is that wide.
        CRect window, client;
        // Each pass adds the present difference between window and client width to the wanted
        // width. If a scroll bar of, say, 17 pixels appears after the first sizing, the client
        // area is 17 too narrow and the next pass adds them.
        for (int pass = 0; pass < 3; ++pass) {
            swatch.GetWindowRect(&window);
            swatch.GetClientRect(&client);
            swatch.SetWindowPos(nullptr, 0, 0, c.width + window.Width() - client.Width(), 120, SWP_NOZORDER | SWP_NOMOVE);
        }
        swatch.GetClientRect(&client);
        ASSERT_EQ(client.Width(), c.width);
        EXPECT_EQ(swatch.GetCellDim().cx, c.fittedCell);
        EXPECT_EQ(swatch.GetSpacing(), c.fittedSpacing);
        swatch.DestroyWindow();
    }

    // Borders round the cell (10, 10, 30, 30), read on a white picture.
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap picture;
    // Made compatible with the screen and not with dc, because a new memory DC holds a monochrome
    // bitmap and a bitmap compatible with it would have no colours to read back.
    picture.CreateCompatibleBitmap(&screen, 40, 40);
    CBitmap* pOld = dc.SelectObject(&picture);
    QUISwatchCell cell;
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const struct {
        DWORD style;
        bool selected;
        COLORREF at7, at9;  // the pixels at x 7 and 9 on the middle row
    } borders[] = {
        { 1, true, white, black },          // a thin black border just outside the cell
        { 3, false, white, black },
        { 3, true, highlight, highlight },  // three pixels wide, two outside the cell
    };
    // The cell's left edge is at x 10, so x 9 is the pixel just outside it and x 7 lies two
    // further out. Row 20 is the middle of the cell, away from the corners, and x 15 is well
    // inside.
    for (const auto& b : borders) {
        SCOPED_TRACE(testing::Message() << "style " << b.style << (b.selected ? ", selected" : ""));
        OpenSwatch swatch;
        ASSERT_TRUE(swatch.Create(&host, CRect(0, 0, 50, 50), QUISwatchWnd::tagCreateAppearance(), 6, b.style));
        // Painted white again for each case; otherwise the border of the previous case could be
        // read as this one's.
        dc.FillSolidRect(0, 0, 40, 40, white);
        swatch.PaintBorder(dc, cell, CRect(), CRect(10, 10, 30, 30), QUISwatchWnd::BorderInfo { b.selected, 3 });
        EXPECT_EQ(dc.GetPixel(7, 20), b.at7);
        EXPECT_EQ(dc.GetPixel(9, 20), b.at9);
        EXPECT_EQ(dc.GetPixel(15, 20), white) << "outline only";
        swatch.DestroyWindow();
    }
    // The bitmap has to leave the DC before both are destroyed, since GDI does not delete a bitmap
    // that is still selected.
    dc.SelectObject(pOld);
    host.DestroyWindow();
}

namespace {

// A frame that notes the palettes closed in it.
class PaletteHost : public CFrameWnd
{
public:
    std::vector<WPARAM> closed;

protected:
    LRESULT OnPaletteClosed(WPARAM palette, LPARAM)
    {
        closed.push_back(palette);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The message number is handed out by Windows at run time, so the entry has to be of the
// registered kind, which reads the number from a variable instead of a constant.
BEGIN_MESSAGE_MAP(PaletteHost, CFrameWnd)
    ON_REGISTERED_MESSAGE(CTabPaletteWindow::s_paletteClosedMessage, &PaletteHost::OnPaletteClosed)
END_MESSAGE_MAP()

// Presses a tab, holds it until the palette drags it and lets go over the screen point.
void DragTabTo(CTabPaletteWindow& palette, int tab, CPoint screen)
{
    // Tab outlines are in the palette's client coordinates, as mouse messages need them, while the
    // drop point comes in screen coordinates and is converted further down.
    const CPoint press = palette.GetTabOutlines()[size_t(tab)].rect.CenterPoint();
    palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    // The hold is noticed while messages are pumped, so simply waiting would not start the drag;
    // 3000 milliseconds is the limit and not the normal delay. The ASSERT leaves this helper only,
    // and the caller goes on.
    ASSERT_TRUE(PumpUntil(theApp, [&] { return palette.IsDragging(); }, 3000)) << "held half a second, the tab drags";
    CPoint to = screen;
    palette.ScreenToClient(&to);
    palette.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    palette.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    PumpMessages(theApp);
}

} // namespace

// A palette of two tabs docked at a frame's right edge; one tab dragged out
// floats in a palette of its own at the drop point and dragged back onto the
// docked strip leaves nothing floating; hiding and showing all; a floating
// palette closed tells its frame and keeps its page.
TEST_F(Studio, TabPalettesDockTearOffFloatAndComeBack)
{
    CTabPaletteManager* pManager = CTabPaletteManager::Find(0);
    ASSERT_NE(pManager, nullptr);
    // On the heap because a CFrameWnd deletes itself once its window is destroyed. The test calls
    // DestroyWindow and no delete, and has to read the closed list before that.
    auto* pHost = new PaletteHost;
    ASSERT_TRUE(pHost->Create(nullptr, L"Palette host", WS_OVERLAPPEDWINDOW, CRect(40, 40, 740, 540)));
    pHost->ShowWindow(SW_SHOW);
    auto* pDocked = new CDockedPalette(pManager);
    ASSERT_TRUE(pDocked->Create(pHost));
    // Makes the docked palette known to the manager, so that HideAll and ShowAll reach it along
    // with the floating ones.
    pManager->SetDockedPalette(pDocked);
    CTabPaletteWindow& docked = pDocked->GetTabs();
    CTabWindow colours, lines;
    ASSERT_TRUE(colours.Create(L"Colours", &docked, CSize(150, 120)));
    ASSERT_TRUE(lines.Create(L"Lines", &docked, CSize(150, 90), 0, true));
    docked.AddTab(&colours, true);
    docked.AddTab(&lines, false);
    PumpMessages(theApp);

    // Docked at the right edge, as wide as the page; one row of two tabs filling the strip.
    CRect client, bar;
    pHost->GetClientRect(&client);
    pDocked->GetWindowRect(&bar);
    pHost->ScreenToClient(&bar);
    EXPECT_EQ(bar.right, client.right);
    // The page's 150 pixels, 4 more, and a window edge on either side: with edges of 2 pixels the
    // bar is 158 wide.
    EXPECT_EQ(bar.Width(), 150 + 4 + 2 * ::GetSystemMetrics(SM_CXEDGE));
    EXPECT_EQ(bar.Height(), client.Height());
    ASSERT_EQ(docked.GetTabOutlines().size(), 2u);
    EXPECT_EQ(docked.GetRowCount(), 1);
    CRect strip;
    docked.GetClientRect(&strip);
    EXPECT_EQ(docked.GetTabOutlines()[1].rect.right, strip.right - 3);
    EXPECT_EQ(docked.GetTabOutlines()[1].rect.left, docked.GetTabOutlines()[0].rect.right + 1);
    EXPECT_TRUE(colours.IsWindowVisible());
    EXPECT_FALSE(lines.IsWindowVisible());

    // A press let go at once selects.
    const CPoint second = docked.GetTabOutlines()[1].rect.CenterPoint();
    // Press and release follow each other without pumping messages in between, so the hold that
    // starts a drag cannot come about and the press counts as a plain selection.
    docked.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
    docked.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
    EXPECT_EQ(docked.GetSelectedTab(), &lines);
    EXPECT_FALSE(docked.IsDragging());
    EXPECT_TRUE(lines.IsWindowVisible());

    // While a tab is dragged its outline follows the pointer: a window over
    // the outline's box shows the screen as it was with the outline inverted.
    {
        const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
        HDC hScreen = ::GetDC(nullptr);
        CDC before;
        before.CreateCompatibleDC(CDC::FromHandle(hScreen));
        CBitmap shot;
        shot.CreateCompatibleBitmap(CDC::FromHandle(hScreen), screenWidth, screenHeight);
        CBitmap* pOld = before.SelectObject(&shot);
        // The screen is copied before the drag begins, because the outline window is compared with
        // what lay under it, and afterwards that can no longer be read from the screen.
        before.BitBlt(0, 0, screenWidth, screenHeight, CDC::FromHandle(hScreen), 0, 0, SRCCOPY);
        ::ReleaseDC(nullptr, hScreen);

        const CPoint press = docked.GetTabOutlines()[0].rect.CenterPoint();
        docked.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(docked.GetDragOutlineWindow(), nullptr) << "no outline before the tab drags";
        ASSERT_TRUE(PumpUntil(theApp, [&] { return docked.IsDragging(); }, 3000));
        CPoint to(200, 160);
        docked.ScreenToClient(&to);
        docked.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        PumpMessages(theApp);
        CTabDragOutline* pOutline = docked.GetDragOutlineWindow();
        ASSERT_NE(pOutline, nullptr);
        EXPECT_TRUE(pOutline->IsShown());
        const POINT* points = docked.GetDragOutline();
        CRect box(points[0], points[0]);
        for (int i = 1; i < 8; ++i) {
            // Right and bottom edges of a rectangle are exclusive, hence the + 1: points at x 200
            // and 260 need a box from 200 to 261. The result has to equal the outline window's
            // rectangle exactly.
            box.left = std::min(box.left, points[i].x);
            box.top = std::min(box.top, points[i].y);
            box.right = std::max(box.right, points[i].x + 1);
            box.bottom = std::max(box.bottom, points[i].y + 1);
        }
        CRect shown;
        pOutline->GetWindowRect(&shown);
        EXPECT_EQ(shown, box);
        // The second point lies above the first by the height of the tab, so the outline is traced
        // upwards along the tab's left edge.
        EXPECT_EQ(points[1].y - points[0].y, -docked.GetTabOutlines()[0].rect.Height()) << "the tab's left edge";
        // The first dot inverts the screen under it; the middle of the page shows it unchanged.
        const auto at = [&](CPoint screen) { return VnGetWindowPixel(pOutline->GetSafeHwnd(), screen.x - box.left,
                                                                     screen.y - box.top); };
        const COLORREF corner = before.GetPixel(points[0]);
        // Inverting turns each channel into 255 minus itself: a white pixel becomes black, and
        // (10, 20, 30) becomes (245, 235, 225).
        EXPECT_EQ(at(points[0]), RGB(255 - GetRValue(corner), 255 - GetGValue(corner), 255 - GetBValue(corner)));
        const CPoint middle((points[5].x + points[6].x) / 2, (points[4].y + points[5].y) / 2);
        EXPECT_EQ(at(middle), before.GetPixel(middle));
        before.SelectObject(pOld);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(VnSaveWindowImage(pOutline->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/tab-drag-outline.png"));

        // Let go over the strip it came from: nothing moves and the outline is gone.
        docked.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        docked.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
        PumpMessages(theApp);
        EXPECT_EQ(docked.GetDragOutlineWindow(), nullptr);
        EXPECT_EQ(docked.GetTabCount(), 2);
        EXPECT_EQ(pManager->GetFloatingCount(), 0);
    }

    // Dragged out over the frame's middle: a floating palette of its own there.
    const CPoint drop(240, 200);
    DragTabTo(docked, 1, drop);
    EXPECT_EQ(docked.GetTabCount(), 1);
    EXPECT_EQ(docked.GetSelectedTab(), &colours);
    ASSERT_EQ(pManager->GetFloatingCount(), 1);
    auto* pFloating = dynamic_cast<CTabPalette*>(pManager->GetFloatingPalette(0));
    ASSERT_NE(pFloating, nullptr);
    CString title;
    pFloating->GetWindowText(title);
    EXPECT_EQ(title, CString(L"TabPalette") + CString(std::to_wstring(pFloating->GetNumber()).c_str()));
    ASSERT_EQ(pFloating->GetTabs().GetTabCount(), 1);
    EXPECT_EQ(pFloating->GetTabs().GetTab(0), &lines);
    EXPECT_TRUE(pFloating->IsWindowVisible());
    CRect floating;
    pFloating->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), drop);
    // The page's window has moved to the new palette's strip, so its parent changed as well as the
    // list it is kept in.
    EXPECT_EQ(lines.GetParent(), &pFloating->GetTabs());
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(VnSaveWindowImage(pHost->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/tab-palette-docked.png"));
    EXPECT_TRUE(VnSaveWindowImage(pFloating->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/tab-palette-floating.png"));

    // Hide all and show all take both palettes.
    pManager->HideAll();
    EXPECT_FALSE(pDocked->IsWindowVisible());
    EXPECT_FALSE(pFloating->IsWindowVisible());
    pManager->ShowAll();
    EXPECT_TRUE(pDocked->IsWindowVisible());
    EXPECT_TRUE(pFloating->IsWindowVisible());

    // Dragged back onto the docked strip: the floating palette goes.
    CRect dockedStrip;
    docked.GetWindowRect(&dockedStrip);
    // The drop point is taken from the window rectangle because DragTabTo expects screen
    // coordinates; 10 across and 4 down lies just inside the docked strip.
    DragTabTo(pFloating->GetTabs(), 0, CPoint(dockedStrip.left + 10, dockedStrip.top + 4));
    // The emptied palette goes away while messages are pumped, so its end is waited for. From here
    // pFloating no longer points to a palette in use, and it is fetched anew after the next drag.
    ASSERT_TRUE(PumpUntil(theApp, [&] { return pManager->GetFloatingCount() == 0; }, 3000));
    ASSERT_EQ(docked.GetTabCount(), 2);
    EXPECT_EQ(docked.GetTab(1), &lines);
    EXPECT_EQ(docked.GetSelectedTab(), &lines);
    EXPECT_EQ(lines.GetParent(), &docked);

    // Near the screen's right edge the new palette is nudged back by 20 pixels.
    const int screenWidth = ::GetSystemMetrics(SM_CXFULLSCREEN);
    DragTabTo(docked, 1, CPoint(screenWidth - 4, 150));
    ASSERT_EQ(pManager->GetFloatingCount(), 1);
    pFloating = dynamic_cast<CTabPalette*>(pManager->GetFloatingPalette(0));
    pFloating->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(screenWidth - 24, 150));

    // Closed, the palette tells its frame; its page is kept, closed.
    pFloating->SendMessage(WM_CLOSE);
    PumpMessages(theApp);
    EXPECT_EQ(pManager->GetFloatingCount(), 0);
    // The count covers the whole life of the frame. One entry therefore also shows that the
    // earlier palette, which went away when its last tab was dragged back, sent no such message.
    EXPECT_EQ(pHost->closed.size(), 1u);
    EXPECT_TRUE(lines.IsClosed());
    // Windows destroys child windows together with their parent, so a page that is to outlive its
    // palette has to leave it before the palette's window goes.
    EXPECT_TRUE(::IsWindow(lines.GetSafeHwnd()));

    // The docked palette's last tab gone, it hides.
    docked.RemoveTab(&colours);
    PumpMessages(theApp);
    EXPECT_FALSE(pDocked->IsWindowVisible());
    // The manager has to let go of the docked palette before the frame that contains it is
    // destroyed, or it would keep a pointer into a window that is gone.
    pManager->SetDockedPalette(nullptr);
    pHost->DestroyWindow();
}

TEST_F(Studio, AFloatingPaletteComesBackWhereItsSavedStateSays)
{
    CTabPaletteManager* pManager = CTabPaletteManager::Find(0);
    ASSERT_NE(pManager, nullptr);
    ASSERT_EQ(pManager->GetFloatingCount(), 0);
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_PRODUCT);
    ASSERT_NE(pKey, nullptr);
    const LONG cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    // The first seven names match the values array in each case, index for index, so
    // LastCurrentIndex0 is index 6. The last two are written only when a case has an old screen
    // size.
    const wchar_t* const names[] = { L"NumberOfWindows0", L"PositionX0", L"PositionY0", L"Rollup0",
                                     L"RollupWindowSizeWidth0", L"RollupWindowSizeHeight0", L"LastCurrentIndex0",
                                     L"OldResWidth0", L"OldResHeight0" };
    // Runs before every case and once at the end, so no case sees values of the one before and
    // later tests find no saved state. Deleting a value that is not there fails without effect.
    auto clear = [&] {
        if (HKEY key = pKey->OpenForWrite(L"Tab")) {
            for (const wchar_t* name : names)
                ::RegDeleteValueW(key, name);
            ::RegCloseKey(key);
        }
    };
    struct Case {
        const char* what;
        bool complete;
        CSize oldScreen; // 0 by 0: none saved
        CPoint saved;
        bool rolledUp;
        CPoint expected;
    };
    // Positions in the right or lower half keep their distance from that edge. On a 1920 by 1080
    // screen the fourth case was saved at (2120, 1180) on a 2220 by 1280 screen, 100 from each
    // edge, and returns at (1820, 980). Positions in the left and upper half stay as they are. A
    // single missing value makes the palette ignore the saved position.
    const Case cases[] = {
        { "every value", true, { 0, 0 }, { 120, 80 }, false, { 120, 80 } },
        { "rolled up", true, { 0, 0 }, { 60, 40 }, true, { 60, 40 } },
        { "a value missing", false, { 0, 0 }, { 120, 80 }, false, { 0, 0 } },
        { "right and lower half of a larger screen", true, { cx + 300, cy + 200 }, { cx + 200, cy + 100 }, false,
          { cx - 100, cy - 100 } },
        { "left and upper half of a larger screen", true, { cx + 300, cy + 200 }, { 50, 30 }, false, { 50, 30 } },
    };
    for (const Case& c : cases) {
        clear();
        const DWORD values[] = { 1, DWORD(c.saved.x), DWORD(c.saved.y), c.rolledUp ? 1u : 0u, 200, 30, 1 };
        // For the incomplete case just index 6, the selected tab, is left out. Position and size
        // are still written, which shows that the state counts as a whole or not at all.
        for (size_t i = 0; i < std::size(values); ++i)
            if (c.complete || i != 6)
                pKey->SetDword(L"Tab", names[i], values[i]);
        if (c.oldScreen.cx > 0) {
            pKey->SetDword(L"Tab", L"OldResWidth0", DWORD(c.oldScreen.cx));
            pKey->SetDword(L"Tab", L"OldResHeight0", DWORD(c.oldScreen.cy));
        }
        auto* pPalette = new CTabPalette(pManager, Frame());
        ASSERT_TRUE(pPalette->CreatePalette()) << c.what;
        pManager->AddFloatingPalette(pPalette);
        // The second page is added unselected, so it can end up selected only through the saved
        // index 1. With incomplete state the first page keeps the selection.
        CTabWindow first, second;
        ASSERT_TRUE(first.Create(L"First", &pPalette->GetTabs(), CSize(150, 120)));
        ASSERT_TRUE(second.Create(L"Second", &pPalette->GetTabs(), CSize(150, 90)));
        pPalette->GetTabs().AddTab(&first, true);
        pPalette->GetTabs().AddTab(&second, false);
        CRect window;
        pPalette->GetWindowRect(&window);
        EXPECT_EQ(window.TopLeft(), c.expected) << c.what;
        EXPECT_EQ(pPalette->IsRolledUp(), c.rolledUp) << c.what;
        // The saved selected tab once there are that many; the roll-up flag
        // read once.
        EXPECT_EQ(pPalette->GetTabs().GetSelectedTab(), c.complete ? &second : &first) << c.what;
        DWORD rollup = 0;
        // State that was used takes its Rollup0 value with it, so reading it again fails;
        // incomplete state was not used and the value is still there.
        EXPECT_EQ(pKey->GetDword(L"Tab", L"Rollup0", rollup) != FALSE, !c.complete) << c.what;
        pPalette->SendMessage(WM_CLOSE);
        PumpMessages(theApp);
        ASSERT_EQ(pManager->GetFloatingCount(), 0) << c.what;
    }
    clear();
}

// Combos and edits of host kinds 2 and 5 on a palette's page are tools of
// the palette's tooltips; other kinds are not. The palette is docked in place.
TEST_F(Studio, PaletteControlsOfTheirKindsAreToolsOfThePalettesTooltips)
{
    CTabPaletteManager* pManager = CTabPaletteManager::Find(0);
    ASSERT_NE(pManager, nullptr);
    auto* pHost = new PaletteHost;
    ASSERT_TRUE(pHost->Create(nullptr, L"Palette host", WS_OVERLAPPEDWINDOW, CRect(40, 40, 740, 540)));
    // Docked in place: its own host kind, and its size before a page is in it.
    const int before = CInPlaceDockedPalette::GetInstanceCount();
    auto* pDocked = new CInPlaceDockedPalette(pManager);
    EXPECT_EQ(CInPlaceDockedPalette::GetInstanceCount(), before + 1);
    ASSERT_TRUE(pDocked->Create(pHost));
    CTabPaletteWindow& docked = pDocked->GetTabs();
    EXPECT_EQ(docked.GetHost(), int(CTabPaletteWindow::HostInPlace));
    EXPECT_EQ(pDocked->CalcFixedLayout(TRUE, FALSE).cx, 170);
    CTabWindow page;
    ASSERT_TRUE(page.Create(L"Controls", &docked, CSize(150, 120)));
    docked.AddTab(&page, true);
    ASSERT_NE(docked.GetToolTips().GetSafeHwnd(), nullptr);
    // Kind 2 and kind 5 are expected to register themselves while being created, and kind 0 is
    // not, which gives the tool count of 2. The page is already in the palette at that point, so
    // the controls can find the tooltips through it.
    CTPComboBox registered(2), plain(0);
    CTPEdit edit(5);
    ASSERT_TRUE(registered.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(4, 4, 100, 100), &page,
                                  IDS_TIP_LAYER_ADD));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(4, 30, 100, 120), &page, 4101));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(4, 60, 100, 80), &page, 4102));
    ASSERT_EQ(docked.GetToolTips().GetToolCount(), 2);
    // Each tool lies over its control, by the control's id, with the tip of its string.
    CRect combo;
    // A tool's rectangle is relative to the window it is registered with, here the docked strip,
    // so the control's screen rectangle is converted before comparing.
    registered.GetWindowRect(&combo);
    docked.ScreenToClient(&combo);
    TOOLINFO info {};
    // The tooltip control checks this size to know which form of the structure it was given, and
    // the query fails without it.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(docked.GetToolTips().GetToolInfo(info, &docked, IDS_TIP_LAYER_ADD));
    EXPECT_EQ(CRect(info.rect), combo);
    CString tip;
    docked.GetToolTips().GetText(tip, &docked, IDS_TIP_LAYER_ADD);
    EXPECT_EQ(tip, CString(L"Add Layer"));
    EXPECT_TRUE(docked.GetToolTips().GetToolInfo(info, &docked, 4102));
    EXPECT_FALSE(docked.GetToolTips().GetToolInfo(info, &docked, 4101));
    pHost->DestroyWindow();
}

namespace {

// A window that takes the size combo's commands (host kind 3: the parent).
class ComboHost : public CWnd
{
public:
    static constexpr UINT kComboId = 4100;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override
    {
        // Code 0 is an ordinary command. Update queries and other notifications go on to the base
        // class, so they do not add entries to the list.
        if (nID == kComboId && nCode == 0 && !pExtra) {
            CTPCtrl* pControl = GetCurrentTPControl();
            auto* pCombo = pControl ? dynamic_cast<CTPCbFontSize*>(pControl->GetControl()) : nullptr;
            long size = -1;
            // Puts -1 in the list when no control is current or its text is no size. A wrong
            // routing thus shows up as a wrong entry and not as a missing one.
            sizes.push_back(pCombo && pCombo->GetPointSize(size) ? size : -1);
            return TRUE;
        }
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
    }
    std::vector<long> sizes;
};

// Calls PreTranslateMessage directly because that step belongs to the message loop: a key sent
// with SendMessage would go straight to the window procedure and skip it.
void Key(CTPComboBox& combo, UINT key)
{
    MSG msg {};
    msg.hwnd = combo.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    combo.PreTranslateMessage(&msg);
}

} // namespace

TEST_F(Studio, TheFontSizeComboCommitsEachNewSizeOnceAndEscapePutsTheLastBack)
{
    ComboHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CTPCbFontSize combo(3);
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 200), &host, ComboHost::kComboId));
    ASSERT_EQ(combo.GetCount(), 26);
    EXPECT_EQ(GetCurrentTPControl(), nullptr);

    combo.SetWindowText(L"12");
    Key(combo, VK_RETURN);
    // Sizes are in thousandths of a point, so 12 points give 12000. The host can read the value
    // because the combo is the current control while its command is being routed.
    ASSERT_EQ(host.sizes, std::vector<long>({ 12000 })) << "12 points in document units, read while routing";
    Key(combo, VK_RETURN);
    EXPECT_EQ(host.sizes.size(), 1u) << "the same text is committed once";
    combo.SetWindowText(L"30");
    // 30 was typed but not committed, so Escape has to bring back the committed text and leave the
    // host's list at one entry.
    Key(combo, VK_ESCAPE);
    CString text;
    combo.GetText(text);
    EXPECT_EQ(text, combo.GetCommittedText());
    EXPECT_EQ(host.sizes.size(), 1u) << "Escape commits nothing";
    EXPECT_EQ(GetCurrentTPControl(), nullptr) << "the current control is set only while routing";

    struct Case
    {
        const wchar_t* text;
        bool ok;
        long size;
    };
    const Case cases[] = { { L"0", false, 0 }, { L"", false, 0 }, { L"200000", false, 0 }, { L"99999", true, 99999000 },
                           { L"abc", false, 0 }, { L"7.5", true, 7500 } };
    for (const Case& c : cases) {
        combo.SetText(c.text, true);
        // -7 is a value no case expects. Finding it unchanged after a refusal proves that
        // GetPointSize leaves its output alone when it returns false.
        long size = -7;
        EXPECT_EQ(combo.GetPointSize(size), c.ok) << testing::PrintToString(CString(c.text));
        EXPECT_EQ(size, c.ok ? c.size : -7) << testing::PrintToString(CString(c.text));
    }

    // A mixed selection clears the text; a size shows by its list entry.
    combo.SetPointSize(24000, true);
    combo.GetText(text);
    EXPECT_EQ(combo.GetCurSel(), combo.FindStringExact(-1, text));
    EXPECT_NE(combo.GetCurSel(), CB_ERR);
    // The second argument says whether the whole selection has this size. When it is false the
    // number is ignored, and both the text and the list selection are cleared.
    combo.SetPointSize(24000, false);
    combo.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);

    // Down opens the closed list rather than stepping.
    Key(combo, VK_DOWN);
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    combo.DestroyWindow();
    host.DestroyWindow();
}

namespace {

// The parent of a button of host kind 3: it counts the commands.
class ButtonHost : public CWnd
{
public:
    // The low word of wParam holds the control's id. Returning TRUE marks the command as handled,
    // so it goes no further.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
};

} // namespace

TEST_F(Studio, AHotTrackingButtonLightsUpAndSendsItsCommandOnlyWhenReleasedOverIt)
{
    ButtonHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    // Pictures of 16 x 15 (normal), 9 x 14 (hot) and 7 x 16 (pressed); no disabled one.
    CTPMouseSensitiveButton framed(true, 3);
    ASSERT_TRUE(framed.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 640));
    EXPECT_FALSE(framed.SetBitmaps(0)) << "no normal picture, no pictures";
    EXPECT_EQ(framed.GetCurrentBitmap(), nullptr);
    // The third picture is given as 0, meaning that there is none for the disabled state; the last
    // check of the test relies on that.
    ASSERT_TRUE(framed.SetBitmaps(764, 637, 0, 636));
    CRect rect;
    framed.GetClientRect(&rect);
    // Width and height are each the largest over all the pictures: the width of 16 comes from the
    // normal picture and the height of 16 from the pressed one. With 12 for the frame, both sides
    // are 28.
    EXPECT_EQ(rect.Size(), CSize(16 + 12, 16 + 12)) << "the largest picture and the frame";
    CTPCtrlWnd other;
    // Unique numbers count down from one control to the next, so this holds only as long as no
    // other such control is made between the two.
    EXPECT_EQ(other.GetUniqueNumber(), framed.GetUniqueNumber() - 1);

    CTPMaskedBitmap* pNormal = framed.GetCurrentBitmap();
    ASSERT_NE(pNormal, nullptr);
    EXPECT_EQ(pNormal->GetSize(), CSize(16, 15));
    framed.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(framed.IsHot());
    EXPECT_EQ(framed.GetCurrentBitmap()->GetSize(), CSize(9, 14)) << "hot";
    framed.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(framed.GetCurrentBitmap()->GetSize(), CSize(7, 16)) << "pressed";
    // Dragged out while held: the hot picture; let go outside: no command.
    framed.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 5));
    EXPECT_EQ(framed.GetCurrentBitmap()->GetSize(), CSize(9, 14));
    framed.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_FALSE(framed.IsPressed());
    // Pressed and released over it: one command.
    framed.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    framed.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(host.commands, std::vector<UINT>({ 640 }));
    // Disabled without a disabled picture: the normal one.
    framed.Enable(FALSE);
    EXPECT_EQ(framed.GetCurrentBitmap()->GetSize(), CSize(16, 15));
    framed.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(Studio, AMaskedBitmapLetsItsTransparentColourShowWhatIsUnder)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc, source;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(source.CreateCompatibleDC(&screen));
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 8, 4);
    CBitmap* pOldTarget = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 8, 4, RGB(0, 200, 0));
    CTPMaskedBitmap picture;
    ASSERT_TRUE(picture.CreateCompatibleBitmap(&screen, 4, 2));
    CBitmap* pOld = source.SelectObject(&picture);
    // The left two columns are red and the right two blue. Drawn at (2, 1), the picture covers x 2
    // to 5 and y 1 to 2, so red falls on x 2 and 3, blue on 4 and 5, and x 6 is already outside.
    source.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
    source.FillSolidRect(2, 0, 2, 2, RGB(0, 0, 255));
    // A bitmap can be selected into one memory DC at a time, so it has to leave this one before
    // the drawing calls can use it.
    source.SelectObject(pOld);
    picture.DrawTransparent(dc, 2, 1, RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0, 200, 0)) << "the transparent colour shows what was under it";
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(0, 200, 0));
    EXPECT_EQ(dc.GetPixel(4, 1), RGB(0, 0, 255)) << "other colours are drawn";
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(6, 1), RGB(0, 200, 0)) << "nothing outside the picture";
    picture.Draw(dc, 0, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0)) << "drawn plainly, every colour shows";
    dc.SelectObject(pOldTarget);
}

TEST_F(Studio, TheFontFaceComboListsEachTrueTypeFaceOnceAndCompletesATypedBeginning)
{
    ComboHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CTPCbFontFace combo(15, 3);
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 200), &host, 4101));
    const int listed = combo.GetCount();
    ASSERT_GT(listed, 0) << "the screen has faces";
    EXPECT_EQ(combo.GetCharSet(), DEFAULT_CHARSET) << "nothing selected";
    EXPECT_EQ(combo.GetPitchAndFamily(), 0);

    // A face reported twice (for two character sets) is listed once; faces of
    // the Macintosh set and faces that are not TrueType are not listed.
    CString first;
    combo.GetLBText(0, first);
    LOGFONTW font {};
    // Copies at most 31 characters, which leaves the last of the 32 places as the terminating
    // zero. Shorter names are padded with zeros, so nothing of a longer earlier name remains.
    wcsncpy(font.lfFaceName, L"Zz Twice", 31);
    combo.AddFace(font, TRUETYPE_FONTTYPE);
    font.lfCharSet = 161;
    combo.AddFace(font, TRUETYPE_FONTTYPE);
    wcsncpy(font.lfFaceName, L"Zz Macintosh Face", 31);
    font.lfCharSet = 77;
    combo.AddFace(font, TRUETYPE_FONTTYPE);
    wcsncpy(font.lfFaceName, L"Zz Raster Face", 31);
    // Back to an ordinary character set, so that the raster font type is the only reason left for
    // refusing this face.
    font.lfCharSet = 0;
    combo.AddFace(font, RASTER_FONTTYPE);
    // Four calls add a single entry, the face that was reported twice.
    EXPECT_EQ(combo.GetCount(), listed + 1);
    EXPECT_EQ(combo.FindStringExact(-1, L"Zz Macintosh Face"), CB_ERR);
    EXPECT_EQ(combo.FindStringExact(-1, L"Zz Raster Face"), CB_ERR);
    // The list is sorted.
    for (int i = 1; i < combo.GetCount(); ++i) {
        CString before, after;
        combo.GetLBText(i - 1, before);
        combo.GetLBText(i, after);
        EXPECT_LE(before.CompareNoCase(after), 0) << i;
    }
    // The first letters of a face complete to the first face they begin.
    combo.SetCurSel(-1);
    combo.SetWindowText(first.Left(2));
    CString face;
    ASSERT_TRUE(combo.GetFaceText(face));
    // Searching from -1 starts at the top of the list and matches beginnings, so this finds the
    // same first face that completion should give.
    const int expected = combo.FindString(-1, first.Left(2));
    CString wanted;
    combo.GetLBText(expected, wanted);
    EXPECT_EQ(face, wanted);
    combo.SetFaceText(L"", false);
    combo.GetWindowText(face);
    EXPECT_TRUE(face.IsEmpty()) << "mixed faces clear the text";
    combo.DestroyWindow();
    host.DestroyWindow();
}
