#include "model/settings/Preferences.h"

#include "app/AutoSave.h"
#include "app/VectrineApp.h"
#include "dialogs/TipMan.h"
#include "model/settings/Misc.h"
#include "model/settings/PreferenceChange.h"
#include "view/snap/SnapGrid.h"

#include <Common/AppRegistry.h>

#include <memory>

IMPLEMENT_DYNAMIC(CPreferences, CObject)

namespace {

QCRegistry& Registry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

const wchar_t kSaveOnExit[] = L"Save On Exit";
const wchar_t* const kSaveCategoryNames[CPreferences::CategoryCount] = {
    L"Save Preferences", L"Save Page Size", L"Save Objects", L"Save Colours",
    L"Save Fills", L"Save Transparency", L"Save Colour Schemes",
};

} // namespace

// One stored preference: its value name, how it is read and written, and
// its default.
struct CPreferences::Stored
{
    enum Kind { Flag, Integer, FlagAsInteger, String };
    enum Write { Normal, AlwaysOff };

    const wchar_t* name;
    Kind kind;
    int CPreferences::*number;
    CString CPreferences::*text;
    int defaultNumber;
    const wchar_t* defaultText;
    Write write;
};

#define VN_FLAG(name, member, def) { name, Stored::Flag, &CPreferences::member, nullptr, def, nullptr, Stored::Normal }
#define VN_FLAG_INT(name, member, def) { name, Stored::FlagAsInteger, &CPreferences::member, nullptr, def, nullptr, Stored::Normal }
#define VN_INT(name, member, def) { name, Stored::Integer, &CPreferences::member, nullptr, def, nullptr, Stored::Normal }
#define VN_TEXT(name, member, def) { name, Stored::String, nullptr, &CPreferences::member, 0, def, Stored::Normal }

