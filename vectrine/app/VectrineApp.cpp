/*
 * Runs the program from start to end: it sets up the registry, settings, units, filters and
 * document template in an order the later steps rely on, opens the first document, and takes
 * everything down again at exit. Commands of the File and Help menus end here, as do idle work and
 * preference changes for open documents. Command lines of later starts arrive on another thread,
 * wait in a queue guarded by a mutex and are opened on the user-interface thread. m_bStarted tells
 * the exit whether the start was completed, so that a start that stopped early saves nothing.
 */
#include "app/VectrineApp.h"
#include "model/settings/SettingsNames.h"
#include "importexport/FilterRegistry.h"
#include "importexport/filters/PhotoCDFilter.h"

#include "browser/VNTemplate.h"
#include "app/AutoSave.h"
#include "model/document/DocHint.h"
#include "app/RestartData.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "app/IdleHelper.h"
#include "tools/PenTablet.h"
#include "model/settings/Preferences.h"
#include "model/settings/RegistryKey.h"
#include "app/ShellFileTypes.h"
#include "app/VectrineCli.h"
#include "app/recent/History.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/StdObjects.h"
#include "model/units/Measure.h"
#include "model/document/VectrineDoc.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/BitmapPane.h"
#include "dialogs/controls/HintPane.h"
#include "dialogs/controls/IdleDrawingSwatchCell.h"
#include "dialogs/files/OpenDlg.h"
#include "dialogs/files/SaveDlg.h"
#include "dialogs/SplashWnd.h"
#include "dialogs/TipMan.h"
#include "studio/palettes/TabPaletteManager.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/colour/CmykMappingTable.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "model/tables/gallery/GalleryTables.h"
#include "app/ChildFrame.h"
#include "model/objects/pictures/AdjustImageThreadManager.h"
#include "app/MainFrame.h"
#include "view/snap/SnapGrid.h"
#include "view/VectrineView.h"
#include "tools/BaseMt.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/Registry.h>
#include <Common/FPExcept.h>
#include <Common/PanoseMapper.h>
#include <Common/PantonePalettes.h>
#include <Common/RecordExceptionInfo.h>
#include <Common/ResetUserRegistry.h>
#include <Common/SingleInstance.h>
#include <Common/Unit.h>
#include <Common/VersionString.h>
#include <QUI/ControlBarMgr.h>
#include <QUI/MenuMgr.h>
#include <QuarnGDI/colour/CMYK_Mapper.h>

#include <afxole.h>
#include <htmlhelp.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <exception>

IMPLEMENT_DYNCREATE(CVectrineApp, CWinApp)

BEGIN_MESSAGE_MAP(CVectrineApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CVectrineApp::OnFileNew)
    ON_COMMAND(ID_FILE_NEW_DRAWING, &CVectrineApp::OnFileNewDrawing)
    ON_COMMAND(ID_FILE_NEW_ANIMATION, &CVectrineApp::OnFileNewAnimation)
    ON_UPDATE_COMMAND_UI(ID_FILE_NEW_DRAWING, &CVectrineApp::OnUpdateFileNewDrawing)
    ON_COMMAND(ID_FILE_OPEN, &CVectrineApp::OnFileOpen)
    ON_COMMAND(ID_FILE_BROWSE, &CVectrineApp::OnFileBrowse)
    ON_COMMAND(ID_APP_ABOUT, &CVectrineApp::OnAppAbout)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CVectrineApp::OnOpenRecentFile)
    ON_COMMAND(ID_FILE_NEW_WIZARD, &CVectrineApp::OnFileNewWizard)
    ON_UPDATE_COMMAND_UI(ID_FILE_NEW_WIZARD, &CVectrineApp::OnUpdateFileNewWizard)
    ON_COMMAND(ID_HELP_INDEX, &CVectrineApp::OnHelpContents)
    ON_COMMAND(ID_HELP, &CVectrineApp::OnHelpContents)
    ON_COMMAND(ID_HELP_FINDER, &CVectrineApp::OnHelpFinder)
    ON_COMMAND(ID_HELP_TUTORIALS, &CVectrineApp::OnTutorials)
END_MESSAGE_MAP()

namespace {

constexpr const wchar_t* kMakerKey = L"Software\\Quarn";
constexpr const wchar_t* kCommonKey = L"Software\\Quarn\\Common";
constexpr const wchar_t* kMaker = L"Quarn";
constexpr const wchar_t* kProduct = L"Vectrine";
// Part of the registry paths, the user folder and the profile name, so another value means other
// settings. The name of the single-instance guard in InitInstance spells the number out for itself
// and has to be changed along with it.
constexpr const wchar_t* kVersion = L"8.0";
constexpr const wchar_t* kPreferences = L"Preferences";
constexpr UINT kSingleInstanceId = 128;
// The class identifier the program's documents are served under.
constexpr const wchar_t* kServerClassId = L"{614C7740-57C8-11CE-A50E-000021336621}";

} // namespace

