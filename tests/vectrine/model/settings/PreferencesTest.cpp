/*
 * Checks the values CPreferences starts with, what it reads from and writes to the registry, and
 * how it passes loading and saving on to other settings objects. Those objects are registered with
 * a category, and LoadAll and SaveAll go through the list, with the category switches deciding
 * what is saved. CCountingSettings stands in for such an object and only counts the calls. Where a
 * value has to survive, a second object loads it, so only the registry can have carried it over.
 */
#include "../CoreTestSupport.h"

#include "dialogs/TipMan.h"
#include "model/settings/Misc.h"
#include "model/settings/Preferences.h"
#include "view/snap/SnapGrid.h"

#include <Common/AppRegistry.h>

namespace {

// Counts its loads and saves.
class CCountingSettings : public CConfigurable
{
public:
    // The key name is ignored: only the number of calls matters, so nothing reaches the registry.
    void LoadFrom(LPCTSTR) override { ++m_loads; }
    void SaveTo(LPCTSTR) override { ++m_saves; }
    int m_loads { 0 };
    int m_saves { 0 };
};

class PreferencesTest : public CoreTest
{
protected:
    QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
};

// These are the values LoadAll gives when nothing is stored. Several differ from those the
// constructor sets, checked in the next test: the undo level is 8 here and 1 there, the curve mode
// 2 and 0. Code that uses an object before loading it sees the other set.
TEST_F(PreferencesTest, FirstStartHasTheTableDefaults)
{
    CPreferences preferences;
    preferences.LoadAll();
    // A COLORREF holds red in its lowest byte, so 255 is pure red, the same as RGB(255, 0, 0).
    EXPECT_EQ(preferences.GetGuidesColour(), 255u);
    EXPECT_TRUE(preferences.IsShowGuides());
    EXPECT_TRUE(preferences.IsPageHints());
    EXPECT_FALSE(preferences.IsHelpfulCursors());
    EXPECT_TRUE(preferences.IsToolTips());
    EXPECT_TRUE(preferences.IsStartupWizard());
    EXPECT_TRUE(preferences.IsImportWizard());
    EXPECT_FALSE(preferences.IsReplicateWizard());
    EXPECT_EQ(preferences.GetPrintZoom(), 100);
    EXPECT_EQ(preferences.GetPrintTileOverlap(), 72000);
    EXPECT_EQ(preferences.GetPrintTileOverlapCopy(), 72000);
    EXPECT_EQ(preferences.GetFreehandSmoothness(), 25);
    EXPECT_EQ(preferences.GetPaintbrushSmoothness(), 60);
    EXPECT_TRUE(preferences.IsDrawFilterEffects());
    EXPECT_EQ(preferences.GetCustomPrintResolution(), 150);
    EXPECT_EQ(preferences.GetFillBands(), 75);
    EXPECT_EQ(preferences.GetBlendSteps(), 10);
    EXPECT_TRUE(preferences.IsViewAllLayers());
    EXPECT_EQ(preferences.GetNumSkins(), 1);
    EXPECT_FALSE(preferences.IsSnapping());
    EXPECT_TRUE(preferences.IsSnapGuides());
    EXPECT_TRUE(preferences.IsGridBehind());
    EXPECT_TRUE(preferences.IsShowRulers());
    EXPECT_TRUE(preferences.IsAutosaveEnabled());
    EXPECT_EQ(preferences.GetAutosaveInterval(), 15);
    EXPECT_EQ(preferences.GetUndoOrderingLevel(), 8);
    EXPECT_TRUE(preferences.IsPortfolioShowNames());
    EXPECT_EQ(preferences.GetCurveCreateMode(), 2);
    EXPECT_EQ(preferences.GetNudgeDistance(), 750);
    EXPECT_EQ(preferences.GetAutocadExtns(), CString(L"dwg dxf"));
    EXPECT_TRUE(preferences.IsBrowserSortAsc());
    EXPECT_EQ(preferences.GetBrowserSort(), 1);
    EXPECT_EQ(preferences.GetFillPaneListViewBitmap(), 28);
    EXPECT_EQ(preferences.GetFillPaneListViewDocument(), -1);
    EXPECT_EQ(preferences.GetStylePaneView(), 48);
    EXPECT_EQ(preferences.GetGalleryPaneView(), 64);
    EXPECT_EQ(preferences.GetOpacityPaneViewPalette(), 19);
    EXPECT_TRUE(preferences.IsShowScrollbars());

    EXPECT_FALSE(preferences.IsSaveOnExit());
    // On a first start every category is saved, even though saving on exit is off.
    for (int category = 0; category < CPreferences::CategoryCount; ++category)
        EXPECT_TRUE(preferences.IsSaveCategoryOn(category)) << category;
}

TEST_F(PreferencesTest, ConstructionSetsTheValuesBeforeAnyLoad)
{
    const CPreferences preferences;
    EXPECT_TRUE(preferences.IsAutoAddPalette());
    EXPECT_TRUE(preferences.IsEffectsSmoothing());
    EXPECT_TRUE(preferences.IsShowScrollbars());
    EXPECT_EQ(preferences.GetUndoOrderingLevel(), 1);
    EXPECT_EQ(preferences.GetOleResolution(), 96);
    EXPECT_EQ(preferences.GetViewResolution(), 96);
    EXPECT_EQ(preferences.GetGuidesColour(), 255u);
    EXPECT_EQ(preferences.GetCurveCreateMode(), 0);
    EXPECT_EQ(preferences.GetFillPaneListViewBitmap(), -1);
    EXPECT_EQ(preferences.GetOpacityPaneViewPalette(), -1);
    EXPECT_EQ(preferences.GetContourKind(), 0);

    // Itself, the tip manager, its snap grid and the update settings.
    ASSERT_EQ(preferences.GetPrefConfigCount(), 4);
    // The entries are compared by address: the list refers to the objects themselves, so later
    // changes to them are what SaveAll stores.
    EXPECT_EQ(preferences.GetPrefConfig(0)->m_pConfigurable, &preferences);
    EXPECT_EQ(preferences.GetPrefConfig(1)->m_pConfigurable, GetTipMan());
    EXPECT_EQ(preferences.GetPrefConfig(2)->m_pConfigurable, preferences.GetDefaultSnapGrid());
    EXPECT_EQ(preferences.GetPrefConfig(3)->m_pConfigurable, CMisc::Instance());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(preferences.GetPrefConfig(i)->m_nCategory, 0);
}

TEST_F(PreferencesTest, SaveThenLoadKeepsEveryKindOfValue)
{
    {
        CPreferences preferences;
        preferences.LoadAll();
        preferences.SetBlendSteps(33);
        preferences.SetSmoothCurves(TRUE);
        preferences.SetGallerySelLocation(L"C:\\gallery\\Ünïcode");
        // A negative number has to come back with its sign.
        preferences.SetNudgeDistance(-5);
        preferences.SetFillBands(12);
        // Set to TRUE but expected FALSE after loading: once the settings have been saved, the
        // wizard is not offered again.
        preferences.SetImportWizard(TRUE);
        preferences.SetEffectsSmoothing(FALSE);
        preferences.SetSaveOnExit(TRUE);
        preferences.SetSaveCategory(CPreferences::CategoryObjects, FALSE);
        preferences.SetContourKind(4);
        preferences.SaveAll();
    }
    CPreferences preferences;
    preferences.LoadAll();
    // The values picked cover numbers, switches and texts, with accented letters among them, and
    // also the flags that steer saving itself.
    EXPECT_EQ(preferences.GetBlendSteps(), 33);
    EXPECT_TRUE(preferences.IsSmoothCurves());
    EXPECT_EQ(preferences.GetGallerySelLocation(), CString(L"C:\\gallery\\Ünïcode"));
    EXPECT_EQ(preferences.GetNudgeDistance(), -5);
    EXPECT_EQ(preferences.GetFillBands(), 12);
    EXPECT_FALSE(preferences.IsImportWizard());  // shown once
    EXPECT_FALSE(preferences.IsEffectsSmoothing());
    EXPECT_TRUE(preferences.IsSaveOnExit());
    EXPECT_FALSE(preferences.IsSaveCategoryOn(CPreferences::CategoryObjects));
    EXPECT_TRUE(preferences.IsSaveCategoryOn(CPreferences::CategoryFills));
    // The 4 set above is lost with the first object, and 0 is simply what the constructor gives.
    EXPECT_EQ(preferences.GetContourKind(), 0);  // never stored

    // Starting from 9 makes sure that the 0 was read from the registry and is not just the
    // variable's first value.
    DWORD stored = 9;
    ASSERT_TRUE(Registry().Get(L"Preferences", L"Effects Smoothing", stored));
    EXPECT_EQ(stored, 0u);
    CString savedExtensions;
    // This test never set the extensions, yet they are stored: SaveAll writes untouched values
    // too.
    ASSERT_TRUE(Registry().Get(L"Preferences", L"AutocadExtns", savedExtensions));
    EXPECT_EQ(savedExtensions, CString(L"dwg dxf"));
}

// Load corrects what it reads instead of trusting the registry. The modes run from 0 to 2, so 5
// above and -1 below that range both give 2. Editing all layers holds only while all layers are
// viewed: a stored 1 is read as FALSE with viewing off.
TEST_F(PreferencesTest, StoredValuesAreCheckedOnLoad)
{
    Registry().SetInt(L"Preferences", L"Curve Create Mode", 5);
    Registry().SetInt(L"Preferences", L"Edit All Layers", 1);
    Registry().SetInt(L"Preferences", L"View All Layers", 0);
    CPreferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.GetCurveCreateMode(), 2);
    EXPECT_FALSE(preferences.IsEditAllLayers());

