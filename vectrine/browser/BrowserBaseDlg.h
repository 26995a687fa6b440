// The base of the document browsers: a resizable dialog with an album of
// document thumbnails (or their details) beside a navigation pane, a zoom
// slider and tool buttons. The album is filled by a CFileThread; the dialog
// answers its messages, keeps at most one running thread and one waiting
// work item, and opens the document the user picks.
#pragma once

#include "browser/FileThread.h"

#include <QuarnUiGdi/AlbumWnd.h>

#include <afxcmn.h>
#include <afxwin.h>

class CVectrineDoc;

// The recent-file list as the browsers see it: its date groups, newest
// first, each with its paths.
class IBrowserHistory
{
public:
    struct Group {
        CString label;
        std::vector<CString> paths;
    };
    virtual std::vector<Group> GetGroups() const = 0;
    // Every item of the path leaves the list.
    virtual void Remove(const CString& path) = 0;
    virtual void Clear() = 0;

protected:
    ~IBrowserHistory() = default;
};

class CBrowserBaseDlg : public CDialog, public IFileThreadHost
{
public:
    CBrowserBaseDlg(UINT nIDTemplate, bool twoPanes, CWnd* pParent);
    ~CBrowserBaseDlg() override;

    // What the user opened, after the dialog ended.
    const CString& GetChosenPath() const { return m_chosenPath; }
    // The recent-file list, or none.
    void SetHistory(IBrowserHistory* pHistory) { m_pHistory = pHistory; }
    void SetOpenAsUntitled(bool untitled) { m_openAsUntitled = untitled; }
    bool IsOpenAsUntitled() const { return m_openAsUntitled; }

    QuarnUiGdi::Album::AlbumWnd& GetAlbum() { return m_album; }
    const CString& GetExtensions() const { return m_extensions; }
    int GetDocumentType() const { return m_documentType; }
    bool IsThreadRunning() const { return m_pThread != nullptr; }
    bool HasWaitingWork() const { return m_pWaiting != nullptr; }

    // IFileThreadHost.
    HWND GetThreadWindow() const override { return m_hWnd; }
    std::vector<Kernel::CPtr<CVectrineAlbumItem>> GetAlbumItems() const override;

    // The extensions the album lists for a document type (0 all, 1
    // drawings, 2 animations, 3 templates, 4 PDF).
    static CString GetBrowserExtensions(int documentType);

    // Runs the work now, or after the running thread when one runs.
    void RunWorkItem(CBaseThreadObject* pWork);
    // Cancels the running thread and waits a bounded time for it; drops a
    // waiting work item.
    virtual void StopThread();
    virtual void UpdateButtons();
    // The selected item's path when exactly one is selected.
    CString GetSelectedPath() const;
    // Opens the path through the application; an untitled copy when asked.
    CVectrineDoc* OpenDocument(const CString& path);
    bool OpenPath(const CString& path) { return OpenDocument(path) != nullptr; }

protected:
    virtual void InitCaption() = 0;
    virtual void CreateNavigation() {}
    virtual void CreateAlbum();
    virtual void SetUpLayout();
    virtual void Refresh(bool initial) = 0;
    virtual void OnAlbumContextMenu() {}
    void StartThread(CBaseThreadObject* pWork);
    void SetIcons();
    void ShowViewLinks();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg void OnDestroy();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg void OnThumbnails();
    afx_msg void OnDetails();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnOpenButton();
    afx_msg LRESULT OnThreadItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThreadPreview(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThreadStart(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThreadDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThreadPass(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    QuarnUiGdi::Album::AlbumWnd m_album;
    CSliderCtrl m_zoom;
    CString m_chosenPath;
    bool m_openAsUntitled { false };
    bool m_closing { false };
    IBrowserHistory* m_pHistory { nullptr };
    bool m_twoPanes;
    CString m_extensions;
    int m_documentType { 0 };
    CFileThread* m_pThread { nullptr };
    CBaseThreadObject* m_pWaiting { nullptr };
    HANDLE m_hCancel { nullptr };
    HANDLE m_hContinue { nullptr };
    HANDLE m_hItemLock { nullptr };

private:
    void Layout(int cx, int cy);
    CSize m_initialClient;
    std::vector<std::pair<UINT, CRect>> m_initialRects;
};