// Builds the list for the crash recorder as file name, key, file name, key, separated by
// semicolons. A user key Software\X gives "CurrentUserReg.txt;HKCU\Software\X" as the first pair.
// Characters outside ASCII become question marks, and snprintf cuts the whole at 2047 characters,
// always leaving it terminated.
std::string GetCrashRegistryKeys()
{
    const auto narrow = [](const CString& text) {
        std::string out;
        for (int i = 0; i < text.GetLength() && out.size() < 2047; ++i)
            out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        return out;
    };
    QCAppRegistry& registry = QCAppRegistry::Instance();
    const std::string user = narrow(registry.GetRegistry(QCAppRegistry::User).GetKeyName());
    const std::string machine = narrow(registry.GetRegistry(QCAppRegistry::Machine).GetKeyName());
    char text[2048];
    std::snprintf(text, sizeof text, "CurrentUserReg.txt;HKCU\\%s;LocalMachineReg.txt;HKLM\\%s", user.c_str(),
                  machine.c_str());
    return text;
}

// Null when there is no application object or when it is of another class, so callers can use it
// to ask.
CVectrineApp* GetVectrineApp() { return dynamic_cast<CVectrineApp*>(AfxGetApp()); }

// Gives other classes ways back to this object: preference changes through the listener list, and
// idle work of the swatch cells through a callback that captures this. The destructor has to undo
// them, or they would call into an object that is gone.
CVectrineApp::CVectrineApp() : CWinApp(nullptr)
{
    QUIControlBarMgr::SetRegSubKey(L"QUIControlBarMgrInfo.1");
    QCFPExcept::SetFPExceptions(0, true);
    CPreferenceListeners::Add(this);
    CIdleDrawingSwatchCell::SetIdleQueue(
        [this](std::function<void()> call) { AddIdleTask(new CIdleCall(std::move(call))); });
    CAboutDlg::SetPlacementReader(&CMainFrame::ReadPlacement);
}

CVectrineApp::~CVectrineApp()
{
    CPreferenceListeners::Remove(this);
    CIdleDrawingSwatchCell::SetIdleQueue({});
    CAboutDlg::SetPlacementReader(nullptr);
    m_webSites.clear();
    ClearIdleTasks(m_idleTasks);
    delete m_pCmdInfo;
    m_pCmdInfo = nullptr;
}

