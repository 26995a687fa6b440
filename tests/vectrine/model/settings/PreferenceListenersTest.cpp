// Changes of preferences reaching the listeners that registered for them,
// and the stored preferences read and written again unchanged.
#include "../CoreTestSupport.h"

#include "app/AutoSave.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"
#include "model/settings/Preferences.h"

#include <Common/AppRegistry.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

// Keeps a copy of each change in the order heard, so a test can compare them after the call that
// caused them has returned.
class CRecordingListener : public CPreferenceListener
{
public:
    void OnPreferenceChange(const PreferenceChange& change) override { m_heard.push_back(change); }
    std::vector<PreferenceChange> m_heard;
};

// Gives a change as a tuple of references, so two changes can be compared whole. The tuple must
// not outlive the change it was made from. A field added to PreferenceChange has to be added here
// as well, or a difference in it goes unnoticed.
auto Fields(const PreferenceChange& c)
{
    return std::tie(c.snapping, c.rulers, c.grid, c.undoLevels, c.scrollBars, c.guides, c.pageHints, c.redraw,
                    c.redrawEffects, c.autosaveInterval, c.autosaveEnabled);
}

class PreferenceListenersTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The listener is registered by address, so TearDown has to remove it before the fixture,
        // and the member with it, is destroyed.
        CPreferenceListeners::Add(&m_listener);
    }
    void TearDown() override
    {
        CPreferenceListeners::Remove(&m_listener);
        CoreTest::TearDown();
    }
    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

    CRecordingListener m_listener;
};