// In load order.
const CPreferences::Stored CPreferences::s_stored[] = {
    VN_INT(L"GuidesColour", m_nGuidesColour, 255),
    VN_FLAG(L"Show Guides", m_bShowGuides, 1),
    VN_FLAG(L"Page Hints", m_bPageHints, 1),
    VN_FLAG(L"Helpful Cursors", m_bHelpfulCursors, 0),
    VN_FLAG(L"Lock Rulers", m_bLockRulers, 0),
    VN_FLAG(L"Lock Guides", m_bLockGuides, 0),
    VN_FLAG(L"ToolTips", m_bToolTips, 1),
    VN_FLAG(L"Startup Wizard", m_bStartupWizard, 1),
    // The import wizard shows once: whatever it was, the next start has it off.
    { L"Import Wizard", Stored::Flag, &CPreferences::m_bImportWizard, nullptr, 1, nullptr, Stored::AlwaysOff },
    VN_FLAG(L"Fill Wizard", m_bFillWizard, 1),
    VN_FLAG(L"Auto Add Palette", m_bAutoAddPalette, 1),
    VN_FLAG(L"Envelope Wizard", m_bEnvelopeWizard, 1),
    VN_FLAG(L"Curve Text Wizard", m_bCurveTextWizard, 1),
    VN_FLAG(L"Replicate Wizard", m_bReplicateWizard, 0),
    VN_FLAG(L"Transform Wizard", m_bTransformWizard, 0),
    VN_INT(L"Print Zoom", m_nPrintZoom, 100),
    VN_INT(L"Print Tile Overlap", m_nPrintTileOverlap, 72000),
    VN_FLAG(L"Print to Fit", m_bPrintToFit, 1),
    VN_FLAG(L"Print File Info", m_bPrintFileInfo, 0),
    VN_FLAG(L"Print Crop Marks", m_bPrintCropMarks, 0),
    VN_FLAG(L"Print Tile", m_bPrintTile, 0),
    VN_FLAG(L"Smooth Curves", m_bSmoothCurves, 0),
    VN_INT(L"Freehand Smoothness", m_nFreehandSmoothness, 25),
    VN_INT(L"Paintbrush Smoothness", m_nPaintbrushSmoothness, 60),
    VN_FLAG(L"Real-time Editing", m_bRealTimeEditing, 0),
    VN_FLAG(L"Draw filter effects", m_bDrawFilterEffects, 1),
    VN_FLAG(L"Print Antialiased", m_bPrintAntialiased, 1),
    VN_INT(L"Custom Print Resolution", m_nCustomPrintResolution, 150),
    VN_INT(L"Slider Print Resolution", m_nSliderPrintResolution, 150),
    VN_INT(L"Print Quality Pos", m_nPrintQualityPos, 0),
    VN_FLAG(L"Print Custom", m_bPrintCustom, 0),
    VN_INT(L"OleResolution", m_nOleResolution, 96),
    VN_FLAG(L"Clear Clipboard On Exit", m_bClearClipboardOnExit, 1),
    VN_INT(L"View Resolution", m_nViewResolution, 96),
    VN_FLAG_INT(L"Effects Smoothing", m_bEffectsSmoothing, 1),
    VN_INT(L"Fill Bands", m_nFillBands, 75),
    VN_INT(L"Blend Steps", m_nBlendSteps, 10),
    VN_FLAG(L"Edit All Layers", m_bEditAllLayers, 0),
    VN_FLAG(L"View All Layers", m_bViewAllLayers, 1),
    VN_FLAG(L"Auto Select Layer", m_bAutoSelectLayer, 0),
    VN_FLAG(L"View Web Layer", m_bViewWebLayer, 1),
    VN_FLAG(L"Onion Skinning", m_bOnionSkinning, 0),
    VN_INT(L"NumSkins", m_nNumSkins, 1),
    VN_TEXT(L"Screen", m_strScreen, L""),
    VN_FLAG(L"Snapping", m_bSnapping, 0),
    VN_FLAG(L"SnapGrid", m_bSnapGrid, 0),
    VN_FLAG(L"SnapGuides", m_bSnapGuides, 1),
    VN_FLAG(L"Grid Enabled", m_bGridEnabled, 0),
    VN_FLAG(L"Grid Behind", m_bGridBehind, 1),
    VN_FLAG(L"Show Rulers", m_bShowRulers, 1),
    VN_FLAG(L"Autosave Enabled", m_bAutosaveEnabled, 1),
    VN_INT(L"Autosave Interval", m_nAutosaveInterval, 15),
    VN_INT(L"Undo Ordering Level", m_nUndoOrderingLevel, 8),
    VN_FLAG_INT(L"Portfolio Confirm Category Delete", m_bPortfolioConfirmCategoryDelete, 1),
    VN_FLAG_INT(L"Portfolio Confirm Design Delete", m_bPortfolioConfirmDesignDelete, 1),
    VN_FLAG_INT(L"Portfolio Prompt For Names", m_bPortfolioPromptForNames, 1),
    VN_FLAG_INT(L"Portfolio Show Names", m_bPortfolioShowNames, 1),
    VN_TEXT(L"Portfolio Path", m_strPortfolioPath, L""),
    VN_TEXT(L"GallerySelLocation", m_strGallerySelLocation, L""),
    VN_INT(L"Curve Create Mode", m_nCurveCreateMode, 2),
    VN_INT(L"Nudge Distance", m_nNudgeDistance, 750),
    VN_TEXT(L"AutocadExtns", m_strAutocadExtns, L"dwg dxf"),
    VN_INT(L"FileOpenFilter", m_nFileOpenFilter, 0),
    VN_INT(L"BrowserDimLeft", m_nBrowserDimLeft, 0),
    VN_INT(L"BrowserDimTop", m_nBrowserDimTop, 0),
    VN_INT(L"BrowserDimRight", m_nBrowserDimRight, 0),
    VN_INT(L"BrowserDimBottom", m_nBrowserDimBottom, 0),
    VN_FLAG_INT(L"BrowserSortAsc", m_bBrowserSortAsc, 1),
    VN_INT(L"BrowserSort", m_nBrowserSort, 1),
    VN_INT(L"BrowserSortLoD", m_nBrowserSortLoD, 0),
    VN_INT(L"BrowserItemDimCx", m_nBrowserItemDimCx, 0),
    VN_INT(L"BrowserItemDimCy", m_nBrowserItemDimCy, 0),
    VN_INT(L"BrowserItemDataDim", m_nBrowserItemDataDim, 0),
    VN_TEXT(L"FillPanePalette", m_strFillPanePalette, L""),
    VN_INT(L"FillPaneListViewBitmap", m_nFillPaneListViewBitmap, 28),
    VN_INT(L"FillPaneListViewGradient", m_nFillPaneListViewGradient, 19),
    VN_INT(L"FillPaneListViewPalette", m_nFillPaneListViewPalette, 19),
    VN_INT(L"FillPaneListViewDocument", m_nFillPaneListViewDocument, -1),
    VN_INT(L"StylePaneView", m_nStylePaneView, 48),
    VN_INT(L"GalleryPaneView", m_nGalleryPaneView, 64),
    VN_INT(L"OpacityPaneViewBitmap", m_nOpacityPaneViewBitmap, 28),
    VN_INT(L"OpacityPaneViewGradient", m_nOpacityPaneViewGradient, 19),
    VN_INT(L"OpacityPaneViewPalette", m_nOpacityPaneViewPalette, 19),
};