// The order matters throughout: a later start stops at the guard before it touches settings, and
// the registry comes before everything that reads from it. Returning FALSE ends the program, but
// the framework still calls ExitInstance, which therefore has to cope with a start that got only
// part of the way.
BOOL CVectrineApp::InitInstance()
{
    // The localised resources, else the program's own.
    m_hResourceLibrary = ::LoadLibraryW(L"VectrineLoc.dll");
    // Set before the first message or dialog, so that even an early failure is reported from the
    // localised library. ExitInstance frees it.
    if (m_hResourceLibrary)
        AfxSetResourceHandle(m_hResourceLibrary);

    // The command line.
    auto cmdInfo = std::make_unique<CVectrineCli>();
    ParseCommandLine(*cmdInfo);
    RegisterRestartCommandLine(m_lpCmdLine);
    CSplashWnd::EnableSplash(cmdInfo->m_bShowSplash != FALSE);
    m_bAuthoringMode = cmdInfo->m_bAuthoringMode;
    // Started by an OLE client. Such a start takes no part in the single-instance guard, leaves
    // the user's settings and file types as they are, and returns before the main window is shown.
    const bool serving = cmdInfo->m_bRunEmbedded || cmdInfo->m_bRunAutomated;

    // One running program per user: a later start hands its command line
    // over and stops.
    if (!serving) {
        QCSingleInstance& guard = QCSingleInstance::Instance();
        guard.SetName(L"Quarn-Vectrine-8.0");
        // Set before the guard is created, since another start may hand over its arguments from
        // that moment on. The handler only queues them: no window exists yet, and it runs on
        // another thread.
        guard.SetHandler([this](const std::vector<CString>& arguments, const CString& folder) {
            QueueHandOver(arguments, folder);
        });
        if (!guard.Create(kSingleInstanceId, TRUE, FALSE))
            return FALSE;
    }

    // OLE.
    if (!AfxOleInit()) {
        AfxMessageBox(LoadVersionString(IDS_OLE_INIT_FAILED));
        return FALSE;
    }

    // The registry.
    InitRegistryKeys(kProduct, kVersion);
    SetRegistryKey(L"Quarn\\Vectrine");
    QCAppRegistry::Instance().InitInstance(kMakerKey, kCommonKey, kProduct, kVersion, L"Misc");

    // The installation folder and the per-user files.
    CString defaultTarget;
    defaultTarget.Format(L"C:\\Program Files\\%s\\%s\\%s", kMaker, kProduct, kVersion);
    // Without an entry from the installation the target is C:\Program Files\Quarn\Vectrine\8.0.
    const CString target =
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Install", L"Target", defaultTarget);
    CString userFolder;
    userFolder.Format(L"%s\\%s\\%s", kMaker, kProduct, kVersion);
    QCAppUserFile::Instance().InitInstance(target, userFolder);

    // Spot colours.
    QCPantonePalettes::CreateFromDirectory(
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Directories", L"PantoneDir"));

    // The user's settings from the machine's defaults when these are newer.
    const bool registering = cmdInfo->m_nShellCommand == CCommandLineInfo::AppRegister
                             || cmdInfo->m_nShellCommand == CCommandLineInfo::AppUnregister;
    // A run that only registers or unregisters the program, or serves a client, must not replace
    // the user's settings in passing.
    if (!serving && !registering)
        QCResetUserRegistry();

    // The profile name is the version.
    m_strProfileName = kVersion;
    m_pszProfileName = m_strProfileName;

    // The default shared bitmap; the splash screen.
    if (CSharedBitmap* pDefault =
            CSharedBitmap::FromResource(AfxGetResourceHandle(), IDB_DEFAULT_SHARED_BITMAP, L"Default")) {
        CBitmapTableVn& table = CBitmapTableVn::Instance();
        table.SetDefault(table.Add(pDefault));
    }
    CSplashWnd::ShowSplash(nullptr);

    // The CMYK mapping table stays for the whole run.
    QuarnGDI::CCMYK_Mapper::Instance(GetCmykMappingTablePath());
    QuarnGDI::CCMYK_Mapper::SetSemiPerm(true);

    // Tab palettes and the stroke-brush library.
    if (!CTabPaletteManager::Find(0)) {
        CTabPaletteManager::CreateManagerList();
        CTabPaletteManager::Create(0, true, true);
    }
    StrokeBrushManager_App::Instance();

    // The random generator, the units.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Both calls must get the same number, or conversions would disagree. With 72000 units to the
    // inch a point, 1/72 inch, is exactly 1000 units.
    QCUnit::SetupTable(72000);
    SetUnitsPerInch(72000);

    // The recent files.
    const int recentFiles =
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetInt(kPreferences, L"Recent Files On Menu", 5);
    // A negative number from the registry would become a huge unsigned one, so it is taken as 0,
    // which means no recent file list at all.
    LoadStdProfileSettings(static_cast<UINT>(recentFiles < 0 ? 0 : recentFiles));

    // The picture filters, the Photo CD filter among them.
    InitFilterRegistry();
    RegisterPhotoCDFilter();

    // The preferences, with the settings kept beside them.
    RegisterSettings();
    CPreferences::Instance()->LoadAll();

    // The drawing objects' context menus.
    RegisterContextIds();

    // The preview panes and hint boxes that dialog templates place by class
    // name.
    RegisterBitmapPaneClass();
    RegisterHintPaneClass();

    // The web sites of the Help menu.
    ReadWebSites();

    // Fonts.
    QCPanoseMapper::Instance().Open();

    // The document template.
    m_pDocTemplate = new CVNTemplate(IDR_VECTRINETYPE, RUNTIME_CLASS(CVectrineDoc), RUNTIME_CLASS(CChildFrame),
                                     RUNTIME_CLASS(CVectrineView));
    m_pDocTemplate->SetServerInfo(IDR_SRVR_EMBEDDED);
    AddDocTemplate(m_pDocTemplate);
    CLSID clsid {};
    ::CLSIDFromString(kServerClassId, &clsid);
    // FALSE means that one running instance serves several objects, instead of a new one being
    // started for each.
    m_server.ConnectTemplate(clsid, m_pDocTemplate, FALSE);
    // Drawings embedded in drawings run in this process: containers here
    // reach the template's documents through the class object.
    m_server.Register();

    // The main frame.
    auto* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete pMainFrame;
        return FALSE;
    }
    // Set only after the frame was loaded, since other code takes a non-null m_pMainWnd to mean
    // that there is a main window.
    m_pMainWnd = pMainFrame;

    // The document types, for this user.
    if (!serving)
        RegisterUserFileTypes(*m_pDocTemplate);

    // A file to open by its long name.
    if (cmdInfo->m_nShellCommand == CCommandLineInfo::FileOpen) {
        wchar_t longName[520];
        const DWORD length = ::GetLongPathNameW(cmdInfo->m_strFileName, longName, 520);
        // GetLongPathNameW gives 0 on failure and the size it would need when the buffer is too
        // small. In both cases the name stays as it was given.
        if (length > 0 && length < 520)
            cmdInfo->m_strFileName = longName;
    }

    // A server start ends here: its documents come from the client.
    if (serving) {
        COleTemplateServer::RegisterAll();
        // The member takes over ownership from the local pointer, and the destructor deletes it.
        m_pCmdInfo = cmdInfo.release();
        m_bStarted = true;
        return TRUE;
    }

    // The server's entries, when the user's class key can be had.
    CString fileTypeId;
    if (m_pDocTemplate->GetDocString(fileTypeId, CDocTemplate::regFileTypeId) && !fileTypeId.IsEmpty()) {
        HKEY hKey = nullptr;
        // Serves as a test of whether the key can be written: it is opened, or made, with full
        // access and closed at once. UpdateRegistry is called only when that worked.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\" + fileTypeId, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &hKey, nullptr)
            == ERROR_SUCCESS) {
            ::RegCloseKey(hKey);
            m_server.UpdateRegistry(OAT_INPLACE_SERVER, nullptr, nullptr, TRUE);
        }
    }

    // Show the main window.
    QCFPExcept::SetFPExceptions(0, true);
    pMainFrame->DragAcceptFiles();
    pMainFrame->ShowWindow(pMainFrame->GetInitialShowCommand(m_nCmdShow));
    pMainFrame->UpdateWindow();
    ClearTabletState();
    if (OpenTablet())
        EnableTablet(true);

    // Work a crash left, else the documents a session's end closed, else
    // the shell command; hand-overs that came early follow.
    const BOOL started =
        CAutoSave::RecoverAtStartup() || RestoreFromRestartData() || ProcessShellCommand(*cmdInfo);
    // Handed over before the result is checked, so the destructor frees it after a failed start as
    // well.
    m_pCmdInfo = cmdInfo.release();
    if (!started)
        return FALSE;
    m_bStarted = true;
    {
        // Setting the window and looking at the queue happen under one lock. A hand-over that came
        // earlier is found here and gets its message; one that comes later sees the window and
        // posts its own. Done in two steps, one could slip in between and wait without a message.
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        m_hHandOverTarget = pMainFrame->m_hWnd;
        if (!m_handOvers.empty())
            ::PostMessageW(m_hHandOverTarget, WM_VN_HANDOVER, 0, 0);
    }
    return TRUE;
}