    Registry().SetInt(L"Preferences", L"Curve Create Mode", -1);
    Registry().SetInt(L"Preferences", L"View All Layers", 1);
    preferences.Load();
    EXPECT_EQ(preferences.GetCurveCreateMode(), 2);
    // The stored 1 for editing was not changed by the first load, so it takes effect as soon as
    // viewing is on again.
    EXPECT_TRUE(preferences.IsEditAllLayers());
    preferences.SetCurveCreateMode(1);
    EXPECT_EQ(preferences.GetCurveCreateMode(), 1);
}

// The loop switches off CategoryAlways along with the rest, but asking for it still gives TRUE.
// Settings registered there cannot be left out of a save.
TEST_F(PreferencesTest, TheAlwaysCategoryIsOnWhateverTheFlagsSay)
{
    CPreferences preferences;
    for (int category = 0; category < CPreferences::CategoryCount; ++category)
        preferences.SetSaveCategory(category, FALSE);
    EXPECT_TRUE(preferences.IsSaveCategoryOn(CPreferences::CategoryAlways));
    EXPECT_FALSE(preferences.IsSaveCategoryOn(CPreferences::CategoryPreferences));
}

TEST_F(PreferencesTest, ColoursAreSavedButNeverLoadedByLoadAll)
{
    CPreferences preferences;
    CCountingSettings colours;
    CCountingSettings fills;
    // The two counters differ only in category, so any difference in their counts comes from how
    // LoadAll and SaveAll treat that category.
    preferences.AddPrefConfig(&colours, CPreferences::CategoryColours);
    preferences.AddPrefConfig(&fills, CPreferences::CategoryFills);
    // A null entry is accepted at registration, and the loads and saves below have to pass over
    // it.
    preferences.AddPrefConfig(nullptr, CPreferences::CategoryObjects);  // a table not made
    preferences.LoadAll();
    EXPECT_EQ(colours.m_loads, 0);
    EXPECT_EQ(fills.m_loads, 1);
    preferences.SaveAll();
    EXPECT_EQ(colours.m_saves, 1);
    EXPECT_EQ(fills.m_saves, 1);

    // With its category off, fills stays at 1 while colours goes on to 2, so a switch affects its
    // own category alone.
    preferences.SetSaveCategory(CPreferences::CategoryFills, FALSE);
    preferences.SaveAll();
    EXPECT_EQ(fills.m_saves, 1);
    EXPECT_EQ(colours.m_saves, 2);

    // Removing takes every entry of the object.
    preferences.AddPrefConfig(&fills, CPreferences::CategoryAlways);
    const int before = preferences.GetPrefConfigCount();
    preferences.RemovePrefConfig(&fills);
    EXPECT_EQ(preferences.GetPrefConfigCount(), before - 2);
    preferences.SaveAll();
    // Had the CategoryAlways entry been left behind, this save would have raised the count to 2
    // even with fills switched off.
    EXPECT_EQ(fills.m_saves, 1);
}

