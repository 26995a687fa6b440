// The program's user preferences: view aids, wizards, printing, drawing,
// autosave, undo depth, browser and pane layout, kept as single values under
// "Preferences". It also keeps the list of settings objects that are loaded
// at start and saved at exit by category, and passes changes of the view
// preferences on to every open document and view.
#pragma once

#include "model/base/KPtrArray.h"
#include "model/settings/Configurable.h"
#include "model/settings/PrefConfig.h"

#include <atltypes.h>

// Forward declarations are enough here, because this header only points or refers to the two
// types. Code that calls members of the grid it gets from GetDefaultSnapGrid has to include the
// header of CSnapGrid itself.
class CSnapGrid;
struct PreferenceChange;

// Other code reaches the settings only through the methods, since all fields are private. Most
// setters defined in the class body just store their value, while those only declared here are the
// ones that can do more, such as telling the documents. CObject as a base also rules out copying
// the object.
class CPreferences : public CObject, public CConfigurable
{
    // Gives run-time type tests such as IsKindOf, but no creation by class name. It needs one
    // matching IMPLEMENT_DYNAMIC in a source file.
    DECLARE_DYNAMIC(CPreferences)
public:
    // Save categories; -1 is always on.
    enum Category {
        // Not an index: m_bSaveCategory runs from 0 to 6, so this value has to be tested for
        // before the array is read or written with a category.
        CategoryAlways = -1,
        // From here on the values are the indexes into m_bSaveCategory, so they must stay
        // consecutive and start at 0.
        CategoryPreferences = 0,
        CategoryPageSize = 1,
        CategoryObjects = 2,
        CategoryColours = 3,
        CategoryFills = 4,
        CategoryTransparency = 5,
        CategoryColourSchemes = 6,
        // Not a category but the size of m_bSaveCategory. A new category takes the value 7 and
        // moves this to 8; the array then also needs an eighth TRUE in its initialiser, because an
        // element left out there starts as 0, which is FALSE.
        CategoryCount = 7
    };

    CPreferences();
    ~CPreferences() override;

    // Made on first use (not loaded); deleted at process exit.
    static CPreferences* Instance();