// Goes roughly against the order of the start. Hand-overs are cut off first, running work is
// stopped before the tables it may use are freed, and the registry keys go last because saving
// needs them.
int CVectrineApp::ExitInstance()
{
    // Both conditions are needed: a start that stopped at the guard has not loaded the
    // preferences, and saving them would replace the running program's settings with defaults.
    if (m_bStarted && CPreferences::Instance()->IsSaveOnExit())
        CPreferences::Instance()->SaveAll();
    {
        // Hand-overs that still arrive are queued but posted to no window, for the main window is
        // gone by now. After that the guard itself is closed.
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        m_hHandOverTarget = nullptr;
    }
    QCSingleInstance::Instance().Close();
    // A picture adjustment still running would outlive the threads and
    // objects it needs, which end with the program.
    AdjustImageThreadManager::Instance().StopAll();
    CSplashWnd::EnableSplash(false);
    DeleteWebSites();
    StdObj::FreeStandardObjects();
    ReleaseWizardFillTable();
    DestroyFillTables();
    DestroyTransTables();
    if (m_hTabletContext)
        m_hTabletContext = nullptr;
    QCPanoseMapper::Instance().Close();
    // Only the start that ran keeps its table: a later start that handed
    // over must not overwrite the running one's.
    if (m_bStarted)
        CAppLineStyleTable::Instance().Save();
    CTabPaletteManager::DestroyAll();
    // Updates are not fetched or run by the program: nothing downloaded is
    // ever started from here.
    const int result = CWinApp::ExitInstance();
    if (m_hResourceLibrary) {
        // The handle is reset before the library is freed, so no string or dialog is looked up in
        // a module that is no longer loaded. The framework's own exit runs earlier, while the
        // resources are still there.
        AfxSetResourceHandle(nullptr);
        ::FreeLibrary(m_hResourceLibrary);
        m_hResourceLibrary = nullptr;
    }
    DestroyFilterRegistry();
    FreeRegistryKeys();
    return result;
}

// Wraps the message loop so that an exception nobody caught is recorded before the program ends.
// The framework throws pointers, which a handler for std::exception does not catch, hence a
// handler for each kind. After an exception the result is 0.
int CVectrineApp::Run()
{
    const std::string keys = GetCrashRegistryKeys();
    QCInstallCrashRecorder(keys.c_str());
    try {
        return CWinApp::Run();
    } catch (const std::exception& e) {
        QCExceptionInfo info;
        info.what = e.what();
        QCRecordExceptionInfo(&info, keys.c_str());
    } catch (CException* e) {
        // Zero-filled and one character longer than the length passed on, so the text is
        // terminated even when the exception has no message.
        wchar_t message[512] = {};
        e->GetErrorMessage(message, 511);
        // info.what only points at this text, so the string has to live until the record is
        // written.
        std::string text;
        for (const wchar_t* p = message; *p; ++p)
            text += *p < 0x80 ? static_cast<char>(*p) : '?';
        // Framework exceptions are freed by their own Delete, which knows whether the object is on
        // the heap.
        e->Delete();
        QCExceptionInfo info;
        info.what = text.c_str();
        QCRecordExceptionInfo(&info, keys.c_str());
    } catch (...) {
        QCExceptionInfo info;
        info.what = "unknown exception";
        QCRecordExceptionInfo(&info, keys.c_str());
    }
    return 0;
}

// The first pass does the framework's updates of menus and bars and asks to be called again. Later
// passes do one thing at a time by rank: text work of a document, then the menus and the
// framework, then queued idle tasks. TRUE asks for another pass, and FALSE lets the program wait
// for the next message. A document with text work left thus holds back the idle tasks.
BOOL CVectrineApp::OnIdle(LONG lCount)
{
    if (lCount == 0) {
        CWinApp::OnIdle(lCount);
        return TRUE;
    }
    for (POSITION tpos = GetFirstDocTemplatePosition(); tpos;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(tpos);
        for (POSITION dpos = pTemplate->GetFirstDocPosition(); dpos;) {
            auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(dpos));
            if (pDoc && pDoc->OnIdleText())
                return TRUE;
        }
    }
    QUIMenuMgr::Instance().OnIdle(lCount);
    if (CWinApp::OnIdle(lCount))
        return TRUE;
    return RunIdleTasks(m_idleTasks) ? TRUE : FALSE;
}

void CVectrineApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

