/*
 * Starts the program and runs the application object, which registers itself when constructed.
 * AfxWinMain converts the arguments, lets AfxWinInit fill in the object, then calls
 * InitApplication, InitInstance and Run, or ExitInstance when InitInstance declines. Document
 * commands are passed on to the document manager, which exists once a template has been added;
 * until then most of them do nothing or return a neutral result. Message boxes and the wait cursor
 * also go through the application object.
 */
#include "windows/WndState.h"
#include "afxpriv.h"
#include <win32/MessageQueue.h>
#include <commctrl.h>
#include <commdlg.h>
#include <vnsignals.h>

#include <atomic>
#include <cstdio>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

int __argc = 0;
wchar_t **__wargv = nullptr;

namespace {

CWinApp *g_pApp = nullptr;
#if !__has_include(<vnresmodule.h>)
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;
#endif

// The main window that a request from outside to end the program closes.
std::atomic<HWND> g_hEndRequestTarget { nullptr };

// Posting does not wait for the window, and the close is handled later by its own message loop. A
// null target, as after Run has ended, makes the request do nothing.
void CALLBACK CloseMainWindow(UINT, LPVOID)
{
    if (HWND hWnd = g_hEndRequestTarget.load())
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
}

// Exceptions tell the user through the application's message box.
int ReportThroughMessageBox(LPCTSTR lpszText, UINT nType) { return AfxMessageBox(lpszText, nType); }
// The initializer exists for its side effect: it installs the hook during static initialization,
// before main, and the comma expression supplies the 0.
[[maybe_unused]] const int g_reportHook = (AfxSetReportErrorHook(&ReportThroughMessageBox), 0);

} // namespace

// Without a name, m_pszAppName is left for AfxWinInit to fill in. It points into m_strAppName, so
// changing that string later means setting the pointer again.
CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    m_pDocManager = nullptr;
    // The one application object of the program.
    if (!g_pApp)
        g_pApp = this;
    m_nThreadID = 0;
}

CWinApp::~CWinApp()
{
    delete m_pDocManager;
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    // A second application object does not take over the registration, so destroying it must not
    // clear the first one's.
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp *AFXAPI AfxGetApp() { return g_pApp; }

CWnd *AFXAPI AfxGetMainWnd()
{
    CWinThread *pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

// Gives an empty string in place of null, so callers can use the result directly.
LPCTSTR AFXAPI AfxGetAppName() { return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : L""; }

// With the resource layer, the instance is the executable's own module, kept there.
#if !__has_include(<vnresmodule.h>)
HINSTANCE AFXAPI AfxGetInstanceHandle() { return g_hInstance; }
// Until a separate resource module is set, resources come from the instance itself.
HINSTANCE AFXAPI AfxGetResourceHandle() { return g_hResource ? g_hResource : g_hInstance; }
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR, LPCTSTR) { return AfxGetResourceHandle(); }
#endif

// Fills in the registered application object, if there is one. __argc and __wargv must be set
// beforehand, because the name may be taken from them.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
#if !__has_include(<vnresmodule.h>)
    g_hInstance = hInstance;
#endif
    InitCommonControls();
    if (CWinApp *pApp = AfxGetApp()) {
        pApp->m_hInstance = hInstance;
        pApp->m_lpCmdLine = lpCmdLine;
        pApp->m_nCmdShow = nCmdShow;
        pApp->m_nThreadID = vn::win32::CurrentThreadId();
        // A name given to the constructor is kept. Otherwise the title resource is used, and
        // failing that the program's file name: "/usr/bin/demo" gives "demo", and a name without a
        // slash is used whole.
        if (!pApp->m_pszAppName) {
            CString name;
            if (!name.LoadString(AFX_IDS_APP_TITLE) && __argc > 0 && __wargv) {
                name = __wargv[0];
                const int slash = name.ReverseFind(L'/');
                name = name.Mid(slash + 1);
            }
            pApp->m_strAppName = name;
            pApp->m_pszAppName = pApp->m_strAppName;
        }
        // Shares the pointer with m_pszAppName, so it too depends on m_strAppName staying
        // unchanged.
        if (!pApp->m_pszExeName)
            pApp->m_pszExeName = pApp->m_pszAppName;
    }
    return TRUE;
}

