/*
 * Loads and saves the preferences through one table, s_stored, whose rows tie a registry value
 * name to a member, a kind and a default. LoadFrom and SaveTo walk that table, while LoadAll and
 * SaveAll walk the list of registered settings objects, in which this object is itself an entry.
 * Each entry carries a category, and SaveAll passes over those whose category is off. The category
 * flags and the save-on-exit flag are not in the table; LoadAll and SaveAll handle them directly.
 */
#include "model/settings/Preferences.h"
#include "model/settings/SettingsNames.h"

#include "model/settings/Misc.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"

#include <Common/AppRegistry.h>

#include <memory>

IMPLEMENT_DYNAMIC(CPreferences, CObject)

namespace {

QCRegistry& Registry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

constexpr LPCWSTR kSaveOnExit = SettingsNames::SaveOnExit::kGroup;
// A reference to an array of exactly CategoryCount names: a category added without its name no
// longer compiles.
constexpr const wchar_t* const (&kSaveCategoryNames)[CPreferences::CategoryCount] = SettingsNames::SaveOnExit::kValues;

} // namespace

// One stored preference: its value name, how it is read and written, and
// its default.
struct CPreferences::Stored
{
    // The kind selects the registry calls and the accessor. FlagAsInteger is read like Flag, but
    // SaveTo writes its member with SetInt, without turning it into 0 or 1 first.
    enum Kind { Flag, Integer, FlagAsInteger, String };
    // SaveTo looks at AlwaysOff only for the kind Flag; on a row of another kind it would have no
    // effect.
    enum Write { Normal, AlwaysOff };

    const wchar_t* name;
    Kind kind;
    // Accessor functions reach members inside nested groups such as m_view, which a plain pointer
    // to member of CPreferences cannot name. BOOL is an int, so this one serves flags and numbers
    // alike. String rows leave it null and set text instead, so the kind must be checked before
    // either is called.
    int& (*number)(CPreferences&);
    CString& (*text)(CPreferences&);
    int defaultNumber;
    const wchar_t* defaultText;
    Write write;
};

// The lambda captures nothing, which lets it convert to the plain function pointer that a row
// holds.
#define VN_NUMBER(member) [](CPreferences& p) -> int& { return p.member; }
// These macros fill the fields of Stored by position. A field added or moved there must be
// followed here and in the "Import Wizard" row, which is written out by hand.
#define VN_FLAG(name, member, def) { name, Stored::Flag, VN_NUMBER(member), nullptr, def, nullptr, Stored::Normal }
#define VN_FLAG_INT(name, member, def) { name, Stored::FlagAsInteger, VN_NUMBER(member), nullptr, def, nullptr, Stored::Normal }
#define VN_INT(name, member, def) { name, Stored::Integer, VN_NUMBER(member), nullptr, def, nullptr, Stored::Normal }
#define VN_TEXT(name, member, def) { name, Stored::String, nullptr, [](CPreferences& p) -> CString& { return p.member; }, 0, def, Stored::Normal }