// Takes the place of the framework's version so that the recent file list is a CHistory, which
// OnOpenRecentFile counts on. With 0 no list is made and the pointer stays null, so users of the
// list have to test it. A list that already exists is kept.
void CVectrineApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU != 0 && !m_pRecentFileList) {
        m_pRecentFileList = new CHistory(0, L"Recent File List", L"File%d", static_cast<int>(nMaxMRU), 30);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileInt(L"Settings", L"PreviewPages", 0);
}

BOOL CVectrineApp::OnOpenRecentFile(UINT nID)
{
    auto* pHistory = dynamic_cast<CHistory*>(m_pRecentFileList);
    if (!pHistory)
        return CWinApp::OnOpenRecentFile(nID);
    if (const CHistoryItem* pItem = pHistory->GetMenuItem(static_cast<int>(nID - ID_FILE_MRU_FILE1))) {
        // Copied before the opening, because a document that opens moves to the front of the
        // recent files, and the item may then no longer be where the pointer shows.
        const CString path = pItem->GetPathName();
        // The menu shows a path once, so every item of a path that no
        // longer opens leaves the list.
        if (!OpenDocumentFile(path))
            pHistory->RemoveByName(path);
    }
    return TRUE;
}

// Reached through the listener list the constructor joined. Documents of other classes are passed
// over.
void CVectrineApp::ApplyPreferenceChange(const PreferenceChange& change)
{
    // The list is made first: applying a preference must not meet a list
    // that changes under it.
    std::vector<CDocument*> documents;
    for (POSITION tpos = GetFirstDocTemplatePosition(); tpos;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(tpos);
        for (POSITION dpos = pTemplate->GetFirstDocPosition(); dpos;)
            documents.push_back(pTemplate->GetNextDoc(dpos));
    }
    for (CDocument* pDocument : documents)
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument))
            pDoc->ApplyPreferences(change);
}

// Workers are appended, and OnIdle runs them once there is nothing more pressing. Those still
// waiting at the end are cleared by the destructor. Null is ignored.
void CVectrineApp::AddIdleTask(CIdleWorker* worker)
{
    if (worker)
        m_idleTasks.push_back(worker);
}

// The name of the value comes from the string resources, and SetSynchronizeDefaults has to use the
// same string to reach the same value. It counts as on until it has been set.
bool CVectrineApp::IsSynchronizeDefaultsOn()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetBool(
        kPreferences, LoadVersionString(IDS_SYNCHRONIZE_DEFAULTS), true);
}

void CVectrineApp::SetSynchronizeDefaults(bool on)
{
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetBool(kPreferences,
                                                                       LoadVersionString(IDS_SYNCHRONIZE_DEFAULTS), on);
}

void CVectrineApp::RegisterSettings()
{
    // The preferences outlive an application started again in one process.
    static const bool registered = [] {
        CPreferences* pPreferences = CPreferences::Instance();
        pPreferences->AddPrefConfig(GetTipMan(), CPreferences::CategoryPreferences);
        pPreferences->AddPrefConfig(&CSnapGrid::Default(), CPreferences::CategoryPreferences);
        return true;
    }();
    (void)registered;
}