// The cases run in order on one preferences object, and later ones build on earlier ones. Turning
// guide snapping off still reports snapping as TRUE because the first case switched it on, and the
// autosave case reports the interval of 9 set just before it. Moving or removing a case can
// therefore change what others should expect.
TEST_F(PreferenceListenersTest, EachChangeOthersActOnReachesTheListenersAsItWasMade)
{
    CPreferences preferences;
    preferences.LoadAll();
    CViewPrefs& view = preferences.GetViewPrefs();
    // The change is a function so that it runs inside the loop, after the record is cleared, and
    // not while the table is being built.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<PreferenceChange> heard;
    };
    // The grid and guide snapping pass the snapping switch on, the guides'
    // colour the guides' switch; filter effects only when they change.
    const Case cases[] = {
        { "snapping", [&] { view.SetSnapping(TRUE); }, { { .snapping = TRUE } } },
        { "snap grid", [&] { view.SetSnapGrid(TRUE); }, { { .snapping = TRUE } } },
        { "snap guides", [&] { view.SetSnapGuides(FALSE); }, { { .snapping = TRUE } } },
        { "rulers", [&] { view.SetShowRulers(FALSE); }, { { .rulers = false } } },
        { "grid", [&] { view.SetGridEnabled(TRUE); }, { { .grid = true } } },
        { "scroll bars", [&] { view.SetShowScrollbars(FALSE); }, { { .scrollBars = false } } },
        { "guides", [&] { view.SetShowGuides(FALSE); }, { { .guides = FALSE } } },
        { "guides colour", [&] { view.SetGuidesColour(RGB(0, 0, 255)); }, { { .guides = FALSE } } },
        { "page hints", [&] { view.SetPageHints(FALSE); }, { { .pageHints = false } } },
        { "grid behind", [&] { view.SetGridBehind(FALSE); }, { { .redraw = true } } },
        { "filter effects unchanged", [&] { view.SetDrawFilterEffects(TRUE); }, {} },
        { "filter effects", [&] { view.SetDrawFilterEffects(FALSE); }, { { .redraw = true, .redrawEffects = true } } },
        { "undo levels", [&] { preferences.GetToolPrefs().SetUndoOrderingLevel(4); }, { { .undoLevels = 4 } } },
        { "autosave interval", [&] { preferences.GetFilePrefs().SetAutosaveInterval(9); },
          { { .autosaveInterval = 9, .autosaveEnabled = true } } },
        { "autosave", [&] { preferences.GetFilePrefs().SetAutosaveEnabled(FALSE); },
          { { .autosaveInterval = 9, .autosaveEnabled = false } } },
        { "nudge distance", [&] { preferences.GetToolPrefs().SetNudgeDistance(100); }, {} },
        { "layers", [&] { preferences.GetLayerPrefs().SetViewAllLayers(FALSE); }, {} },
        { "loading", [&] { preferences.Load(); }, { { .autosaveInterval = 15, .autosaveEnabled = true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, changes from earlier cases and from LoadAll would be counted again.
        m_listener.m_heard.clear();
        c.change();
        // A wrong count has to stop the test here, because the loop below indexes both lists by
        // the expected size.
        ASSERT_EQ(m_listener.m_heard.size(), c.heard.size());
        for (size_t i = 0; i < c.heard.size(); ++i)
            EXPECT_TRUE(Fields(m_listener.m_heard[i]) == Fields(c.heard[i]));
    }

    // The autosave timers listen from the start.
    preferences.GetFilePrefs().SetAutosaveInterval(4);
    EXPECT_EQ(CAutoSave::GetInterval(), 4);
    preferences.Load();
    EXPECT_EQ(CAutoSave::GetInterval(), 15);
}

// Both listeners hear the first change, and only the fixture's hears the second, which gives
// counts of 1 and 2. Removing one must not disturb the other.
TEST_F(PreferenceListenersTest, AListenerRemovedHearsNothingMore)
{
    CRecordingListener other;
    CPreferenceListeners::Add(&other);
    CPreferences preferences;
    preferences.GetViewPrefs().SetShowRulers(TRUE);
    CPreferenceListeners::Remove(&other);
    preferences.GetViewPrefs().SetShowRulers(FALSE);
    EXPECT_EQ(other.m_heard.size(), 1u);
    EXPECT_EQ(m_listener.m_heard.size(), 2u);
}

TEST_F(PreferenceListenersTest, EveryStoredValueIsWrittenBackAsItWasRead)
{
    // A new object writes its whole set of values, which gives the test its list of names without
    // spelling them out here.
    CPreferences().SaveAll();
    std::vector<CString> names;
    ASSERT_TRUE(Registry().GetValueNameList(L"Preferences", names));
    ASSERT_GT(names.size(), 80u);
    // A value of its own for each: numbers and texts that no two share.
    for (size_t i = 0; i < names.size(); ++i) {
        // Reading a value as a number fails when it holds text, and this tells the two kinds
        // apart. Each value keeps its kind but gets content of its own: the fourth name, if a
        // number, becomes 1003. Two settings that swapped names between load and save would then
        // show up.
        DWORD number = 0;
        if (!Registry().Get(L"Preferences", names[i], number))
            Registry().SetString(L"Preferences", names[i], CString(L"text ") + names[i]);
        else
            Registry().SetInt(L"Preferences", names[i], 1000 + static_cast<int>(i));
    }
    {
        CPreferences preferences;
        preferences.LoadAll();
        // The key is deleted between loading and saving, so whatever is found afterwards was
        // written by SaveAll and is not left over from before.
        ASSERT_TRUE(Registry().DeleteKey(L"Preferences"));
        preferences.SaveAll();
    }
    std::vector<CString> written;
    ASSERT_TRUE(Registry().GetValueNameList(L"Preferences", written));
    // Equal counts, along with the check of each name below, show that no value was lost and none
    // was added.
    EXPECT_EQ(written.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(VnWideToUtf8(names[i].GetString()));
        DWORD number = 0;
        if (!Registry().Get(L"Preferences", names[i], number)) {
            EXPECT_EQ(Registry().GetString(L"Preferences", names[i]), CString(L"text ") + names[i]);
            continue;
        }
        // Numbers are not all kept as they are: a switch stored as 1007 is TRUE once loaded and is
        // written as 1. A curve mode above 1000 is out of range and falls back to 2.
        const int value = Registry().GetInt(L"Preferences", names[i], -1);
        // Switches come back as 1; the import wizard shows once; the curve
        // mode is one of three.
        if (names[i] == L"Import Wizard") {
            EXPECT_EQ(value, 0);
        } else if (names[i] == L"Curve Create Mode") {
            EXPECT_EQ(value, 2);
        } else if (value != 1) {
            EXPECT_EQ(value, 1000 + static_cast<int>(i));
        }
    }
}

} // namespace