    // Values already stored lie under this name, so changing it would leave them unread.
    CString GetKeyName() const override { return L"Preferences"; }
    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR key) override;

    // Registered objects are not owned; a null one is kept and skipped.
    void AddPrefConfig(CConfigurable* configurable, int category);
    void RemovePrefConfig(CConfigurable* configurable);
    // Narrowed to int to match the index that GetPrefConfig takes. Valid indexes run from 0 to one
    // less than this count.
    int GetPrefConfigCount() const { return static_cast<int>(m_prefConfigs.GetSize()); }
    // The index goes to the array unchecked by this method, so callers loop against
    // GetPrefConfigCount.
    const CPrefConfig* GetPrefConfig(int index) const { return m_prefConfigs.GetAt(index); }

    // Every registered object but the colours, then the save switches.
    void LoadAll();
    // Every registered object whose category is on, then the save switches.
    void SaveAll();

    BOOL IsSaveOnExit() const { return m_bSaveOnExit; }
    void SetSaveOnExit(BOOL on) { m_bSaveOnExit = on; }
    BOOL IsSaveCategoryOn(int category) const;
    void SetSaveCategory(int category, BOOL on);

    // View aids, passed on to every document and view.
    BOOL IsSnapping() const { return m_bSnapping; }
    // The effective state: the general switch and the grid's own switch must both be on. With
    // m_bSnapping FALSE and m_bSnapGrid TRUE this gives FALSE, while IsSnapGrid still gives TRUE.
    // Code that snaps asks this one.
    BOOL IsSnapToGrid() const { return m_bSnapping && m_bSnapGrid; }
    BOOL IsSnapToGuides() const { return m_bSnapping && m_bSnapGuides; }
    // The grid's own switch as it was set, whatever the general one says; it suits a control that
    // shows or edits the setting. IsSnapGuides is the same for guides.
    BOOL IsSnapGrid() const { return m_bSnapGrid; }
    BOOL IsSnapGuides() const { return m_bSnapGuides; }
    BOOL IsShowRulers() const { return m_bShowRulers; }
    BOOL IsGridEnabled() const { return m_bGridEnabled; }
    BOOL IsGridBehind() const { return m_bGridBehind; }
    BOOL IsShowScrollbars() const { return m_bShowScrollbars; }
    BOOL IsShowGuides() const { return m_bShowGuides; }
    // The colour is held in a signed int, like the other number fields, and turned back into a
    // COLORREF only here.
    COLORREF GetGuidesColour() const { return static_cast<COLORREF>(m_nGuidesColour); }
    BOOL IsPageHints() const { return m_bPageHints; }
    BOOL IsDrawFilterEffects() const { return m_bDrawFilterEffects; }
    int GetUndoOrderingLevel() const { return m_nUndoOrderingLevel; }
    void SetSnapping(BOOL on);
    void SetSnapGrid(BOOL on);
    void SetSnapGuides(BOOL on);
    void SetShowRulers(BOOL on);
    void SetGridEnabled(BOOL on);
    void SetUndoOrderingLevel(int levels);
    void SetShowScrollbars(BOOL on);
    void SetShowGuides(BOOL on);
    void SetGuidesColour(COLORREF colour);
    void SetPageHints(BOOL on);
    void SetGridBehind(BOOL on);
    void SetDrawFilterEffects(BOOL on);

    // The grid later views and the saved configuration take.
    CSnapGrid* GetDefaultSnapGrid() const { return m_pSnapGrid; }
    // GetDefaultSnapGrid hands out a writable pointer even from a const object. A change made
    // through that pointer does not pass through this method.
    void SetDefaultSnapGrid(const CSnapGrid& grid);

    // Autosave: changing either restarts the timers of all documents.
    BOOL IsAutosaveEnabled() const { return m_bAutosaveEnabled; }
    // In minutes, as the setter takes it. The field is 0 until something sets it, and this getter
    // does not look at m_bAutosaveEnabled, so ask IsAutosaveEnabled as well.
    int GetAutosaveInterval() const { return m_nAutosaveInterval; }
    void SetAutosaveEnabled(BOOL on);
    void SetAutosaveInterval(int minutes);

    // Layers.
    BOOL IsViewAllLayers() const { return m_bViewAllLayers; }
    // Only while every layer is shown.
    BOOL IsEditAllLayers() const { return m_bViewAllLayers && m_bEditAllLayers; }
    BOOL IsAutoSelectLayer() const { return m_bAutoSelectLayer; }
    BOOL IsViewWebLayer() const { return m_bViewWebLayer; }
    BOOL IsOnionSkinning() const { return m_bOnionSkinning; }
    int GetNumSkins() const { return m_nNumSkins; }
    // Unlike the view aids above, the layer setters only store the value. No document or view is
    // told, so the caller has to bring about any redraw.
    void SetOnionSkinning(BOOL on) { m_bOnionSkinning = on; }
    // Leaves m_bEditAllLayers alone. If that flag is TRUE, switching this off makes
    // IsEditAllLayers return FALSE, and switching it on again makes it return TRUE without another
    // call.
    void SetViewAllLayers(BOOL on) { m_bViewAllLayers = on; }
    // Setting this to TRUE while m_bViewAllLayers is FALSE is remembered but has no effect yet:
    // IsEditAllLayers goes on returning FALSE until every layer is shown.
    void SetEditAllLayers(BOOL on) { m_bEditAllLayers = on; }
    void SetAutoSelectLayer(BOOL on) { m_bAutoSelectLayer = on; }
    void SetNumSkins(int skins) { m_nNumSkins = skins; }

    // Cursors, rulers and guides.
    BOOL IsHelpfulCursors() const { return m_bHelpfulCursors; }
    // There is no public setter for the cursor, ruler lock, guide lock and tool tip flags, so code
    // outside the class can only read them.
    BOOL IsLockRulers() const { return m_bLockRulers; }
    BOOL IsLockGuides() const { return m_bLockGuides; }
    BOOL IsToolTips() const { return m_bToolTips; }

    // Wizards.
    BOOL IsStartupWizard() const { return m_bStartupWizard; }
    // Only the import, envelope, curve text and replicate flags have public setters below; the
    // other flags of this group are read-only to callers.
    BOOL IsImportWizard() const { return m_bImportWizard; }
    BOOL IsFillWizard() const { return m_bFillWizard; }
    BOOL IsAutoAddPalette() const { return m_bAutoAddPalette; }
    BOOL IsEnvelopeWizard() const { return m_bEnvelopeWizard; }
    BOOL IsCurveTextWizard() const { return m_bCurveTextWizard; }
    BOOL IsReplicateWizard() const { return m_bReplicateWizard; }
    BOOL IsTransformWizard() const { return m_bTransformWizard; }
    void SetImportWizard(BOOL on) { m_bImportWizard = on; }
    void SetEnvelopeWizard(BOOL on) { m_bEnvelopeWizard = on; }
    void SetCurveTextWizard(BOOL on) { m_bCurveTextWizard = on; }
    void SetReplicateWizard(BOOL on) { m_bReplicateWizard = on; }
    // Kept by the tip manager.
    BOOL IsEventTips() const;
    // No field of this class backs this switch, so the initial values listed below say nothing
    // about it.
    void SetEventTips(BOOL on);

    // Printing.
    int GetPrintZoom() const { return m_nPrintZoom; }
    int GetPrintTileOverlap() const { return m_nPrintTileOverlap; }
    // Returns a field of its own, not m_nPrintTileOverlap, so the two can differ. Both start at 0.
    int GetPrintTileOverlapCopy() const { return m_nPrintTileOverlapCopy; }
    BOOL IsPrintToFit() const { return m_bPrintToFit; }
    BOOL IsPrintFileInfo() const { return m_bPrintFileInfo; }
    BOOL IsPrintCropMarks() const { return m_bPrintCropMarks; }
    BOOL IsPrintTile() const { return m_bPrintTile; }
    BOOL IsPrintAntialiased() const { return m_bPrintAntialiased; }
    int GetCustomPrintResolution() const { return m_nCustomPrintResolution; }
    int GetSliderPrintResolution() const { return m_nSliderPrintResolution; }
    int GetPrintQualityPos() const { return m_nPrintQualityPos; }
    // Callers have to combine this with the resolution getters themselves: each of those returns
    // its own field and none looks at this flag.
    BOOL IsPrintCustom() const { return m_bPrintCustom; }

    // Drawing.
    BOOL IsSmoothCurves() const { return m_bSmoothCurves; }
    int GetFreehandSmoothness() const { return m_nFreehandSmoothness; }
    int GetPaintbrushSmoothness() const { return m_nPaintbrushSmoothness; }
    BOOL IsRealTimeEditing() const { return m_bRealTimeEditing; }
    void SetRealTimeEditing(BOOL on) { m_bRealTimeEditing = on; }
    int GetOleResolution() const { return m_nOleResolution; }
    BOOL IsClearClipboardOnExit() const { return m_bClearClipboardOnExit; }
    void SetClearClipboardOnExit(BOOL on) { m_bClearClipboardOnExit = on; }
    int GetViewResolution() const { return m_nViewResolution; }
    BOOL IsEffectsSmoothing() const { return m_bEffectsSmoothing; }
    int GetFillBands() const { return m_nFillBands; }
    int GetBlendSteps() const { return m_nBlendSteps; }
    int GetCurveCreateMode() const { return m_nCurveCreateMode; }
    int GetNudgeDistance() const { return m_nNudgeDistance; }
    void SetSmoothCurves(BOOL on) { m_bSmoothCurves = on; }
    // Stored as given. Neither this nor the other plain number setters of this group check a
    // range, so the caller must pass a usable value.
    void SetFreehandSmoothness(int value) { m_nFreehandSmoothness = value; }
    void SetPaintbrushSmoothness(int value) { m_nPaintbrushSmoothness = value; }
    void SetOleResolution(int dpi) { m_nOleResolution = dpi; }
    void SetViewResolution(int dpi) { m_nViewResolution = dpi; }
    void SetEffectsSmoothing(BOOL on) { m_bEffectsSmoothing = on; }
    void SetFillBands(int bands)
    {
        // The test only skips writing an equal value; the field holds bands afterwards either way.
        if (m_nFillBands != bands)
            m_nFillBands = bands;
    }
    void SetBlendSteps(int steps) { m_nBlendSteps = steps; }
    // Outside 0 to 2: 2.
    void SetCurveCreateMode(int mode);
    void SetNudgeDistance(int distance) { m_nNudgeDistance = distance; }
    // Kept between uses of the contour dialog, never stored.
    int GetContourKind() const { return m_nContourKind; }
    int GetContourValue1() const { return m_nContourValue1; }
    int GetContourValue2() const { return m_nContourValue2; }
    // The three contour values live only as long as this object, so each run of the program starts
    // again with 0 in all of them.
    void SetContourKind(int kind) { m_nContourKind = kind; }
    void SetContourValue1(int value) { m_nContourValue1 = value; }
    void SetContourValue2(int value) { m_nContourValue2 = value; }

    // Files, portfolio and browser.
    const CString& GetScreen() const { return m_strScreen; }
    BOOL IsPortfolioConfirmCategoryDelete() const { return m_bPortfolioConfirmCategoryDelete; }
    BOOL IsPortfolioConfirmDesignDelete() const { return m_bPortfolioConfirmDesignDelete; }
    BOOL IsPortfolioPromptForNames() const { return m_bPortfolioPromptForNames; }
    BOOL IsPortfolioShowNames() const { return m_bPortfolioShowNames; }
    const CString& GetPortfolioPath() const { return m_strPortfolioPath; }
    // A reference to the field itself, as with the other text getters. A later
    // SetGallerySelLocation changes what a held reference shows, so copy the text if the old one
    // is still needed.
    const CString& GetGallerySelLocation() const { return m_strGallerySelLocation; }
    // A null pointer is allowed and leaves the text empty, since CString treats it so on
    // assignment.
    void SetGallerySelLocation(LPCTSTR location) { m_strGallerySelLocation = location; }
    const CString& GetAutocadExtns() const { return m_strAutocadExtns; }
    int GetFileOpenFilter() const { return m_nFileOpenFilter; }
    void SetFileOpenFilter(int filter) { m_nFileOpenFilter = filter; }
    // Built anew from four separately kept edges, so changing the result does not change the
    // preference. The last two are edges, not sizes: left 100 and right 800 make a width of 700.
    // Until the fields are set the rectangle is empty, with all edges 0.
    CRect GetBrowserDim() const { return CRect(m_nBrowserDimLeft, m_nBrowserDimTop, m_nBrowserDimRight, m_nBrowserDimBottom); }
    BOOL IsBrowserSortAsc() const { return m_bBrowserSortAsc; }
    int GetBrowserSort() const { return m_nBrowserSort; }
    int GetBrowserSortLoD() const { return m_nBrowserSortLoD; }
    int GetBrowserItemDimCx() const { return m_nBrowserItemDimCx; }
    int GetBrowserItemDimCy() const { return m_nBrowserItemDimCy; }
    int GetBrowserItemDataDim() const { return m_nBrowserItemDataDim; }

    // Panes.
    const CString& GetFillPanePalette() const { return m_strFillPanePalette; }
    // This and the other view getters of the panes return -1 until the field is set, so callers
    // must expect it besides real view numbers.
    int GetFillPaneListViewBitmap() const { return m_nFillPaneListViewBitmap; }
    int GetFillPaneListViewGradient() const { return m_nFillPaneListViewGradient; }
    int GetFillPaneListViewPalette() const { return m_nFillPaneListViewPalette; }
    int GetFillPaneListViewDocument() const { return m_nFillPaneListViewDocument; }
    int GetStylePaneView() const { return m_nStylePaneView; }
    int GetGalleryPaneView() const { return m_nGalleryPaneView; }
    int GetOpacityPaneViewBitmap() const { return m_nOpacityPaneViewBitmap; }
    int GetOpacityPaneViewGradient() const { return m_nOpacityPaneViewGradient; }
    int GetOpacityPaneViewPalette() const { return m_nOpacityPaneViewPalette; }

