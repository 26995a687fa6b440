// The program's user preferences, kept as single values under "Preferences"
// and handed out in groups by what they are about: the views, the layers,
// the tools, files, printing, wizards and the panes. It also keeps the list
// of settings objects that are loaded at start and saved at exit by
// category. Changes that others act on go to the preference listeners.
#pragma once

#include "model/base/KPtrArray.h"
#include "model/settings/Configurable.h"
#include "model/settings/PrefConfig.h"
#include "model/settings/prefs/FilePrefs.h"
#include "model/settings/prefs/LayerPrefs.h"
#include "model/settings/prefs/PanePrefs.h"
#include "model/settings/prefs/PrintPrefs.h"
#include "model/settings/prefs/ToolPrefs.h"
#include "model/settings/prefs/ViewPrefs.h"
#include "model/settings/prefs/WizardPrefs.h"

class CPreferences : public CObject, public CConfigurable
{
    DECLARE_DYNAMIC(CPreferences)
public:
    // Save categories; -1 is always on.
    enum Category {
        CategoryAlways = -1,
        CategoryPreferences = 0,
        CategoryPageSize = 1,
        CategoryObjects = 2,
        CategoryColours = 3,
        CategoryFills = 4,
        CategoryTransparency = 5,
        CategoryColourSchemes = 6,
        CategoryCount = 7
    };

    CPreferences();
    ~CPreferences() override;

    // Made on first use (not loaded); deleted at process exit.
    static CPreferences* Instance();

    // The program's preferences by group.
    static CViewPrefs& View() { return Instance()->m_view; }
    static CLayerPrefs& Layers() { return Instance()->m_layers; }
    static CToolPrefs& Tools() { return Instance()->m_tools; }
    static CFilePrefs& Files() { return Instance()->m_files; }
    static CPrintPrefs& Printing() { return Instance()->m_printing; }
    static CWizardPrefs& Wizards() { return Instance()->m_wizards; }
    static CPanePrefs& Panes() { return Instance()->m_panes; }

    // This object's groups.
    CViewPrefs& GetViewPrefs() { return m_view; }
    CLayerPrefs& GetLayerPrefs() { return m_layers; }
    CToolPrefs& GetToolPrefs() { return m_tools; }
    CFilePrefs& GetFilePrefs() { return m_files; }
    CPrintPrefs& GetPrintPrefs() { return m_printing; }
    CWizardPrefs& GetWizardPrefs() { return m_wizards; }
    CPanePrefs& GetPanePrefs() { return m_panes; }
    const CViewPrefs& GetViewPrefs() const { return m_view; }
    const CLayerPrefs& GetLayerPrefs() const { return m_layers; }
    const CToolPrefs& GetToolPrefs() const { return m_tools; }
    const CFilePrefs& GetFilePrefs() const { return m_files; }
    const CPrintPrefs& GetPrintPrefs() const { return m_printing; }
    const CWizardPrefs& GetWizardPrefs() const { return m_wizards; }
    const CPanePrefs& GetPanePrefs() const { return m_panes; }

    CString GetKeyName() const override { return L"Preferences"; }
    // Loading tells the listeners the autosave options.
    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR key) override;

    // Registered objects are not owned; a null one is kept and skipped.
    void AddPrefConfig(CConfigurable* configurable, int category);
    void RemovePrefConfig(CConfigurable* configurable);
    int GetPrefConfigCount() const { return static_cast<int>(m_prefConfigs.GetSize()); }
    const CPrefConfig* GetPrefConfig(int index) const { return m_prefConfigs.GetAt(index); }

    // Every registered object but the colours, then the save switches.
    void LoadAll();
    // Every registered object whose category is on, then the save switches.
    void SaveAll();

    BOOL IsSaveOnExit() const { return m_bSaveOnExit; }
    void SetSaveOnExit(BOOL on) { m_bSaveOnExit = on; }
    BOOL IsSaveCategoryOn(int category) const;
    void SetSaveCategory(int category, BOOL on);

private:
    struct Stored;
    static const Stored s_stored[];

    BOOL m_bSaveOnExit { FALSE };
    BOOL m_bSaveCategory[CategoryCount] { TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE };
    CKPtrArray<CPrefConfig> m_prefConfigs;
    CViewPrefs m_view;
    CLayerPrefs m_layers;
    CToolPrefs m_tools;
    CFilePrefs m_files;
    CPrintPrefs m_printing;
    CWizardPrefs m_wizards;
    CPanePrefs m_panes;
};