// The user's section supplies only the names; the texts of each site come from the key of that
// name under the machine's branch. A name without such a key is skipped, while a missing text just
// leaves an empty field. The sites are made with new and freed by DeleteWebSites.
void CVectrineApp::ReadWebSites()
{
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CString section = LoadVersionString(IDS_WEBSITES_SECTION);
    std::vector<CString> names;
    if (section.IsEmpty() || !user.GetValueNameList(section, names))
        return;
    const CString hintName = LoadVersionString(IDS_WEBSITE_HINT).Left(4);
    const CString radioHintName = LoadVersionString(IDS_WEBSITE_RADIOHINT);
    const CString urlName = LoadVersionString(IDS_WEBSITE_URL);
    for (const CString& name : names) {
        if (name.IsEmpty())
            continue;
        CString keyName;
        keyName.Format(L"Software\\%s\\%s\\%s\\%s", m_strRegistryKey.GetString(), kVersion, section.GetString(),
                       name.GetString());
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            continue;
        const auto read = [hKey](const CString& value) {
            wchar_t buffer[2048] = {};
            // The size is in bytes and leaves room for one character. Registry strings need not be
            // terminated, and the zero that is never overwritten ends the text. A value that is
            // longer, or not a plain string, reads as empty.
            DWORD size = sizeof buffer - sizeof(wchar_t);
            DWORD type = 0;
            if (::RegQueryValueExW(hKey, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS
                || type != REG_SZ)
                return CString();
            return CString(buffer);
        };
        auto* site = new WebSite { name, read(hintName), read(radioHintName), read(urlName) };
        ::RegCloseKey(hKey);
        m_webSites.push_back(site);
    }
}

void CVectrineApp::DeleteWebSites()
{
    for (WebSite* site : m_webSites)
        delete site;
    // Emptied so that no freed pointers remain; a second call finds nothing to do.
    m_webSites.clear();
}

// The pen tablet. No tablet driver is loaded on this system: the Linux
// tablet events reach the views through the window layer, so the program's
// own tablet context never opens and the queries answer as without a tablet.
bool CVectrineApp::OpenTablet()
{
    // The drawing tools read the pen through the pen-tablet state, which
    // the desktop's tablet events feed.
    CPenTablet::Instance().ConnectDesktop();
    // The tablet queries below test this handle first. As it stays null they answer false, and the
    // false returned here keeps InitInstance from calling EnableTablet.
    m_hTabletContext = nullptr;
    return false;
}

void CVectrineApp::ClearTabletState()
{
    m_tabletPacket = TabletPacket {};
    m_nPressureMin = m_nPressureMax = 0;
    m_nTabletExtentX = m_nTabletExtentY = 0;
    m_bTabletPacketSeen = false;
    m_bTabletWide = false;
}

void CVectrineApp::EnableTablet(bool) {}

bool CVectrineApp::TakeTabletPacket() { return m_hTabletContext && m_bTabletPacketSeen; }

// Goes by the remainder of the cursor number: 0, 3 and 6 give false, 1, 2, 4 and 5 give true,
// provided there is a context and a packet was seen.
bool CVectrineApp::IsTabletEraser() const
{
    return m_hTabletContext && m_bTabletPacketSeen && m_tabletPacket.cursor % 3 != 0;
}

bool CVectrineApp::SetTabletButtons(int buttons)
{
    if (!m_hTabletContext || !m_bTabletPacketSeen)
        return false;
    m_tabletPacket.buttons = buttons;
    return true;
}

bool CVectrineApp::RemoveTabletPackets(int) { return false; }

// Hand-overs arrive on the guard's thread; the user-interface thread takes
// them through the main frame.
void CVectrineApp::QueueHandOver(const std::vector<CString>& arguments, const CString& folder)
{
    // The lock covers the queue and the window handle together. Without a handle the entry just
    // waits: InitInstance posts the message once the window is there.
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    m_handOvers.push_back({ arguments, folder });
    if (m_hHandOverTarget)
        ::PostMessageW(m_hHandOverTarget, WM_VN_HANDOVER, 0, 0);
}

// Swaps the whole queue out under the lock and works on it after letting go, because opening a
// document can take long or show a message, and the guard's thread must not wait for that. One
// call takes everything waiting, so a second message posted meanwhile may find the queue empty,
// which does no harm.
void CVectrineApp::ProcessHandOvers()
{
    std::vector<HandOver> waiting;
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        waiting.swap(m_handOvers);
    }
    for (const HandOver& handOver : waiting)
        ProcessCommandLine(handOver.arguments, handOver.folder);
}

// Parses a later start's arguments the way the framework parses the program's own. An option loses
// its leading character, and the final argument is marked as last because the parser completes its
// result there.
void CVectrineApp::ProcessCommandLine(const std::vector<CString>& arguments, const CString& folder)
{
    CVectrineCli cmdInfo;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const CString& argument = arguments[i];
        const bool flag = cmdInfo.IsSwitch(argument);
        cmdInfo.ParseParam(flag ? argument.Mid(1).GetString() : argument.GetString(), flag,
                           i + 1 == arguments.size());
    }
    // Another start cannot make this one a server, register it, or change
    // its mode; it only asks for a document.
    switch (cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // A name counts as absolute when it begins with a slash or backslash or has a colon as its
        // second character. Otherwise a.vnd started from C:\work becomes C:\work\a.vnd; this
        // program's own current folder would be the wrong one. The two print commands are handled
        // as an opening.
        CString path = cmdInfo.m_strFileName;
        // A relative name is the second start's, from its own folder.
        if (!path.IsEmpty() && path[0] != L'/' && path[0] != L'\\' && !(path.GetLength() > 1 && path[1] == L':')
            && !folder.IsEmpty())
            path = folder + L"\\" + path;
        if (!path.IsEmpty())
            OpenDocumentFile(path);
        break;
    }
    case CCommandLineInfo::FileNew:
        OnFileNew();
        break;
    default:
        break;
    }
}

// The framework's OnFileNew returns nothing, so the new document is found by comparison: with A
// and B before and A, B and C after, it is C. The result is null when none was made or when it is
// of another class. Afterwards the template takes the document strings named by the caller.
CVectrineDoc* CVectrineApp::NewDocument(UINT nIDStrings)
{
    std::vector<CDocument*> before;
    if (m_pDocTemplate)
        for (POSITION pos = m_pDocTemplate->GetFirstDocPosition(); pos;)
            before.push_back(m_pDocTemplate->GetNextDoc(pos));
    // The base class is named on purpose: this class's own OnFileNew may show the wizard, and
    // otherwise comes back here.
    CWinApp::OnFileNew();
    CVectrineDoc* pDoc = nullptr;
    if (m_pDocTemplate) {
        // The new one is the document the list did not hold before.
        for (POSITION pos = m_pDocTemplate->GetFirstDocPosition(); pos;) {
            CDocument* pDocument = m_pDocTemplate->GetNextDoc(pos);
            if (std::find(before.begin(), before.end(), pDocument) == before.end())
                pDoc = dynamic_cast<CVectrineDoc*>(pDocument);
        }
        m_pDocTemplate->LoadDocStrings(nIDStrings);
    }
    return pDoc;
}

