// The studio in the program's main frame: the four default sheds on a first
// start, the tab commands and their check marks, the studio tabs toggled,
// the context menu of expanded and collapsed sheds, workspaces saved and
// loaded, and damaged layout files giving the default layout untouched.
#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "studio/LayersPane.h"
#include "studio/frame/StudioManager.h"

#include <Vectrine/StatusBarRes.h>
#include <Vectrine/StudioRes.h>

#include <QUI/Dock/Field.h>
#include <QUI/Dock/LimitShed.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Renderer.h>

#include <afxpriv.h>

#include <fstream>
#include <iterator>
#include <vector>

CVectrineApp theApp;

namespace {

PrivateWorld g_world;

std::vector<BYTE> ReadBytes(const CString& path)
{
    std::ifstream in(std::filesystem::path(path.GetString()), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(std::filesystem::path(path.GetString()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The items of the last menu a test tracked: id (-1 a popup) and text.
std::vector<std::pair<int, CString>> g_menu;
UINT CaptureMenu(HMENU hMenu, UINT, int, int, HWND)
{
    g_menu.clear();
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(hMenu, i, text, 127, MF_BYPOSITION);
        g_menu.emplace_back(::GetSubMenu(hMenu, i) ? -1 : static_cast<int>(::GetMenuItemID(hMenu, i)), text);
    }
    return 0;
}

// Check marks and enabled states as the frame's command routing gives them.
class StateCmdUI : public CCmdUI
{
public:
    explicit StateCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on != FALSE; m_bEnableChanged = TRUE; }
    void SetCheck(int check) override { checked = check; }
    bool enabled { false };
    int checked { -1 };
};

} // namespace

class Studio : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        ASSERT_TRUE(StartApplication(theApp, {}));
        PumpMessages(theApp);
    }
    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        if (!Frame()->GetActiveDrawingView())
            Command(ID_FILE_NEW);
    }

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static CStudioManager& Manager() { return Frame()->GetStudioManager(); }
    static void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }
    static StateCmdUI State(UINT id)
    {
        StateCmdUI state(id);
        state.DoUpdate(Frame(), FALSE);
        return state;
    }
    static QUI::Dock::Field* Column() { return Manager().GetFarm().GetFixedField(0); }
    static const std::vector<QUI::Dock::Shed*>& Sheds() { return Column()->GetPaddock().GetChildren(); }
    // The titles of each shed's panes.
    static std::vector<std::vector<CString>> Arrangement()
    {
        std::vector<std::vector<CString>> sheds;
        for (QUI::Dock::Shed* pShed : Sheds()) {
            sheds.emplace_back();
            for (QUI::Dock::Pane* pPane : pShed->GetPanes())
                sheds.back().push_back(pPane->GetTitle());
        }
        return sheds;
    }
    static void Picture(const wchar_t* name)
    {
        Frame()->RecalcLayout();
        VnSaveWindowImage(Frame()->GetSafeHwnd(), (std::wstring(L"" VN_TEST_OUTPUT "/") + name).c_str());
    }
    static void ExpectDefault()
    {
        // The Colour and Swatches panes may still be missing from the program.
        std::vector<std::vector<CString>> expected = {
            { L"Colour", L"Line", L"Transparency" },
            { L"Brushes", L"Swatches", L"Effects", L"Gallery" },
            { L"Layers", L"Navigator", L"Transform", L"Align" },
            { L"Pressure", L"Line Styles" },
        };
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
        for (int i = 0; i < Manager().GetPaneCount(); ++i)
            if (VNDockPane* pPane = Manager().GetPane(i))
                EXPECT_EQ(pPane->IsVisible(), i != StudioLineStyles) << testing::PrintToString(pPane->GetTitle());
        EXPECT_FALSE(Manager().AreTabsHidden());
    }
};

TEST_F(Studio, TheFirstStartShowsTheFourDefaultSheds)
{
    // The sandbox had no layout file: start-up laid out the default.
    ExpectDefault();
    EXPECT_EQ(Column()->GetHeight(), 250);
    const std::vector<int> orders = { 0, 1, 11, 8, 3, 4, 9, 10, 6, 2, 7, 5, 12 };
    for (int i = 0; i < Manager().GetPaneCount(); ++i)
        if (VNDockPane* pPane = Manager().GetPane(i))
            EXPECT_EQ(pPane->GetCollapseOrder(), orders[i]) << i;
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
    for (const Row& row : rows) {
        VNDockPane* pPane = Manager().GetPane(row.index);
        ASSERT_NE(pPane, nullptr) << row.index;
        EXPECT_EQ(pPane->GetTitle(), CString(row.title));
        EXPECT_EQ(pPane->GetHelpID(), row.help) << row.index;
        EXPECT_EQ(pPane->GetTabCommandID(), row.tab) << row.index;
        EXPECT_EQ(Manager().GetPaneOfTabCommand(row.tab), pPane);
    }
}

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
    Column()->SetHeight(280, true);
    const int header = Manager().GetFarm().GetRenderer().GetHeaderHeight();
    EXPECT_EQ(State(ID_VIEW_STUDIO_TABS).checked, 1);
    Command(ID_VIEW_STUDIO_TABS);  // F10
    EXPECT_TRUE(Manager().AreTabsHidden());
    EXPECT_EQ(Column()->GetHeight(), header);
    EXPECT_EQ(Manager().GetFarm().GetFixedField(1)->GetHeight(), header);
    EXPECT_EQ(State(ID_VIEW_STUDIO_TABS).checked, 0);
    EXPECT_EQ(State(ID_STUDIO_SHOW_HIDE_TABS).checked, 0);
    Picture(L"studio-tabs-hidden.png");
    Command(ID_STUDIO_SHOW_HIDE_TABS);
    EXPECT_FALSE(Manager().AreTabsHidden());
    EXPECT_EQ(Column()->GetHeight(), 280);
    EXPECT_EQ(Manager().GetFarm().GetFixedField(1)->GetHeight(), 250);
}