// In load order (and the order they are written in).
const CPreferences::Stored CPreferences::s_stored[] = {
    VN_INT(L"GuidesColour", m_view.m_nGuidesColour, 255),
    VN_FLAG(L"Show Guides", m_view.m_bShowGuides, 1),
    VN_FLAG(L"Page Hints", m_view.m_bPageHints, 1),
    VN_FLAG(L"Helpful Cursors", m_view.m_bHelpfulCursors, 0),
    VN_FLAG(L"Lock Rulers", m_view.m_bLockRulers, 0),
    VN_FLAG(L"Lock Guides", m_view.m_bLockGuides, 0),
    VN_FLAG(L"ToolTips", m_view.m_bToolTips, 1),
    VN_FLAG(L"Startup Wizard", m_wizards.m_bStartupWizard, 1),
    // The import wizard shows once: whatever it was, the next start has it off.
    { L"Import Wizard", Stored::Flag, VN_NUMBER(m_wizards.m_bImportWizard), nullptr, 1, nullptr, Stored::AlwaysOff },
    VN_FLAG(L"Fill Wizard", m_wizards.m_bFillWizard, 1),
    VN_FLAG(L"Auto Add Palette", m_wizards.m_bAutoAddPalette, 1),
    VN_FLAG(L"Envelope Wizard", m_wizards.m_bEnvelopeWizard, 1),
    VN_FLAG(L"Curve Text Wizard", m_wizards.m_bCurveTextWizard, 1),
    VN_FLAG(L"Replicate Wizard", m_wizards.m_bReplicateWizard, 0),
    VN_FLAG(L"Transform Wizard", m_wizards.m_bTransformWizard, 0),
    VN_INT(L"Print Zoom", m_printing.m_nPrintZoom, 100),
    VN_INT(L"Print Tile Overlap", m_printing.m_nPrintTileOverlap, 72000),
    VN_FLAG(L"Print to Fit", m_printing.m_bPrintToFit, 1),
    VN_FLAG(L"Print File Info", m_printing.m_bPrintFileInfo, 0),
    VN_FLAG(L"Print Crop Marks", m_printing.m_bPrintCropMarks, 0),
    VN_FLAG(L"Print Tile", m_printing.m_bPrintTile, 0),
    VN_FLAG(L"Smooth Curves", m_tools.m_bSmoothCurves, 0),
    VN_INT(L"Freehand Smoothness", m_tools.m_nFreehandSmoothness, 25),
    VN_INT(L"Paintbrush Smoothness", m_tools.m_nPaintbrushSmoothness, 60),
    VN_FLAG(L"Real-time Editing", m_tools.m_bRealTimeEditing, 0),
    VN_FLAG(L"Draw filter effects", m_view.m_bDrawFilterEffects, 1),
    VN_FLAG(L"Print Antialiased", m_printing.m_bPrintAntialiased, 1),
    VN_INT(L"Custom Print Resolution", m_printing.m_nCustomPrintResolution, 150),
    VN_INT(L"Slider Print Resolution", m_printing.m_nSliderPrintResolution, 150),
    VN_INT(L"Print Quality Pos", m_printing.m_nPrintQualityPos, 0),
    VN_FLAG(L"Print Custom", m_printing.m_bPrintCustom, 0),
    VN_INT(L"OleResolution", m_files.m_nOleResolution, 96),
    VN_FLAG(L"Clear Clipboard On Exit", m_files.m_bClearClipboardOnExit, 1),
    VN_INT(L"View Resolution", m_view.m_nViewResolution, 96),
    VN_FLAG_INT(L"Effects Smoothing", m_view.m_bEffectsSmoothing, 1),
    VN_INT(L"Fill Bands", m_files.m_nFillBands, 75),
    VN_INT(L"Blend Steps", m_tools.m_nBlendSteps, 10),
    VN_FLAG(L"Edit All Layers", m_layers.m_bEditAllLayers, 0),
    VN_FLAG(L"View All Layers", m_layers.m_bViewAllLayers, 1),
    VN_FLAG(L"Auto Select Layer", m_layers.m_bAutoSelectLayer, 0),
    VN_FLAG(L"View Web Layer", m_layers.m_bViewWebLayer, 1),
    VN_FLAG(L"Onion Skinning", m_layers.m_bOnionSkinning, 0),
    VN_INT(L"NumSkins", m_layers.m_nNumSkins, 1),
    VN_TEXT(L"Screen", m_view.m_strScreen, L""),
    VN_FLAG(L"Snapping", m_view.m_bSnapping, 0),
    VN_FLAG(L"SnapGrid", m_view.m_bSnapGrid, 0),
    VN_FLAG(L"SnapGuides", m_view.m_bSnapGuides, 1),
    VN_FLAG(L"Grid Enabled", m_view.m_bGridEnabled, 0),
    VN_FLAG(L"Grid Behind", m_view.m_bGridBehind, 1),
    VN_FLAG(L"Show Rulers", m_view.m_bShowRulers, 1),
    VN_FLAG(L"Autosave Enabled", m_files.m_bAutosaveEnabled, 1),
    VN_INT(L"Autosave Interval", m_files.m_nAutosaveInterval, 15),
    VN_INT(L"Undo Ordering Level", m_tools.m_nUndoOrderingLevel, 8),
    VN_FLAG_INT(L"Portfolio Confirm Category Delete", m_files.m_bPortfolioConfirmCategoryDelete, 1),
    VN_FLAG_INT(L"Portfolio Confirm Design Delete", m_files.m_bPortfolioConfirmDesignDelete, 1),
    VN_FLAG_INT(L"Portfolio Prompt For Names", m_files.m_bPortfolioPromptForNames, 1),
    VN_FLAG_INT(L"Portfolio Show Names", m_files.m_bPortfolioShowNames, 1),
    VN_TEXT(L"Portfolio Path", m_files.m_strPortfolioPath, L""),
    VN_TEXT(L"GallerySelLocation", m_files.m_strGallerySelLocation, L""),
    VN_INT(L"Curve Create Mode", m_tools.m_nCurveCreateMode, 2),
    VN_INT(L"Nudge Distance", m_tools.m_nNudgeDistance, 750),
    VN_TEXT(L"AutocadExtns", m_files.m_strAutocadExtns, L"dwg dxf"),
    VN_INT(L"FileOpenFilter", m_files.m_nFileOpenFilter, 0),
    VN_INT(L"BrowserDimLeft", m_panes.m_nBrowserDimLeft, 0),
    VN_INT(L"BrowserDimTop", m_panes.m_nBrowserDimTop, 0),
    VN_INT(L"BrowserDimRight", m_panes.m_nBrowserDimRight, 0),
    VN_INT(L"BrowserDimBottom", m_panes.m_nBrowserDimBottom, 0),
    VN_FLAG_INT(L"BrowserSortAsc", m_panes.m_bBrowserSortAsc, 1),
    VN_INT(L"BrowserSort", m_panes.m_nBrowserSort, 1),
    VN_INT(L"BrowserSortLoD", m_panes.m_nBrowserSortLoD, 0),
    VN_INT(L"BrowserItemDimCx", m_panes.m_nBrowserItemDimCx, 0),
    VN_INT(L"BrowserItemDimCy", m_panes.m_nBrowserItemDimCy, 0),
    VN_INT(L"BrowserItemDataDim", m_panes.m_nBrowserItemDataDim, 0),
    VN_TEXT(L"FillPanePalette", m_panes.m_strFillPanePalette, L""),
    VN_INT(L"FillPaneListViewBitmap", m_panes.m_nFillPaneListViewBitmap, 28),
    VN_INT(L"FillPaneListViewGradient", m_panes.m_nFillPaneListViewGradient, 19),
    VN_INT(L"FillPaneListViewPalette", m_panes.m_nFillPaneListViewPalette, 19),
    VN_INT(L"FillPaneListViewDocument", m_panes.m_nFillPaneListViewDocument, -1),
    VN_INT(L"StylePaneView", m_panes.m_nStylePaneView, 48),
    VN_INT(L"GalleryPaneView", m_panes.m_nGalleryPaneView, 64),
    VN_INT(L"OpacityPaneViewBitmap", m_panes.m_nOpacityPaneViewBitmap, 28),
    VN_INT(L"OpacityPaneViewGradient", m_panes.m_nOpacityPaneViewGradient, 19),
    VN_INT(L"OpacityPaneViewPalette", m_panes.m_nOpacityPaneViewPalette, 19),
};