private:
    // Only declared here; being nested, its definition and the table's entries may name the
    // private fields of this class.
    struct Stored;
    // The header gives no length, so the element count is known only after the definition, and
    // loops over the table have to stand there.
    static const Stored s_stored[];

    // Tells every open document and view.
    static void ApplyPreferenceChange(const PreferenceChange& change);
    // Const because it changes no preference.
    void RestartAutosave() const;

    // The initialisers from here on are the values in force before anything is loaded or set.
    BOOL m_bSaveOnExit { FALSE };
    // One TRUE per category, in the order of the enum, so every category is saved unless it is
    // switched off.
    BOOL m_bSaveCategory[CategoryCount] { TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE };
    CKPtrArray<CPrefConfig> m_prefConfigs;
    CSnapGrid* m_pSnapGrid { nullptr };
    BOOL m_bShowScrollbars { TRUE };
    int m_nContourKind { 0 };
    int m_nContourValue1 { 0 };
    int m_nContourValue2 { 0 };
    int m_nPrintTileOverlapCopy { 0 };

    // As a COLORREF this is pure red, because the lowest byte holds the red part: 255 is 0x0000FF.
    int m_nGuidesColour { 255 };
    BOOL m_bShowGuides { FALSE };
    BOOL m_bPageHints { FALSE };
    BOOL m_bHelpfulCursors { FALSE };
    BOOL m_bLockRulers { FALSE };
    BOOL m_bLockGuides { FALSE };
    BOOL m_bToolTips { FALSE };
    BOOL m_bStartupWizard { FALSE };
    BOOL m_bImportWizard { FALSE };
    BOOL m_bFillWizard { FALSE };
    // Starts on, unlike the wizard flags around it.
    BOOL m_bAutoAddPalette { TRUE };
    BOOL m_bEnvelopeWizard { FALSE };
    BOOL m_bCurveTextWizard { FALSE };
    BOOL m_bReplicateWizard { FALSE };
    BOOL m_bTransformWizard { FALSE };
    int m_nPrintZoom { 0 };
    int m_nPrintTileOverlap { 0 };
    BOOL m_bPrintToFit { FALSE };
    BOOL m_bPrintFileInfo { FALSE };
    BOOL m_bPrintCropMarks { FALSE };
    BOOL m_bPrintTile { FALSE };
    BOOL m_bSmoothCurves { FALSE };
    int m_nFreehandSmoothness { 0 };
    int m_nPaintbrushSmoothness { 0 };
    BOOL m_bRealTimeEditing { FALSE };
    BOOL m_bClearClipboardOnExit { TRUE };
    BOOL m_bDrawFilterEffects { FALSE };
    BOOL m_bPrintAntialiased { FALSE };
    int m_nCustomPrintResolution { 0 };
    int m_nSliderPrintResolution { 0 };
    int m_nPrintQualityPos { 0 };
    BOOL m_bPrintCustom { FALSE };
    // 96 dots per inch is the standard screen resolution of Windows.
    int m_nOleResolution { 96 };
    int m_nViewResolution { 96 };
    BOOL m_bEffectsSmoothing { TRUE };
    int m_nFillBands { 0 };
    int m_nBlendSteps { 0 };
    BOOL m_bEditAllLayers { FALSE };
    BOOL m_bViewAllLayers { FALSE };
    BOOL m_bAutoSelectLayer { FALSE };
    BOOL m_bViewWebLayer { FALSE };
    BOOL m_bOnionSkinning { FALSE };
    int m_nNumSkins { 0 };
    CString m_strScreen;
    // The general switch over the next two flags. They are kept apart so that each keeps its own
    // setting while this one is off.
    BOOL m_bSnapping { FALSE };
    BOOL m_bSnapGrid { FALSE };
    BOOL m_bSnapGuides { FALSE };
    BOOL m_bGridEnabled { FALSE };
    BOOL m_bGridBehind { FALSE };
    BOOL m_bShowRulers { FALSE };
    BOOL m_bAutosaveEnabled { FALSE };
    int m_nAutosaveInterval { 0 };
    int m_nUndoOrderingLevel { 1 };
    BOOL m_bPortfolioConfirmCategoryDelete { FALSE };
    BOOL m_bPortfolioConfirmDesignDelete { FALSE };
    BOOL m_bPortfolioPromptForNames { FALSE };
    BOOL m_bPortfolioShowNames { FALSE };
    CString m_strPortfolioPath;
    CString m_strGallerySelLocation;
    int m_nCurveCreateMode { 0 };
    int m_nNudgeDistance { 0 };
    CString m_strAutocadExtns;
    int m_nFileOpenFilter { 0 };
    int m_nBrowserDimLeft { 0 };
    int m_nBrowserDimTop { 0 };
    int m_nBrowserDimRight { 0 };
    int m_nBrowserDimBottom { 0 };
    BOOL m_bBrowserSortAsc { FALSE };
    int m_nBrowserSort { 0 };
    int m_nBrowserSortLoD { 0 };
    int m_nBrowserItemDimCx { 0 };
    int m_nBrowserItemDimCy { 0 };
    int m_nBrowserItemDataDim { 0 };
    CString m_strFillPanePalette;
    // -1 rather than 0 in this and the following view fields, so that a field not yet set can be
    // told from one holding view 0.
    int m_nFillPaneListViewBitmap { -1 };
    int m_nFillPaneListViewGradient { -1 };
    int m_nFillPaneListViewPalette { -1 };
    int m_nFillPaneListViewDocument { -1 };
    int m_nStylePaneView { -1 };
    int m_nGalleryPaneView { -1 };
    int m_nOpacityPaneViewBitmap { -1 };
    int m_nOpacityPaneViewGradient { -1 };
    int m_nOpacityPaneViewPalette { -1 };
};