TEST_F(PreferencesTest, SaveAllStoresTheSwitchesAndRegisteredSettings)
{
    CPreferences preferences;
    preferences.SaveAll();
    // Saving without loading first must still write every one of these. Reading them into a DWORD
    // also checks that they are stored as numbers.
    for (const wchar_t* name : { L"Save On Exit", L"Save Preferences", L"Save Page Size", L"Save Objects",
                                 L"Save Colours", L"Save Fills", L"Save Transparency", L"Save Colour Schemes",
                                 L"GuidesColour", L"OpacityPaneViewPalette" }) {
        DWORD value = 0;
        EXPECT_TRUE(Registry().Get(L"Preferences", name, value)) << VnWideToUtf8(name);
    }
    DWORD value = 0;
    // The update settings and the tips have keys of their own, so finding these values shows that
    // SaveAll reached the registered objects and not just the preferences.
    EXPECT_TRUE(Registry().Get(L"Misc", L"AutoUpdateInterval", value));
    EXPECT_EQ(value, 30u);
    EXPECT_TRUE(Registry().Get(L"HintsAndTips", L"All EventTips Enabled", value));
    std::vector<CString> names;
    ASSERT_TRUE(Registry().GetValueNameList(L"Preferences", names));
    // The grid is looked for by name only; the next test checks its content by loading it back.
    EXPECT_NE(std::find(names.begin(), names.end(), CString(L"Snap Grid")), names.end());
}

