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

TEST_F(PreferencesTest, FirstStartHasTheTableDefaults)
{
    CPreferences preferences;
    preferences.LoadAll();
    EXPECT_EQ(preferences.GetViewPrefs().GetGuidesColour(), 255u);
    EXPECT_TRUE(preferences.GetViewPrefs().IsShowGuides());
    EXPECT_TRUE(preferences.GetViewPrefs().IsPageHints());
    EXPECT_FALSE(preferences.GetViewPrefs().IsHelpfulCursors());
    EXPECT_TRUE(preferences.GetViewPrefs().IsToolTips());
    EXPECT_TRUE(preferences.GetWizardPrefs().IsStartupWizard());
    EXPECT_TRUE(preferences.GetWizardPrefs().IsImportWizard());
    EXPECT_FALSE(preferences.GetWizardPrefs().IsReplicateWizard());
    EXPECT_EQ(preferences.GetPrintPrefs().GetPrintZoom(), 100);
    EXPECT_EQ(preferences.GetPrintPrefs().GetPrintTileOverlap(), 72000);
    EXPECT_EQ(preferences.GetPrintPrefs().GetPrintTileOverlapCopy(), 72000);
    EXPECT_EQ(preferences.GetToolPrefs().GetFreehandSmoothness(), 25);
    EXPECT_EQ(preferences.GetToolPrefs().GetPaintbrushSmoothness(), 60);
    EXPECT_TRUE(preferences.GetViewPrefs().IsDrawFilterEffects());
    EXPECT_EQ(preferences.GetPrintPrefs().GetCustomPrintResolution(), 150);
    EXPECT_EQ(preferences.GetFilePrefs().GetFillBands(), 75);
    EXPECT_EQ(preferences.GetToolPrefs().GetBlendSteps(), 10);
    EXPECT_TRUE(preferences.GetLayerPrefs().IsViewAllLayers());
    EXPECT_EQ(preferences.GetLayerPrefs().GetNumSkins(), 1);
    EXPECT_FALSE(preferences.GetViewPrefs().IsSnapping());
    EXPECT_TRUE(preferences.GetViewPrefs().IsSnapGuides());
    EXPECT_TRUE(preferences.GetViewPrefs().IsGridBehind());
    EXPECT_TRUE(preferences.GetViewPrefs().IsShowRulers());
    EXPECT_TRUE(preferences.GetFilePrefs().IsAutosaveEnabled());
    EXPECT_EQ(preferences.GetFilePrefs().GetAutosaveInterval(), 15);
    EXPECT_EQ(preferences.GetToolPrefs().GetUndoOrderingLevel(), 8);
    EXPECT_TRUE(preferences.GetFilePrefs().IsPortfolioShowNames());
    EXPECT_EQ(preferences.GetToolPrefs().GetCurveCreateMode(), 2);
    EXPECT_EQ(preferences.GetToolPrefs().GetNudgeDistance(), 750);
    EXPECT_EQ(preferences.GetFilePrefs().GetAutocadExtns(), CString(L"dwg dxf"));
    EXPECT_TRUE(preferences.GetPanePrefs().IsBrowserSortAsc());
    EXPECT_EQ(preferences.GetPanePrefs().GetBrowserSort(), 1);
    EXPECT_EQ(preferences.GetPanePrefs().GetFillPaneListViewBitmap(), 28);
    EXPECT_EQ(preferences.GetPanePrefs().GetFillPaneListViewDocument(), -1);
    EXPECT_EQ(preferences.GetPanePrefs().GetStylePaneView(), 48);
    EXPECT_EQ(preferences.GetPanePrefs().GetGalleryPaneView(), 64);
    EXPECT_EQ(preferences.GetPanePrefs().GetOpacityPaneViewPalette(), 19);
    EXPECT_TRUE(preferences.GetViewPrefs().IsShowScrollbars());

    EXPECT_FALSE(preferences.IsSaveOnExit());
    for (int category = 0; category < CPreferences::CategoryCount; ++category)
        EXPECT_TRUE(preferences.IsSaveCategoryOn(category)) << category;
}

