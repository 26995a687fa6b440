// Threads and the application: CWinThread, CWinApp, the command line and
// the recent-file list.
#pragma once
#include "afxwnd.h"

class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;

#ifndef CREATE_SUSPENDED
#define CREATE_SUSPENDED 0x00000004
#endif
#ifndef THREAD_PRIORITY_NORMAL
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
#endif
struct _SECURITY_ATTRIBUTES;

typedef UINT (AFX_CDECL *AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // Starts the thread (held until ResumeThread with CREATE_SUSPENDED).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, _SECURITY_ATTRIBUTES *lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    // Only a thread created suspended and not yet resumed can be held.
    DWORD SuspendThread();
    int GetThreadPriority();
    BOOL SetThreadPriority(int nPriority);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits (up to the time, ms) for the thread to end; false on time-out.
    // Not for an auto-deleting thread, whose object goes when it ends.
    BOOL WaitForExit(DWORD dwMilliseconds = 0xFFFFFFFF);

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    virtual BOOL PumpMessage();
    // Called with a rising count while the queue is empty; FALSE when there
    // is nothing more to do until a new message.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG *pMsg);
    virtual int ExitInstance();
    virtual void Delete();
    virtual CWnd *GetMainWnd();
    BOOL DispatchThreadMessageEx(MSG *pMsg);

    CWnd *m_pMainWnd { nullptr };
    CWnd *m_pActiveWnd { nullptr };
    BOOL m_bAutoDelete { TRUE };
    HANDLE m_hThread { nullptr };   // closed with the object
    DWORD m_nThreadID { 0 };
    MSG m_msgCur {};
    AFX_THREADPROC m_pfnThreadProc { nullptr };
    LPVOID m_pThreadParams { nullptr };

protected:
    POINT m_ptCursorLast {};
    UINT m_nMsgLast { 0 };
    friend struct ThreadStart;
};

CWinThread *AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  _SECURITY_ATTRIBUTES *lpSecurityAttrs = nullptr);
CWinThread *AFXAPI AfxBeginThread(CRuntimeClass *pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  _SECURITY_ATTRIBUTES *lpSecurityAttrs = nullptr);
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
CWinThread *AFXAPI AfxGetThread();
void AFXAPI AfxPostQuitMessage(int nExitCode);

// The command line: the standard switches and a file name.
class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);
    // Whether a whole argument is a switch. Paths here start with '/', so
    // "-name" always is one, "/name" only when the name is a switch this
    // command line knows and no file or folder of that path exists;
    // anything else is a file name.
    BOOL IsSwitch(LPCTSTR pszArg) const;

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 } m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    // The switch names (without their '-' or '/') this command line takes.
    virtual BOOL IsSwitchName(LPCTSTR pszName) const;
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
};

// The most recently used files, kept in the profile.
class CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    CString &operator[](int nIndex) { return m_arrNames[nIndex]; }
    virtual void Remove(int nIndex);
    virtual void Add(LPCTSTR lpszPathName);
    virtual BOOL GetDisplayName(CString &strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir, BOOL bAtLeastName = TRUE) const;
    virtual void UpdateMenu(CCmdUI *pCmdUI);
    virtual void ReadList();
    virtual void WriteList();

    CString *m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strOriginal;   // the menu text the list replaces

protected:
    int m_nSize;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    virtual BOOL InitApplication();
    virtual BOOL SaveAllModified();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    virtual CDocument *OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void DoWaitCursor(int nCode);
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual BOOL DoPromptFileName(CString &fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate *pTemplate);
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001);

    // Command line.
    void ParseCommandLine(CCommandLineInfo &rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo &rCmdInfo);

    // Documents.
    void AddDocTemplate(CDocTemplate *pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate *GetNextDocTemplate(POSITION &pos) const;
    int GetOpenDocumentCount();
    void CloseAllDocuments(BOOL bEndSession);
    void HideApplication();

    // Settings, in the registry under Software\<key>\<profile name>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A null entry removes the section; a null value removes the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // *ppData is allocated with new[]; the caller deletes it.
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE *ppData, UINT *pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();

    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const { return ::LoadCursorW(m_hInstance, lpszResourceName); }
    HCURSOR LoadCursor(UINT nIDResource) const { return ::LoadCursorW(m_hInstance, MAKEINTRESOURCEW(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }
    HICON LoadIcon(UINT nIDResource) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(nIDResource)); }
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconW(nullptr, lpszIconName); }

    // The standard commands.
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI *pCmdUI);
    afx_msg void OnAppExit();

    HINSTANCE m_hInstance { nullptr };
    LPTSTR m_lpCmdLine { nullptr };
    int m_nCmdShow { SW_SHOWNORMAL };
    LPCTSTR m_pszAppName { nullptr };
    LPCTSTR m_pszRegistryKey { nullptr };
    LPCTSTR m_pszProfileName { nullptr };
    LPCTSTR m_pszExeName { nullptr };
    LPCTSTR m_pszHelpFilePath { nullptr };
    CDocManager *m_pDocManager { nullptr };
    CRecentFileList *m_pRecentFileList { nullptr };
    int m_nWaitCursorCount { 0 };
    HCURSOR m_hcurWaitCursorRestore { nullptr };
    UINT m_nNumPreviewPages { 0 };
    BOOL m_bHelpMode { FALSE };

    // The texts the name pointers above point into.
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strProfileName;

protected:

    DECLARE_MESSAGE_MAP()
};

// The resource handle of the module state: the resource layer's when it is
// there, else kept here.
#if __has_include(<vnresmodule.h>)
#include <vnresmodule.h>
#else
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
HINSTANCE AFXAPI AfxGetInstanceHandle();
#endif

CWinApp *AFXAPI AfxGetApp();
CWnd *AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
// Starts the framework for a program: the command line, the instance.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The program's start: InitInstance, then Run, or ExitInstance at once when
// InitInstance fails.
int AFXAPI AfxWinMain(int argc, char **argv);
void AFXAPI AfxWinTerm();

// The arguments of the program, as the run time keeps them.
extern int __argc;
extern wchar_t **__wargv;
#define __targv __wargv

// Message boxes of the application (the prompt may be a string id).
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The framework's own strings (prompts and the like) in English, for ids
// the program's resources do not define.
BOOL AFXAPI AfxLoadFrameworkString(UINT nID, CString &rString);

// Hourglass while something long runs.
class CWaitCursor {
public:
    CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)0; }
    ~CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : (void)0; }
    void Restore() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : (void)0; }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};
