// The application object: start-up, the message loop with idle work and
// crash records, shut-down; the idle task queue, the authoring mode, the
// pen-tablet state and the web sites of the Help menu.
#pragma once

#include <afxwin.h>
#include <afxole.h>

#include "app/IdleTasks.h"
#include "model/settings/PreferenceListener.h"
#include "model/base/VersionString.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CIdleWorker;
class CVectrineCli;
class CVectrineDoc;
class CVNTemplate;
struct PreferenceChange;

class CVectrineApp : public CWinApp, public CPreferenceListener
{
    DECLARE_DYNCREATE(CVectrineApp)
public:
    // A web site of the Help menu.
    struct WebSite {
        CString name;
        CString hint;
        CString radioHint;
        CString url;
    };

    CVectrineApp();
    ~CVectrineApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;

    // The recent-file list of that many entries (none for 0), and the number
    // of print-preview pages.
    void LoadStdProfileSettings(UINT nMaxMRU);

    // Passes a change of preferences to every open document and its views.
    void ApplyPreferenceChange(const PreferenceChange& change);
    void OnPreferenceChange(const PreferenceChange& change) override { ApplyPreferenceChange(change); }

    // Idle tasks.
    void AddIdleTask(CIdleWorker* worker);
    CIdleTaskQueue& GetIdleTasks() { return m_idleTasks; }

    bool IsAuthoringMode() const { return m_bAuthoringMode; }
    bool IsStarted() const { return m_bStarted; }
    CVNTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    const std::vector<WebSite*>& GetWebSites() const { return m_webSites; }

    // "Synchronize Defaults" in the user's preferences.
    static bool IsSynchronizeDefaultsOn();
    static void SetSynchronizeDefaults(bool on);

    // The pen tablet. With no tablet driver the context stays 0 and every
    // query answers false.
    bool IsTabletPresent() const { return m_hTabletContext != nullptr; }
    bool TakeTabletPacket();
    bool IsTabletEraser() const;
    bool SetTabletButtons(int buttons);
    bool RemoveTabletPackets(int count);
    void EnableTablet(bool enable);
    int GetTabletPressure() const { return m_tabletPacket.pressure; }

    // Command lines handed over by later starts, waiting for the main frame.
    void ProcessHandOvers();

    // The file-name prompt: fileName in and out; nIDSTitle the title's
    // string; with a template its filter only, else one per template; the
    // template-file filter when templateFilter is set; all files last. True
    // for OK.
    BOOL PromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate, BOOL templateFilter);
    // The framework's prompt (Save As, Save Copy As, Open) is this one, with
    // the template-file filter wherever a template is given.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate) override;

    // The start-up wizard while it is shown modally, else null; the session's
    // end closes it.
    CDialog* GetStartupWizard() const { return m_pStartupWizard; }

    // Help goes to the help viewer with the file named in the registry; a
    // failure says the help could not be started.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001) override;
    // False when the help file lies on a CD that is not inserted and the user
    // gave up waiting for it.
    bool IsHelpReachable();
    // Opens the tutorials' folder with the desktop's opener.
    afx_msg void OnTutorials();

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnFileNewDrawing();
    afx_msg void OnFileNewAnimation();
    afx_msg void OnFileNew();
    // "New from Startup Wizard": the wizard whatever the preference says.
    afx_msg void OnFileNewWizard();
    // Runs the start-up wizard; a cancelled one leaves a drawing when no
    // document is open, one left for a custom page setup gives a blank
    // document and the page setup. Defined in app/BrowseCommand.cpp.
    void RunStartupWizard();
    afx_msg void OnFileOpen();
    // The open-documents browser; defined in app/BrowseCommand.cpp.
    afx_msg void OnFileBrowse();
    afx_msg void OnUpdateFileNewDrawing(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFileNewWizard(CCmdUI* pCmdUI);
    afx_msg void OnHelpContents();
    afx_msg void OnHelpFinder();
    // A new document of the template's kind, its strings loaded from
    // nIDStrings; the new document or null.
    CVectrineDoc* NewDocument(UINT nIDStrings);
    // A numbered entry of the File menu's recent files.
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    void ReadWebSites();
    void DeleteWebSites();
    // Adds the settings saved with the preferences (the tips, the default
    // grid) to the preferences' list, once per process.
    static void RegisterSettings();
    bool OpenTablet();
    void ClearTabletState();
    void QueueHandOver(const std::vector<CString>& arguments, const CString& folder);
    void ProcessCommandLine(const std::vector<CString>& arguments, const CString& folder);

    // Tablet state.
    HANDLE m_hTabletContext { nullptr };
    struct TabletPacket {
        int cursor { 0 };
        int buttons { 0 };
        int x { 0 };
        int y { 0 };
        int pressure { 0 };
        int azimuth { 0 };
        int altitude { 0 };
        int twist { 0 };
    } m_tabletPacket;
    int m_nPressureMin { 0 };
    int m_nPressureMax { 0 };
    int m_nTabletExtentX { 0 };
    int m_nTabletExtentY { 0 };
    bool m_bTabletPacketSeen { false };
    bool m_bTabletWide { false };

    CIdleTaskQueue m_idleTasks;
    bool m_bAuthoringMode { false };
    bool m_bStarted { false };
    std::vector<WebSite*> m_webSites;

    HINSTANCE m_hResourceLibrary { nullptr };
    CVNTemplate* m_pDocTemplate { nullptr };
    CVectrineCli* m_pCmdInfo { nullptr };
    CDialog* m_pStartupWizard { nullptr };
    COleTemplateServer m_server;

    std::mutex m_handOverMutex;
    struct HandOver {
        std::vector<CString> arguments;
        CString folder;
    };
    std::vector<HandOver> m_handOvers;
    HWND m_hHandOverTarget { nullptr };

    DECLARE_MESSAGE_MAP()
};

CVectrineApp* GetVectrineApp();

// The registry keys a crash record dumps, as the crash recorder reads them.
std::string GetCrashRegistryKeys();