namespace {

// The active view's tool stands aside while a new document is made, and
// takes over again afterwards.
class CToolPause
{
public:
    // Any step may find nothing: no frame, no active child, a view of another kind or no tool. The
    // pointers then stay null and the destructor does nothing.
    CToolPause()
    {
        auto* pFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
        CMDIChildWnd* pChild = pFrame ? pFrame->MDIGetActive() : nullptr;
        m_pView = pChild ? dynamic_cast<CVectrineView*>(pChild->GetActiveView()) : nullptr;
        m_pTool = m_pView ? m_pView->GetTool() : nullptr;
        if (m_pTool != nullptr)
            m_pTool->Deactivate(m_pView);
    }
    // The tool is activated again only if the view still has its window and still holds the same
    // tool. One chosen in the meantime is left alone.
    ~CToolPause()
    {
        if (m_pTool != nullptr && m_pView->GetSafeHwnd() != nullptr && m_pView->GetTool() == m_pTool)
            m_pTool->Activate(m_pView);
    }
    // Not copyable, since each copy would activate the tool once more.
    CToolPause(const CToolPause&) = delete;
    CToolPause& operator=(const CToolPause&) = delete;

private:
    CVectrineView* m_pView { nullptr };
    CBaseMt* m_pTool { nullptr };
};

} // namespace

void CVectrineApp::OnFileNewDrawing()
{
    CToolPause pause;
    NewDocument(IDR_VECTRINETYPE);
}

// Makes an ordinary drawing first and then turns it into an animation through a changed copy of
// its document model. The pause declared at the top ends after everything else, also on the early
// return.
void CVectrineApp::OnFileNewAnimation()
{
    CToolPause pause;
    CVectrineDoc* pDoc = NewDocument(IDR_VECTRINETYPE);
    if (pDoc == nullptr)
        return;
    CVnDocModel model(pDoc->GetDocModel());
    model.SetDocSheetSize(GetDefaultDocModel(false).GetDocSheetSize());
    model.SetType(QuarnUiGdi::DocModel::TypeAnimation);
    model.SetMargins(CRect(0, 0, 0, 0));
    const CString firstFrame = LoadVersionString(IDS_FIRST_FRAME);
    // The first layer of each spread becomes the first frame. Spreads without layers are passed
    // over.
    for (int i = 0; i < pDoc->GetSpreadCount(); ++i)
        if (CSpread* pSpread = pDoc->GetSpread(i); pSpread && pSpread->GetLayerCount() > 0)
            pSpread->GetLayer(0)->SetName(firstFrame);
    pDoc->SetDocModel(model);
    pDoc->SetTitle(LoadVersionString(IDS_ANIMATION_TITLE));
    pDoc->BroadcastHint(DocHint::RefreshAll);
    pDoc->BroadcastHint(DocHint::LayerNames);
    // Comes after the changes, so that undo cannot take the new animation apart into the drawing
    // it was made from.
    pDoc->ClearCmdStack();
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (CControlBar* pBar = pFrame->GetControlBar(IDW_ANIMATION_BAR))
            pFrame->ShowControlBar(pBar, TRUE, FALSE);
    // NewDocument left the drawing's strings in the template; this replaces them with the
    // animation's.
    if (m_pDocTemplate)
        m_pDocTemplate->LoadDocStrings(IDR_ANIMATIONTYPE);
}

void CVectrineApp::OnFileNew()
{
    // Ctrl+N: the start-up wizard when the user wants it, else a drawing.
    CToolPause pause;
    // Also reached at the start without a file, because the framework sends the same New command
    // then, and by a hand-over that names none.
    if (CPreferences::Wizards().IsStartupWizard())
        RunStartupWizard();
    else
        NewDocument(IDR_VECTRINETYPE);
}

void CVectrineApp::OnFileNewWizard()
{
    CToolPause pause;
    RunStartupWizard();
}

void CVectrineApp::OnUpdateFileNewWizard(CCmdUI* pCmdUI)
{
    // The counterpart of OnUpdateFileNewDrawing: whichever of the two items Ctrl+N stands for gets
    // the text with the key, and the other the text without it. Both must test the same
    // preference.
    pCmdUI->SetText(LoadVersionString(CPreferences::Wizards().IsStartupWizard() ? IDS_NEW_WIZARD_KEY
                                                                                 : IDS_NEW_WIZARD));
    pCmdUI->Enable(TRUE);
}

// Translates the framework's help commands for HTML Help. Command 1, a context number, becomes 15
// with that number in dwData; other commands, such as the 11 sent by the two help handlers below,
// open the file's start topic.
void CVectrineApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    constexpr UINT kMfcHelpContext = 0x0001, kHelpContext = 15, kHelpDisplayTopic = 0, kIdleKick = 0x036A;
    m_bHelpMode = FALSE;
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        m_pMainWnd->PostMessage(kIdleKick);
    const CString path = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetString(L"Directories", L"Help");
    // A failure gives the framework's message for help that cannot start.
    if (::HtmlHelpW(nullptr, path, nCmd == kMfcHelpContext ? kHelpContext : kHelpDisplayTopic, dwData) == nullptr)
        CWinApp::WinHelp(dwData, nCmd);
}

