// A small MDI program over the framework: a drawing document with one
// template, views of it in child frames, a tool bar and a status bar. Each
// class notes what reached it, so tests can see the framework's routing.
#pragma once
#include <afxwin.h>
#include <afxext.h>
#include <afxpriv.h>
#include "resource.h"
#include <string>
#include <vector>

// What the program's classes saw, in order.
std::vector<std::wstring> &TestDrawLog();

class CDrawDoc : public CDocument {
    DECLARE_DYNCREATE(CDrawDoc)
public:
    CDrawDoc();
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL SaveModified() override;
    void Serialize(CArchive &ar) override;

    COLORREF m_fill { RGB(255, 255, 255) };
    BOOL m_bGrid { TRUE };
    CString m_strNote;

protected:
    afx_msg BOOL OnRoute(UINT nID);
    afx_msg void OnUpdateViewGrid(CCmdUI *pCmdUI);
    afx_msg void OnViewGrid();
    afx_msg void OnDrawFill();
    DECLARE_MESSAGE_MAP()
};

class CDrawView : public CView {
    DECLARE_DYNCREATE(CDrawView)
public:
    CDrawDoc *GetDocument() const { return static_cast<CDrawDoc *>(m_pDocument); }
    void OnDraw(CDC *pDC) override;
    int m_nPaints { 0 };
    int m_nTimerTicks { 0 };

protected:
    CDrawView();
    afx_msg BOOL OnRoute(UINT nID);
    afx_msg void OnUpdateEditCut(CCmdUI *pCmdUI);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();

protected:
    afx_msg BOOL OnRoute(UINT nID);
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    // While set, WM_CLOSE is counted and ends the message loop with 12
    // instead of closing the window.
    BOOL m_bHoldClose { FALSE };
    int m_nCloses { 0 };

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg BOOL OnRoute(UINT nID);
    afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Sent across threads to the main frame: answers wParam * 2 + 1 and notes
// the thread that answered.
#define WM_TESTDRAW_ASK (WM_APP + 1)
// A registered message the main frame answers with 99.
extern const UINT g_testDrawPing;

class CTestDrawApp : public CWinApp {
public:
    CTestDrawApp();
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;

    CMultiDocTemplate *m_pDrawTemplate { nullptr };
    // Idle counts seen while m_bRecordIdle, and the count at which OnIdle
    // says it is done.
    BOOL m_bRecordIdle { FALSE };
    LONG m_nIdleLimit { 3 };
    std::vector<LONG> m_idleCounts;

protected:
    afx_msg BOOL OnRoute(UINT nID);
    DECLARE_MESSAGE_MAP()
};

extern CTestDrawApp theApp;