TEST_F(Studio, TheContextMenuOfAShedFollowsItsStateAndFrontPane)
{
    Manager().ResetLayout();
    VnSetTrackPopupMenuHook(&CaptureMenu);
    auto rightClick = [](QUI::Dock::Shed* pShed) {
        pShed->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(30, 8));
        return g_menu;
    };
    using Items = std::vector<std::pair<int, CString>>;
    // Collapsed: Expand, and no Help even though Pressure has one.
    EXPECT_EQ(rightClick(Sheds()[3]),
              (Items { { ID_STUDIO_EXPAND, L"Expand" }, { 0, L"" }, { -1, L"Studio Tabs" }, { ID_STUDIO_OPTIONS, L"Studio Options..." } }));
    EXPECT_EQ(Manager().GetFarm().GetCurrentShed(), Sheds()[3]) << "the menu's shed is the current one";
    // Expanded, Layers in front (no menu of its own yet): Collapse and Help.
    EXPECT_EQ(rightClick(Sheds()[2]), (Items { { ID_STUDIO_COLLAPSE, L"Collapse" }, { 0, L""}, { -1, L"Studio Tabs" },
                                               { ID_STUDIO_OPTIONS, L"Studio Options..." }, { ID_STUDIO_HELP, L"Help" } }));
    VnSetTrackPopupMenuHook(nullptr);

    // Its commands act on that shed.
    ASSERT_EQ(Manager().GetFarm().GetCurrentShed(), Sheds()[2]);
    EXPECT_TRUE(State(ID_STUDIO_COLLAPSE).enabled);
    Command(ID_STUDIO_COLLAPSE);
    EXPECT_FALSE(Sheds()[2]->IsExpanded());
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
    Sheds()[0]->AddPane(pLayers, nullptr, true);
    Manager().GetPane(StudioLineStyles)->SetVisible(true, true, true);
    Manager().GetFarm().RemoveEmptySheds();
    Frame()->RecalcLayout();
    const auto arranged = Arrangement();
    const CString path = CString(g_world.root.c_str()) + L"/mine.wtb";
    Manager().SaveLayout(path);
    const std::vector<BYTE> saved = ReadBytes(path);
    ASSERT_FALSE(saved.empty());

    Manager().ResetLayout();
    ExpectDefault();
    ASSERT_TRUE(Manager().LoadLayout(path));
    EXPECT_EQ(Arrangement(), arranged);
    EXPECT_EQ(pLayers->GetShed(), Sheds()[0]);
    EXPECT_TRUE(pLayers->IsWindowVisible());
    EXPECT_TRUE(Manager().GetPane(StudioLineStyles)->IsVisible());
    EXPECT_EQ(ReadBytes(path), saved);
    Picture(L"studio-workspace-loaded.png");
    Manager().ResetLayout();
    ExpectDefault();
}

TEST_F(Studio, NothingIsSavedWhileNoPaneShows)
{
    Manager().ResetLayout();
    const CString path = CString(g_world.root.c_str()) + L"/hidden.wtb";
    Manager().ShowPanes(false);
    EXPECT_FALSE(Manager().AnyPaneVisible());
    Manager().SaveLayout(path);
    EXPECT_EQ(::GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    Manager().ShowPanes(true);
    ExpectDefault();
}

TEST_F(Studio, DamagedLayoutFilesGiveTheDefaultLayoutAndStayAsTheyWere)
{
    Manager().ResetLayout();
    const CString path = CString(g_world.root.c_str()) + L"/good.wtb";
    Manager().GetPane(StudioLineStyles)->SetVisible(true, true, true);
    Manager().SaveLayout(path);
    const std::vector<BYTE> good = ReadBytes(path);
    ASSERT_GT(good.size(), 64u);
    std::vector<BYTE> newer = good;
    newer[8] = 2;
    std::vector<BYTE> huge = good;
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
        EXPECT_FALSE(Manager().LoadLayout(bad));
        ExpectDefault();
        EXPECT_EQ(ReadBytes(bad), c.bytes);
    }
    // The good one still loads.
    EXPECT_TRUE(Manager().LoadLayout(path));
    EXPECT_TRUE(Manager().GetPane(StudioLineStyles)->IsVisible());
    Manager().ResetLayout();
}