TEST_F(PreferencesTest, ConstructionSetsTheValuesBeforeAnyLoad)
{
    const CPreferences preferences;
    EXPECT_TRUE(preferences.GetWizardPrefs().IsAutoAddPalette());
    EXPECT_TRUE(preferences.GetViewPrefs().IsEffectsSmoothing());
    EXPECT_TRUE(preferences.GetViewPrefs().IsShowScrollbars());
    EXPECT_EQ(preferences.GetToolPrefs().GetUndoOrderingLevel(), 1);
    EXPECT_EQ(preferences.GetFilePrefs().GetOleResolution(), 96);
    EXPECT_EQ(preferences.GetViewPrefs().GetViewResolution(), 96);
    EXPECT_EQ(preferences.GetViewPrefs().GetGuidesColour(), 255u);
    EXPECT_EQ(preferences.GetToolPrefs().GetCurveCreateMode(), 0);
    EXPECT_EQ(preferences.GetPanePrefs().GetFillPaneListViewBitmap(), -1);
    EXPECT_EQ(preferences.GetPanePrefs().GetOpacityPaneViewPalette(), -1);
    EXPECT_EQ(preferences.GetToolPrefs().GetContourKind(), 0);

    // Itself and the update settings; the program adds the rest at start-up.
    ASSERT_EQ(preferences.GetPrefConfigCount(), 2);
    EXPECT_EQ(preferences.GetPrefConfig(0)->m_pConfigurable, &preferences);
    EXPECT_EQ(preferences.GetPrefConfig(1)->m_pConfigurable, CMisc::Instance());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(preferences.GetPrefConfig(i)->m_nCategory, 0);
}

TEST_F(PreferencesTest, SaveThenLoadKeepsEveryKindOfValue)
{
    {
        CPreferences preferences;
        preferences.LoadAll();
        preferences.GetToolPrefs().SetBlendSteps(33);
        preferences.GetToolPrefs().SetSmoothCurves(TRUE);
        preferences.GetFilePrefs().SetGallerySelLocation(L"C:\\gallery\\Ünïcode");
        preferences.GetToolPrefs().SetNudgeDistance(-5);
        preferences.GetFilePrefs().SetFillBands(12);
        preferences.GetWizardPrefs().SetImportWizard(TRUE);
        preferences.GetViewPrefs().SetEffectsSmoothing(FALSE);
        preferences.SetSaveOnExit(TRUE);
        preferences.SetSaveCategory(CPreferences::CategoryObjects, FALSE);
        preferences.GetToolPrefs().SetContourKind(4);
        preferences.SaveAll();
    }
    CPreferences preferences;
    preferences.LoadAll();
    EXPECT_EQ(preferences.GetToolPrefs().GetBlendSteps(), 33);
    EXPECT_TRUE(preferences.GetToolPrefs().IsSmoothCurves());
    EXPECT_EQ(preferences.GetFilePrefs().GetGallerySelLocation(), CString(L"C:\\gallery\\Ünïcode"));
    EXPECT_EQ(preferences.GetToolPrefs().GetNudgeDistance(), -5);
    EXPECT_EQ(preferences.GetFilePrefs().GetFillBands(), 12);
    EXPECT_FALSE(preferences.GetWizardPrefs().IsImportWizard());  // shown once
    EXPECT_FALSE(preferences.GetViewPrefs().IsEffectsSmoothing());
    EXPECT_TRUE(preferences.IsSaveOnExit());
    EXPECT_FALSE(preferences.IsSaveCategoryOn(CPreferences::CategoryObjects));
    EXPECT_TRUE(preferences.IsSaveCategoryOn(CPreferences::CategoryFills));
    EXPECT_EQ(preferences.GetToolPrefs().GetContourKind(), 0);  // never stored

    DWORD stored = 9;
    ASSERT_TRUE(Registry().Get(L"Preferences", L"Effects Smoothing", stored));
    EXPECT_EQ(stored, 0u);
    CString savedExtensions;
    ASSERT_TRUE(Registry().Get(L"Preferences", L"AutocadExtns", savedExtensions));
    EXPECT_EQ(savedExtensions, CString(L"dwg dxf"));
}

