// Preference changes reaching the open documents and their views, with the
// application object started in the test process.
#include "../AppTestSupport.h"

#include "app/AutoSave.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "dialogs/TipMan.h"
#include "view/snap/SnapGrid.h"
#include "view/VectrineView.h"

#include <Common/CmdStack.h>

#include <vector>

// MFC expects one application object with static lifetime; its constructor registers it as the
// process's application before any test runs.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;

// Answers each message box with OK, since a real one would wait for a user and hold up the run.
int AnswerBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

// One application serves the whole suite. Documents, views and preferences left by one test are
// there for the next, so the later tests read the present values instead of assuming defaults.
class PreferencesApp : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The private world and the message box hook must be in place before the application
        // starts, because starting may already read settings or raise a box.
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    // Gives null when the main window is missing or of another class.
    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        // GetNextDoc moves pos on and sets it to null after the last document, which ends the
        // loop.
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    static std::vector<CVectrineView*> AllViews()
    {
        // Lists views by document, so a document with two windows contributes two.
        std::vector<CVectrineView*> views;
        for (CVectrineDoc* pDoc : Documents())
            for (POSITION pos = pDoc->GetFirstViewPosition(); pos;)
                views.push_back(dynamic_cast<CVectrineView*>(pDoc->GetNextView(pos)));
        return views;
    }

    static void Command(UINT id)
    {
        // SendMessage returns after the command has been handled; the pump then works off messages
        // the command posted, so callers see the finished state.
        Frame()->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }
};

TEST_F(PreferencesApp, SettersReachEveryDocumentAndView)
{
    // Two documents, the first with a second window.
    Command(ID_FILE_NEW);
    // The application already opened one document at its start, so the command above makes the
    // second and front is one of the two.
    CVectrineDoc* pFirst = Documents().front();
    POSITION pos = pFirst->GetFirstViewPosition();
    // ID_WINDOW_NEW opens another window on the document of the active frame, so the chosen
    // document is brought to the front first. The result is two documents and 2 + 1 = 3 views.
    Frame()->MDIActivate(pFirst->GetNextView(pos)->GetParentFrame());
    PumpMessages(theApp);
    Command(ID_WINDOW_NEW);
    ASSERT_EQ(Documents().size(), 2u);
    ASSERT_EQ(AllViews().size(), 3u);

    // The change has to reach the command stacks that already exist, not just those of documents
    // opened later.
    CPreferences::Tools().SetUndoOrderingLevel(5);
    for (CVectrineDoc* pDoc : Documents())
        EXPECT_EQ(pDoc->GetCmdStack().GetStackSize(), 5);

    CPreferences::View().SetSnapping(TRUE);
    CPreferences::View().SetShowRulers(FALSE);
    CPreferences::View().SetGridEnabled(TRUE);
    CPreferences::View().SetShowScrollbars(FALSE);
    CPreferences::View().SetShowGuides(FALSE);
    CPreferences::View().SetPageHints(FALSE);
    for (CVectrineView* pView : AllViews()) {
        const CVectrineView::Settings& settings = pView->GetSettings();
        EXPECT_EQ(settings.snapping, 1);
        EXPECT_FALSE(settings.rulers);
        EXPECT_TRUE(settings.grid);
        EXPECT_FALSE(settings.scrollBars);
        EXPECT_EQ(settings.guides, 0);
        EXPECT_FALSE(settings.pageHints);
    }
    EXPECT_FALSE(CPreferences::View().IsShowScrollbars());

    // The grid and guide snapping pass the current snapping on, the guide
    // colour the current guide switch.
    CPreferences::View().SetSnapping(FALSE);
    CPreferences::View().SetShowGuides(TRUE);
    // Set while snapping is off: the views must stay at 0, and the colour set next must leave the
    // guides at 1. A setter that passed on its own TRUE as the snapping would fail here.
    CPreferences::View().SetSnapGrid(TRUE);
    CPreferences::View().SetGuidesColour(RGB(0, 0, 255));
    for (CVectrineView* pView : AllViews()) {
        EXPECT_EQ(pView->GetSettings().snapping, 0);
        EXPECT_EQ(pView->GetSettings().guides, 1);
    }
    // Snapping to the grid needs both switches. The grid's own was set above, so the answer turns
    // true as soon as general snapping returns.
    EXPECT_FALSE(CPreferences::View().IsSnapToGrid());
    CPreferences::View().SetSnapping(TRUE);
    EXPECT_TRUE(CPreferences::View().IsSnapToGrid());
}