// The grid's settings must arrive in the object that the preferences registered for themselves,
// since that is the one SaveAll stores. The second half shows this by loading the origin and
// colour into new preferences.
TEST_F(PreferencesTest, TheDefaultSnapGridTakesTheGridGiven)
{
    CPreferences preferences;
    CSnapGrid grid;
    grid.GetSlice(CSnapGrid::Vertical).SetOrigin(500);
    grid.GetSlice(CSnapGrid::Horizontal).SetSpacing(7200.0);
    grid.SetVisible(FALSE);
    grid.SetStyle(3);
    grid.SetColour(RGB(1, 2, 3));
    preferences.SetDefaultSnapGrid(grid);
    const CSnapGrid& own = *preferences.GetDefaultSnapGrid();
    EXPECT_EQ(own.GetSlice(CSnapGrid::Vertical).GetOrigin(), 500);
    // The spacing is given as a double and read as a float. 7200 is exact in both, so comparing
    // for equality is sound.
    EXPECT_EQ(own.GetSlice(CSnapGrid::Horizontal).GetSpacing(), 7200.0f);
    EXPECT_FALSE(own.IsVisible());
    EXPECT_EQ(own.GetStyle(), 3u);
    EXPECT_EQ(own.GetColour(), RGB(1, 2, 3));

    preferences.SaveAll();
    CPreferences next;
    next.LoadAll();
    EXPECT_EQ(next.GetDefaultSnapGrid()->GetSlice(CSnapGrid::Vertical).GetOrigin(), 500);
    EXPECT_EQ(next.GetDefaultSnapGrid()->GetColour(), RGB(1, 2, 3));
}

TEST_F(PreferencesTest, UpdateCheckSettings)
{
    // Works on objects of its own and not on CMisc::Instance, so the changed interval does not
    // stay behind in the shared object. The second one gets its 7 by way of the registry.
    CMisc misc;
    misc.Load();
    EXPECT_TRUE(misc.IsAutoUpdateEnabled());
    EXPECT_EQ(misc.GetAutoUpdateInterval(), 30);
    misc.SetAutoUpdateEnabled(FALSE);
    misc.SetAutoUpdateInterval(7);
    misc.Save();
    CMisc loaded;
    loaded.Load();
    EXPECT_FALSE(loaded.IsAutoUpdateEnabled());
    EXPECT_EQ(loaded.GetAutoUpdateInterval(), 7);
}

} // namespace