#undef VN_FLAG
#undef VN_FLAG_INT
#undef VN_INT
#undef VN_TEXT

CPreferences::CPreferences()
{
    m_pSnapGrid = new CSnapGrid;
    AddPrefConfig(this, CategoryPreferences);
    AddPrefConfig(GetTipMan(), CategoryPreferences);
    AddPrefConfig(m_pSnapGrid, CategoryPreferences);
    AddPrefConfig(CMisc::Instance(), CategoryPreferences);
}

CPreferences::~CPreferences()
{
    m_prefConfigs.DeleteAll();
    delete m_pSnapGrid;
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
            this->*stored.number = registry.GetBool(key, stored.name, stored.defaultNumber != 0) ? TRUE : FALSE;
            break;
        case Stored::Integer:
            this->*stored.number = registry.GetInt(key, stored.name, stored.defaultNumber);
            break;
        case Stored::String:
            this->*stored.text = registry.GetString(key, stored.name, stored.defaultText);
            break;
        }
    }
    m_nPrintTileOverlapCopy = m_nPrintTileOverlap;
    SetCurveCreateMode(m_nCurveCreateMode);
    RestartAutosave();
}

void CPreferences::SaveTo(LPCTSTR key)
{
    QCRegistry& registry = Registry();
    for (const Stored& stored : s_stored) {
        switch (stored.kind) {
        case Stored::Flag:
            registry.SetBool(key, stored.name, stored.write == Stored::AlwaysOff ? false : this->*stored.number != 0);
            break;
        case Stored::FlagAsInteger:
        case Stored::Integer:
            registry.SetInt(key, stored.name, this->*stored.number);
            break;
        case Stored::String:
            registry.SetString(key, stored.name, this->*stored.text);
            break;
        }
    }
}

void CPreferences::AddPrefConfig(CConfigurable* configurable, int category)
{
    m_prefConfigs.Add(new CPrefConfig { configurable, category });
}

void CPreferences::RemovePrefConfig(CConfigurable* configurable)
{
    for (INT_PTR i = m_prefConfigs.GetSize() - 1; i >= 0; --i)
        if (m_prefConfigs[i]->m_pConfigurable == configurable)
            m_prefConfigs.DeleteAt(i);
}

void CPreferences::LoadAll()
{
    // Colour tables load themselves when their panes first need them.
    for (INT_PTR i = 0; i < m_prefConfigs.GetSize(); ++i) {
        const CPrefConfig* entry = m_prefConfigs[i];
        if (entry->m_nCategory != CategoryColours && entry->m_pConfigurable)
            entry->m_pConfigurable->Load();
    }
    const QCRegistry& registry = Registry();
    m_bSaveOnExit = registry.GetBool(GetKeyName(), kSaveOnExit, false);
    for (int category = 0; category < CategoryCount; ++category)
        m_bSaveCategory[category] = registry.GetBool(GetKeyName(), kSaveCategoryNames[category], true);
}

void CPreferences::SaveAll()
{
    for (INT_PTR i = 0; i < m_prefConfigs.GetSize(); ++i) {
        const CPrefConfig* entry = m_prefConfigs[i];
        if (IsSaveCategoryOn(entry->m_nCategory) && entry->m_pConfigurable)
            entry->m_pConfigurable->Save();
    }
    QCRegistry& registry = Registry();
    registry.SetBool(GetKeyName(), kSaveOnExit, m_bSaveOnExit != FALSE);
    for (int category = 0; category < CategoryCount; ++category)
        registry.SetBool(GetKeyName(), kSaveCategoryNames[category], m_bSaveCategory[category] != FALSE);
}