TEST_F(PreferencesTest, StoredValuesAreCheckedOnLoad)
{
    Registry().SetInt(L"Preferences", L"Curve Create Mode", 5);
    Registry().SetInt(L"Preferences", L"Edit All Layers", 1);
    Registry().SetInt(L"Preferences", L"View All Layers", 0);
    CPreferences preferences;
    preferences.Load();
    EXPECT_EQ(preferences.GetToolPrefs().GetCurveCreateMode(), 2);
    EXPECT_FALSE(preferences.GetLayerPrefs().IsEditAllLayers());

    Registry().SetInt(L"Preferences", L"Curve Create Mode", -1);
    Registry().SetInt(L"Preferences", L"View All Layers", 1);
    preferences.Load();
    EXPECT_EQ(preferences.GetToolPrefs().GetCurveCreateMode(), 2);
    EXPECT_TRUE(preferences.GetLayerPrefs().IsEditAllLayers());
    preferences.GetToolPrefs().SetCurveCreateMode(1);
    EXPECT_EQ(preferences.GetToolPrefs().GetCurveCreateMode(), 1);
}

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
    preferences.AddPrefConfig(&colours, CPreferences::CategoryColours);
    preferences.AddPrefConfig(&fills, CPreferences::CategoryFills);
    preferences.AddPrefConfig(nullptr, CPreferences::CategoryObjects);  // a table not made
    preferences.LoadAll();
    EXPECT_EQ(colours.m_loads, 0);
    EXPECT_EQ(fills.m_loads, 1);
    preferences.SaveAll();
    EXPECT_EQ(colours.m_saves, 1);
    EXPECT_EQ(fills.m_saves, 1);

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
    EXPECT_EQ(fills.m_saves, 1);
}

TEST_F(PreferencesTest, SaveAllStoresTheSwitchesAndRegisteredSettings)
{
    CPreferences preferences;
    CSnapGrid grid;
    preferences.AddPrefConfig(GetTipMan(), CPreferences::CategoryPreferences);
    preferences.AddPrefConfig(&grid, CPreferences::CategoryPreferences);
    preferences.SaveAll();
    for (const wchar_t* name : { L"Save On Exit", L"Save Preferences", L"Save Page Size", L"Save Objects",
                                 L"Save Colours", L"Save Fills", L"Save Transparency", L"Save Colour Schemes",
                                 L"GuidesColour", L"OpacityPaneViewPalette" }) {
        DWORD value = 0;
        EXPECT_TRUE(Registry().Get(L"Preferences", name, value)) << VnWideToUtf8(name);
    }
    DWORD value = 0;
    EXPECT_TRUE(Registry().Get(L"Misc", L"AutoUpdateInterval", value));
    EXPECT_EQ(value, 30u);
    EXPECT_TRUE(Registry().Get(L"HintsAndTips", L"All EventTips Enabled", value));
    std::vector<CString> names;
    ASSERT_TRUE(Registry().GetValueNameList(L"Preferences", names));
    EXPECT_NE(std::find(names.begin(), names.end(), CString(L"Snap Grid")), names.end());
}

TEST_F(PreferencesTest, TheDefaultSnapGridIsSavedWithThePreferences)
{
    CSnapGrid& grid = CSnapGrid::Default();
    const CSnapGrid kept = grid;
    grid.GetSlice(CSnapGrid::Vertical).SetOrigin(500);
    grid.GetSlice(CSnapGrid::Horizontal).SetSpacing(7200.0);
    grid.SetColour(RGB(1, 2, 3));
    {
        CPreferences preferences;
        preferences.AddPrefConfig(&grid, CPreferences::CategoryPreferences);
        preferences.SaveAll();
    }
    grid = CSnapGrid();
    CPreferences preferences;
    preferences.AddPrefConfig(&grid, CPreferences::CategoryPreferences);
    preferences.LoadAll();
    EXPECT_EQ(grid.GetSlice(CSnapGrid::Vertical).GetOrigin(), 500);
    EXPECT_EQ(grid.GetSlice(CSnapGrid::Horizontal).GetSpacing(), 7200.0f);
    EXPECT_EQ(grid.GetColour(), RGB(1, 2, 3));
    grid = kept;
}

TEST_F(PreferencesTest, UpdateCheckSettings)
{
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
