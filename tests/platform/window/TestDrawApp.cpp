/*
 * Defines the application object and the log shared by the program's classes. Start-up registers
 * the document template, loads the main frame, carries out the command line and shows the window
 * last. The routing command is logged and passed on.
 */
#include "TestDraw.h"

std::vector<std::wstring> &TestDrawLog()
{
    static std::vector<std::wstring> log;
    return log;
}

CTestDrawApp theApp;

BEGIN_MESSAGE_MAP(CTestDrawApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND_EX(ID_DRAW_ROUTE, &CTestDrawApp::OnRoute)
END_MESSAGE_MAP()

CTestDrawApp::CTestDrawApp() : CWinApp(L"TestDraw") {}

BOOL CTestDrawApp::InitInstance()
{
    SetRegistryKey(L"Quarn Tests");
    LoadStdProfileSettings(4);

    m_pDrawTemplate = new CMultiDocTemplate(IDR_DRAWTYPE, RUNTIME_CLASS(CDrawDoc), RUNTIME_CLASS(CChildFrame),
                                            RUNTIME_CLASS(CDrawView));
    AddDocTemplate(m_pDrawTemplate);

    auto *pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME))
        return FALSE;
    // Set before the shell command runs, because new child frames are created inside the main
    // window.
    m_pMainWnd = pMainFrame;

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    pMainFrame->ShowWindow(m_nCmdShow == -1 ? SW_SHOW : m_nCmdShow);
    pMainFrame->UpdateWindow();
    return TRUE;
}

int CTestDrawApp::ExitInstance() { return CWinApp::ExitInstance(); }

BOOL CTestDrawApp::OnIdle(LONG lCount)
{
    CWinApp::OnIdle(lCount);
    if (!m_bRecordIdle)
        return CWinApp::OnIdle(lCount);
    m_idleCounts.push_back(lCount);
    // TRUE asks for more idle time: with a limit of 2, counts 0 and 1 continue and 2 stops.
    return lCount < m_nIdleLimit;
}

BOOL CTestDrawApp::OnRoute(UINT)
{
    TestDrawLog().push_back(L"app");
    return FALSE;
}