BOOL CPreferences::IsSaveCategoryOn(int category) const
{
    if (category == CategoryAlways)
        return TRUE;
    if (category < 0 || category >= CategoryCount)
        return FALSE;
    return m_bSaveCategory[category];
}

void CPreferences::SetSaveCategory(int category, BOOL on)
{
    if (category >= 0 && category < CategoryCount)
        m_bSaveCategory[category] = on ? TRUE : FALSE;
}

void CPreferences::SetSnapping(BOOL on)
{
    m_bSnapping = on;
    ApplyPreferenceChange({ .snapping = on });
}

void CPreferences::SetSnapGrid(BOOL on)
{
    m_bSnapGrid = on;
    ApplyPreferenceChange({ .snapping = m_bSnapping });
}

void CPreferences::SetSnapGuides(BOOL on)
{
    m_bSnapGuides = on;
    ApplyPreferenceChange({ .snapping = m_bSnapping });
}

void CPreferences::SetShowRulers(BOOL on)
{
    m_bShowRulers = on;
    ApplyPreferenceChange({ .rulers = on != FALSE });
}

void CPreferences::SetGridEnabled(BOOL on)
{
    m_bGridEnabled = on;
    ApplyPreferenceChange({ .grid = on != FALSE });
}

void CPreferences::SetUndoOrderingLevel(int levels)
{
    m_nUndoOrderingLevel = levels;
    ApplyPreferenceChange({ .undoLevels = levels });
}

void CPreferences::SetShowScrollbars(BOOL on)
{
    m_bShowScrollbars = on;
    ApplyPreferenceChange({ .scrollBars = on != FALSE });
}

void CPreferences::SetShowGuides(BOOL on)
{
    m_bShowGuides = on;
    ApplyPreferenceChange({ .guides = on });
}

void CPreferences::SetGuidesColour(COLORREF colour)
{
    m_nGuidesColour = static_cast<int>(colour);
    ApplyPreferenceChange({ .guides = m_bShowGuides });
}

void CPreferences::SetPageHints(BOOL on)
{
    m_bPageHints = on;
    ApplyPreferenceChange({ .pageHints = on != FALSE });
}

void CPreferences::SetGridBehind(BOOL on)
{
    m_bGridBehind = on;
    ApplyPreferenceChange({ .redraw = true });
}

void CPreferences::SetDrawFilterEffects(BOOL on)
{
    if ((m_bDrawFilterEffects != FALSE) == (on != FALSE))
        return;
    m_bDrawFilterEffects = on;
    ApplyPreferenceChange({ .redraw = true, .redrawEffects = true });
}

void CPreferences::SetDefaultSnapGrid(const CSnapGrid& grid)
{
    *m_pSnapGrid = grid;
}

void CPreferences::SetAutosaveEnabled(BOOL on)
{
    m_bAutosaveEnabled = on;
    RestartAutosave();
}

void CPreferences::SetAutosaveInterval(int minutes)
{
    m_nAutosaveInterval = minutes;
    RestartAutosave();
}

BOOL CPreferences::IsEventTips() const
{
    return GetTipMan()->IsAllEventTipsEnabled();
}

void CPreferences::SetEventTips(BOOL on)
{
    GetTipMan()->SetAllEventTipsEnabled(on);
}

void CPreferences::SetCurveCreateMode(int mode)
{
    m_nCurveCreateMode = mode < 0 || mode > 2 ? 2 : mode;
}

void CPreferences::ApplyPreferenceChange(const PreferenceChange& change)
{
    // Settings changed before the application runs (or by a tool without
    // one) reach no document: there is none.
    if (auto* app = dynamic_cast<CVectrineApp*>(AfxGetApp()))
        app->ApplyPreferenceChange(change);
}

void CPreferences::RestartAutosave() const
{
    CAutoSave::SetOptions(m_nAutosaveInterval, m_bAutosaveEnabled);
}