#undef VN_NUMBER
#undef VN_FLAG
#undef VN_FLAG_INT
#undef VN_INT
#undef VN_TEXT

// The object registers itself first, so its own table is loaded ahead of the other entries.
// AddPrefConfig only keeps the pointer; nothing is called through it until LoadAll or SaveAll.
CPreferences::CPreferences()
{
    // The program adds the settings of its other parts (the tips, the
    // default grid) at start-up.
    AddPrefConfig(this, CategoryPreferences);
    // Asking for CMisc inside this constructor completes its static object before the one in
    // Instance, so at exit it is destroyed after the preferences that point to it.
    AddPrefConfig(CMisc::Instance(), CategoryPreferences);
}

CPreferences::~CPreferences()
{
    // Ends the entries that AddPrefConfig made with new; the settings objects they point to belong
    // to others.
    m_prefConfigs.DeleteAll();
}

CPreferences* CPreferences::Instance()
{
    static const std::unique_ptr<CPreferences> preferences(new CPreferences);
    return preferences.get();
}

void CPreferences::LoadFrom(LPCTSTR key)
{
    const QCRegistry& registry = Registry();
    for (const Stored& stored : s_stored) {
        switch (stored.kind) {
        case Stored::Flag:
        case Stored::FlagAsInteger:
            // FlagAsInteger rows share this read. Whatever the registry holds, the member ends up
            // as exactly TRUE or FALSE.
            stored.number(*this) = registry.GetBool(key, stored.name, stored.defaultNumber != 0) ? TRUE : FALSE;
            break;
        case Stored::Integer:
            stored.number(*this) = registry.GetInt(key, stored.name, stored.defaultNumber);
            break;
        case Stored::String:
            stored.text(*this) = registry.GetString(key, stored.name, stored.defaultText);
            break;
        }
    }
    // The copy follows the stored overlap at each load, so it must be taken after the loop; with
    // nothing stored both become 72000.
    m_printing.m_nPrintTileOverlapCopy = m_printing.m_nPrintTileOverlap;
    // The loop wrote the registry's number straight into the member; this passes it through the
    // setter, which the table goes around.
    m_tools.SetCurveCreateMode(m_tools.m_nCurveCreateMode);
    // Comes after the loop, when the autosave flag and interval already hold their loaded values.
    m_files.NotifyAutosave();
}