void AFXAPI AfxWinTerm() { AfxUnlockTempMaps(); }

int AFXAPI AfxWinMain(int argc, char **argv)
{
    // The arguments as the program's run time keeps them, in wide text.
    static std::vector<CString> args;
    // Static, because __wargv and the application's m_lpCmdLine go on pointing into these objects
    // after the setup.
    static std::vector<wchar_t *> pointers;
    static CString commandLine;
    args.clear();
    pointers.clear();
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The pointers are taken in a separate loop once all strings are in place, since a growing
    // vector may move its elements.
    for (CString &arg : args)
        pointers.push_back(arg.GetBuffer());
    // The closing null follows the argv convention and is not counted in __argc.
    pointers.push_back(nullptr);
    __argc = argc;
    __wargv = pointers.data();
    // Starts at 1 to leave out the program name. Arguments containing a space are quoted: demo, a
    // b and c give "a b" c.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L' ';
        const bool quote = args[static_cast<size_t>(i)].Find(L' ') >= 0;
        commandLine += quote ? L"\"" + args[static_cast<size_t>(i)] + L"\"" : args[static_cast<size_t>(i)];
    }
    CWinApp *pApp = AfxGetApp();
    if (!pApp) {
        fprintf(stderr, "No application object.\n");
        return -1;
    }
    AfxWinInit(nullptr, nullptr, commandLine.GetBuffer(), SW_SHOWNORMAL);
    // Stays -1 when InitApplication fails, in which case neither InitInstance nor ExitInstance
    // runs.
    int nReturnCode = -1;
    if (pApp->InitApplication()) {
        // FALSE means the message loop is not entered, yet ExitInstance still runs to save
        // settings and supply the exit code.
        if (!pApp->InitInstance()) {
            if (pApp->m_pMainWnd)
                pApp->m_pMainWnd->DestroyWindow();
            nReturnCode = pApp->ExitInstance();
        } else {
            nReturnCode = pApp->Run();
        }
    }
    AfxWinTerm();
    return nReturnCode;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    // After the loop has ended, the current message is WM_QUIT, whose wParam carries the code
    // given to PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    // A program whose start made no main window has nothing to run.
    if (!m_pMainWnd)
        AfxPostQuitMessage(0);
    // While the loop runs, the session ending or a kill closes the main window
    // as the user would, so that unsaved work is asked about; afterwards
    // they end the process again.
    struct EndRequests {
        explicit EndRequests(HWND hWnd)
        {
            // The target is stored before the handler is installed, so a request that arrives at
            // once already finds the window.
            g_hEndRequestTarget = hWnd;
            if (hWnd)
                VnSetEndRequestHandler(&CloseMainWindow, nullptr);
        }
        ~EndRequests()
        {
            // The exchange clears the target first and also tells whether a handler was installed;
            // a request arriving between the two steps finds null and does nothing.
            if (g_hEndRequestTarget.exchange(nullptr))
                VnSetEndRequestHandler(nullptr, nullptr);
        }
    } endRequests(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
    return CWinThread::Run();
}

// The base class gets the idle calls 0 and 1, and its result is ignored. TRUE for 0 asks for one
// more call; FALSE for 1 ends idling until new messages arrive.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
    } else if (lCount == 1) {
        CWinThread::OnIdle(lCount);
    }
    return lCount < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG *pMsg) { return CWinThread::PreTranslateMessage(pMsg); }

BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

CDocument *CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