TEST_F(PreferencesApp, DrawFilterEffectsRedrawsOnlyWhenItChanges)
{
    const std::vector<CVectrineView*> views = AllViews();
    ASSERT_FALSE(views.empty());
    // Looks for a waiting repaint without pumping messages, because a handled WM_PAINT would clear
    // the region that is to be found.
    auto anyInvalid = [&] {
        for (CVectrineView* pView : views) {
            CRect update;
            if (pView->GetUpdateRect(&update) && !update.IsRectEmpty())
                return true;
        }
        return false;
    };
    // Pumps first, then validates: messages handled after the validation could mark the views
    // again and spoil the next check.
    auto validateAll = [&] {
        PumpMessages(theApp);
        for (CVectrineView* pView : views)
            pView->ValidateRect(nullptr);
    };

    validateAll();
    // Writes back the value already held, which must not cause a redraw.
    CPreferences::View().SetDrawFilterEffects(CPreferences::View().IsDrawFilterEffects());
    EXPECT_FALSE(anyInvalid());

    CPreferences::View().SetDrawFilterEffects(!CPreferences::View().IsDrawFilterEffects());
    EXPECT_TRUE(anyInvalid());

    validateAll();
    // Unlike the filter effects, this setter redraws even for an unchanged value.
    CPreferences::View().SetGridBehind(CPreferences::View().IsGridBehind());
    EXPECT_TRUE(anyInvalid());
}

TEST_F(PreferencesApp, ViewsRepaintOnlyForChangesOfWhatTheyShow)
{
    const std::vector<CVectrineView*> views = AllViews();
    ASSERT_FALSE(views.empty());
    // A copy, not a reference, so it keeps the state from before the changes applied below.
    const CVectrineView::Settings before = views.front()->GetSettings();
    const int undoLevels = CPreferences::Tools().GetUndoOrderingLevel();
    struct Case {
        const char* name;
        PreferenceChange change;
        bool repaints;
    };
    // A setting given its present value still repaints: the change says it was set.
    const Case cases[] = {
        { "nothing", {}, false },
        { "snapping", { .snapping = before.snapping }, false },
        { "undo levels", { .undoLevels = undoLevels }, false },
        { "rulers", { .rulers = before.rulers }, true },
        { "grid", { .grid = before.grid }, true },
        { "scroll bars", { .scrollBars = before.scrollBars }, true },
        { "guides", { .guides = before.guides }, true },
        { "page hints", { .pageHints = before.pageHints }, true },
        { "redraw", { .redraw = true }, true },
        { "redraw effects", { .redrawEffects = true }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A repainting case leaves the views marked, so each round starts by clearing them.
        PumpMessages(theApp);
        for (CVectrineView* pView : views)
            pView->ValidateRect(nullptr);
        theApp.ApplyPreferenceChange(c.change);
        for (CVectrineView* pView : views) {
            CRect update;
            EXPECT_EQ(pView->GetUpdateRect(&update) && !update.IsRectEmpty(), c.repaints);
            // The change carries either nothing for this field or its present value, so it must
            // stay the same; a field left unset must not be copied into the views as a default.
            EXPECT_EQ(pView->GetSettings().rulers, before.rulers);
            EXPECT_EQ(pView->GetSettings().guides, before.guides);
        }
    }
}

TEST_F(PreferencesApp, TheTipsAndTheDefaultGridAreSavedWithThePreferencesOnce)
{
    const CPreferences& preferences = *CPreferences::Instance();
    int tips = 0;
    int grids = 0;
    for (int i = 0; i < preferences.GetPrefConfigCount(); ++i) {
        const CPrefConfig* entry = preferences.GetPrefConfig(i);
        // Compares addresses, so it finds these very objects. Registering one twice would give 2
        // below and save it twice.
        tips += entry->m_pConfigurable == GetTipMan() ? 1 : 0;
        grids += entry->m_pConfigurable == &CSnapGrid::Default() ? 1 : 0;
        if (entry->m_pConfigurable == GetTipMan() || entry->m_pConfigurable == &CSnapGrid::Default()) {
            EXPECT_EQ(entry->m_nCategory, CPreferences::CategoryPreferences);
        }
    }
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(grids, 1);
}

TEST_F(PreferencesApp, LoadingRestartsAutosaveWithTheStoredOptions)
{
    CPreferences& preferences = *CPreferences::Instance();
    preferences.GetFilePrefs().SetAutosaveInterval(7);
    preferences.GetFilePrefs().SetAutosaveEnabled(FALSE);
    preferences.Save();
    // Moves the live options away from the saved 7 and off. Without this step the checks after
    // Load would pass even if Load did nothing.
    preferences.GetFilePrefs().SetAutosaveInterval(3);
    preferences.GetFilePrefs().SetAutosaveEnabled(TRUE);
    EXPECT_EQ(CAutoSave::GetInterval(), 3);
    EXPECT_TRUE(CAutoSave::IsEnabled());
    preferences.Load();
    // Load has to reach the running autosave as well as the stored preferences, so both are
    // checked.
    EXPECT_EQ(CAutoSave::GetInterval(), 7);
    EXPECT_FALSE(CAutoSave::IsEnabled());
    EXPECT_EQ(preferences.GetFilePrefs().GetAutosaveInterval(), 7);
    EXPECT_FALSE(preferences.GetFilePrefs().IsAutosaveEnabled());
}

} // namespace