// Only help on a CD drive is checked; for other paths the answer is true without looking. The
// drive is taken from the first three characters, so D:\help\x.chm asks about D:\. The loop goes
// on until the file is found or the user cancels.
bool CVectrineApp::IsHelpReachable()
{
    const CString path = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetString(L"Directories", L"Help");
    if (path.GetLength() < 3 || ::GetDriveTypeW(path.Left(3)) != DRIVE_CDROM)
        return true;
    CString disc = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetString(
        SettingsNames::Application::kDirectories, SettingsNames::Application::kOnlineHelpDirTitle);
    if (disc.IsEmpty())
        disc = LoadVersionString(IDS_PROGRAM_CD);
    CString message;
    AfxFormatString1(message, IDS_INSERT_CD, disc);
    for (;;) {
        bool present = false;
        {
            // The inner block ends the wait cursor before the message box appears.
            CWaitCursor wait;
            present = ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
        }
        if (present)
            return true;
        if (AfxMessageBox(message, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return false;
    }
}

void CVectrineApp::OnHelpContents()
{
    constexpr UINT kHelpFinder = 11;
    WinHelp(0, kHelpFinder);
}

// Unlike OnHelpContents, asks for the disc first and does nothing when the user cancels.
void CVectrineApp::OnHelpFinder()
{
    if (IsHelpReachable())
        WinHelp(0, 11);
}

void CVectrineApp::OnTutorials()
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    CString folder = registry.GetString(L"DIRECTORIES", L"Tutorials");
    const CString resources = registry.GetString(L"DIRECTORIES", L"TutorialsRes");
    // The second folder, when there is one, takes precedence over the general one.
    if (!resources.IsEmpty())
        folder = resources;
    HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // An empty folder goes straight to the message, without a call to the system. ShellExecuteW
    // reports errors as values up to 32.
    if (folder.IsEmpty()
        || reinterpret_cast<uintptr_t>(::ShellExecuteW(owner, L"open", folder, nullptr, nullptr, SW_SHOWDEFAULT)) <= 32)
        AfxMessageBox(LoadVersionString(IDS_TUTORIALS_MISSING), MB_OK | MB_ICONEXCLAMATION);
}

void CVectrineApp::OnUpdateFileNewDrawing(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(LoadVersionString(CPreferences::Wizards().IsStartupWizard() ? IDS_NEW_DRAWING
                                                                                 : IDS_NEW_DRAWING_KEY));
}

void CVectrineApp::OnFileOpen()
{
    COpenDlg dlg(m_pMainWnd, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    // Set before the document is opened, so the view that comes with it already finds the setting.
    CPreferences::Layers().SetViewAllLayers(TRUE);
    CDocument* pDocument = OpenDocumentFile(dlg.GetPathName());
    // A failed opening gives null, and the cast keeps it null, so the copy step is skipped.
    if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument); pDoc && dlg.IsOpenAsCopy()) {
        // A copy: nothing binds it to the file, so saving asks for a name.
        pDoc->MakeUntitled();
        pDoc->CreateScratchStorage();
    }
    // Written at once instead of waiting for the exit. The list is null when the user has set the
    // number of recent files to 0.
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

BOOL CVectrineApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                    CDocTemplate* pTemplate)
{
    // A call for one particular template also gets the filter for template files; a call for all
    // of them does not.
    return PromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate, pTemplate != nullptr);
}

// Fills the dialog from the templates' strings and the name it is given. fileName is changed only
// after OK; on cancel the caller keeps what it passed in.
BOOL CVectrineApp::PromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate, BOOL templateFilter)
{
    CSaveDlg dlg(bOpenFileDialog);
    dlg.m_ofn.Flags |= lFlags;
    CString title;
    // The program's own string is tried first, then the framework's, as the title may come from
    // either.
    if (!title.LoadString(nIDSTitle))
        AfxLoadFrameworkString(nIDSTitle, title);
    dlg.SetTitle(title);

    // One template's filter with its extension as the default, or each
    // template's with the first one's.
    bool haveDefault = false;
    // A template without a filter name or extension is left out. The first one accepted becomes
    // the default: .vnd gives the filter *.vnd and the default extension vnd, for which the dot is
    // removed.
    const auto addTemplate = [&](CDocTemplate* pDocTemplate) {
        CString name, ext;
        if (!pDocTemplate->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty()
            || !pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty())
            return;
        dlg.AddFilter(name, L"*" + ext, !haveDefault);
        if (!haveDefault) {
            dlg.SetDefaultExtension(ext[0] == L'.' ? ext.Mid(1) : ext);
            haveDefault = true;
        }
    };
    if (pTemplate) {
        addTemplate(pTemplate);
    } else {
        for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
            addTemplate(GetNextDocTemplate(pos));
    }
    if (templateFilter)
        dlg.AddFilter(LoadVersionString(IDS_TEMPLATE_FILTER), L"*." + LoadVersionString(IDS_TEMPLATE_EXTENSION));
    CString all;
    if (!all.LoadString(AFX_IDS_ALLFILTER))
        AfxLoadFrameworkString(AFX_IDS_ALLFILTER, all);
    dlg.AddFilter(all, L"*.*");

    // The given name's folder and name.
    const int slash = std::max(fileName.ReverseFind(L'\\'), fileName.ReverseFind(L'/'));
    if (slash >= 0)
        dlg.SetInitialFolder(fileName.Left(slash == 2 && fileName[1] == L':' ? slash + 1 : slash));
    dlg.SetInitialName(fileName.Mid(slash + 1));

    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}