// Counts nested requests: a positive code begins waiting, a negative one ends it, and 0 reapplies
// the cursor for the current count. The previous cursor is saved only when the count leaves zero,
// so for +1 +1 -1 -1 it is saved at the first step and restored at the last.
void CWinApp::DoWaitCursor(int nCode)
{
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        HCURSOR hcurPrev = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        if (nCode > 0 && m_nWaitCursorCount == nCode)
            m_hcurWaitCursorRestore = hcurPrev;
    } else {
        // Surplus end calls would drive the count below zero and make the next begin call
        // ineffective, so it is reset.
        m_nWaitCursorCount = 0;
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorW(nullptr, IDC_ARROW));
    }
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    CWnd *pMainWnd = AfxGetMainWnd();
    HWND hWndOwner = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    // An open dialog becomes the owner in place of the main window, so the box appears in front of
    // it.
    if (hWndOwner)
        hWndOwner = ::GetLastActivePopup(hWndOwner);
    // A caller that names no icon gets one by button type: an exclamation mark for OK boxes and a
    // question mark for yes and no.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    DoWaitCursor(0);
    return ::MessageBoxW(hWndOwner, lpszPrompt, m_pszAppName, nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp *pApp = AfxGetApp())
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBoxW(nullptr, lpszText, nullptr, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString string;
    // Tries the program's resources, then the framework's table, and finally shows the number, as
    // in "Message 123."
    if (!string.LoadString(nIDPrompt) && !AfxLoadFrameworkString(nIDPrompt, string))
        string.Format(L"Message %u.", nIDPrompt);
    // The value -1 means that no help id was given, so the prompt's id serves as one.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(string, nType, nIDHelp);
}

// Without a document manager the result is FALSE, which DoSave treats like a cancelled dialog.
BOOL CWinApp::DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate *pTemplate)
{
    return m_pDocManager && m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::WinHelp(DWORD_PTR, UINT nCmd)
{
    // No help viewer comes with this system, so asking for help answers as
    // when the program's help file is missing. Quitting help closes nothing.
    constexpr UINT kHelpQuit = 0x0002;
    if (nCmd == kHelpQuit)
        return;
    CString format, message;
    if (!format.LoadString(AFX_IDP_FAILED_TO_LAUNCH_HELP))
        AfxLoadFrameworkString(AFX_IDP_FAILED_TO_LAUNCH_HELP, format);
    LPCTSTR name = m_pszAppName ? m_pszAppName : L"";
    AfxFormatStrings(message, format, &name, 1);
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
}

// The manager is created with the first template, so a program without documents has none.
void CWinApp::AddDocTemplate(CDocTemplate *pTemplate)
{
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

// Uses the manager unchecked: call it only with a non-null position that came from
// GetFirstDocTemplatePosition.
CDocTemplate *CWinApp::GetNextDocTemplate(POSITION &pos) const { return m_pDocManager->GetNextDocTemplate(pos); }

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

void CWinApp::HideApplication()
{
    if (m_pMainWnd)
        m_pMainWnd->ShowWindow(SW_HIDE);
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

// Maps the command id back to a list index. FALSE means the command was not handled here; TRUE is
// returned even when the file fails to open, because the command was still dealt with.
BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
        return FALSE;
    // A copy is needed because opening a document can reorder the list through AddToRecentFileList
    // while the path is still in use.
    const CString path = (*m_pRecentFileList)[nIndex];
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(nIndex);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI *pCmdUI)
{
    if (!m_pRecentFileList) {
        pCmdUI->Enable(FALSE);
        return;
    }
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

// Exits by closing the main window, so its usual close handling decides whether the program really
// ends.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------------------
// The command line

void CWinApp::ParseCommandLine(CCommandLineInfo &rCmdInfo)
{
    for (int i = 1; i < __argc && __wargv; ++i) {
        LPCTSTR pszParam = __wargv[i];
        const BOOL bFlag = rCmdInfo.IsSwitch(pszParam);
        const BOOL bLast = (i == __argc - 1);
        // The leading switch character is removed, so "-p" arrives as "p" with bFlag set; bLast
        // lets the parser finish its work on the final argument.
        rCmdInfo.ParseParam(bFlag ? pszParam + 1 : pszParam, bFlag, bLast);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo &rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command goes through the message map first, so a program's own handler for New takes
        // precedence; OnFileNew runs when nobody handled it.
        if (!AfxGetApp()->OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        // Success is judged by whether a main window now exists, not by the handler's result.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing from the command line opens the file; printing itself
        // belongs to the printing layer.
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    // Registration is not carried out, and FALSE tells the caller not to go on starting up.
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}