void CPreferences::SaveTo(LPCTSTR key)
{
    QCRegistry& registry = Registry();
    for (const Stored& stored : s_stored) {
        switch (stored.kind) {
        case Stored::Flag:
            // Only the stored value is forced off; the member keeps its state for the rest of this
            // run.
            registry.SetBool(key, stored.name, stored.write == Stored::AlwaysOff ? false : stored.number(*this) != 0);
            break;
        case Stored::FlagAsInteger:
        case Stored::Integer:
            registry.SetInt(key, stored.name, stored.number(*this));
            break;
        case Stored::String:
            registry.SetString(key, stored.name, stored.text(*this));
            break;
        }
    }
}

void CPreferences::AddPrefConfig(CConfigurable* configurable, int category)
{
    // Nothing looks for an earlier entry of the same object: one added twice is loaded twice, and
    // saved once for each entry whose category is on.
    m_prefConfigs.Add(new CPrefConfig { configurable, category });
}

void CPreferences::RemovePrefConfig(CConfigurable* configurable)
{
    // Walks from the end because a deletion moves the later entries down; going forward would skip
    // the one after it. Every entry of the object goes, not just the first.
    for (INT_PTR i = m_prefConfigs.GetSize() - 1; i >= 0; --i)
        if (m_prefConfigs[i]->m_pConfigurable == configurable)
            m_prefConfigs.DeleteAt(i);
}

void CPreferences::LoadAll()
{
    // Colour tables load themselves when their panes first need them.
    for (INT_PTR i = 0; i < m_prefConfigs.GetSize(); ++i) {
        const CPrefConfig* entry = m_prefConfigs[i];
        // SaveAll makes no such exception for CategoryColours, so those objects are still saved
        // when their category is on.
        if (entry->m_nCategory != CategoryColours && entry->m_pConfigurable)
            entry->m_pConfigurable->Load();
    }
    const QCRegistry& registry = Registry();
    // Off unless stored otherwise. SaveAll writes this flag but does not test it, so whether to
    // save at exit is left to the caller.
    m_bSaveOnExit = registry.GetBool(GetKeyName(), kSaveOnExit, false);
    // A category with no stored value counts as on, so a new category takes part in saving until
    // the user turns it off.
    for (int category = 0; category < CategoryCount; ++category)
        m_bSaveCategory[category] = registry.GetBool(GetKeyName(), kSaveCategoryNames[category], true);
}

void CPreferences::SaveAll()
{
    for (INT_PTR i = 0; i < m_prefConfigs.GetSize(); ++i) {
        const CPrefConfig* entry = m_prefConfigs[i];
        // An object whose category is off is not touched, and its last stored values remain for
        // the next start.
        if (IsSaveCategoryOn(entry->m_nCategory) && entry->m_pConfigurable)
            entry->m_pConfigurable->Save();
    }
    // The flags are written whatever the categories say; if they depended on a category, switching
    // that one off would not outlast this run.
    QCRegistry& registry = Registry();
    registry.SetBool(GetKeyName(), kSaveOnExit, m_bSaveOnExit != FALSE);
    for (int category = 0; category < CategoryCount; ++category)
        registry.SetBool(GetKeyName(), kSaveCategoryNames[category], m_bSaveCategory[category] != FALSE);
}

BOOL CPreferences::IsSaveCategoryOn(int category) const
{
    // Tested before the range check, so CategoryAlways may lie outside the range of the flags.
    if (category == CategoryAlways)
        return TRUE;
    // An unknown category counts as off, so SaveAll leaves its object out; the test also keeps the
    // index below within the flags.
    if (category < 0 || category >= CategoryCount)
        return FALSE;
    return m_bSaveCategory[category];
}

void CPreferences::SetSaveCategory(int category, BOOL on)
{
    // A category out of range is ignored. For CategoryAlways a flag would change nothing, since
    // IsSaveCategoryOn answers TRUE before looking at the flags.
    if (category >= 0 && category < CategoryCount)
        m_bSaveCategory[category] = on ? TRUE : FALSE;
}
