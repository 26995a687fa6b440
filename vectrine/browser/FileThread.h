// The thread that fills a design browser's album: one work item, run in two
// passes (listing the documents, then completing the PDF previews the first
// pass left missing), reported to the browser's window by posted messages.
// The browser answers a finished pass by setting the continue event and
// stops the work with the cancel event; both are its manual-reset events.
#pragma once

#include "browser/VectrineAlbumItem.h"

#include <afxwin.h>

#include <Kernel/Ptr.h>

#include <atomic>
#include <vector>

// The messages the thread posts to the browser.
#define WM_FILETHREAD_ITEM (WM_USER + 101)     // a listed item: the item, 0
#define WM_FILETHREAD_PREVIEW (WM_USER + 102)  // a preview made: the new item, the album item
#define WM_FILETHREAD_START (WM_USER + 103)    // the thread starts
#define WM_FILETHREAD_DONE (WM_USER + 104)     // the thread has finished
#define WM_FILETHREAD_PASS (WM_USER + 105)     // a pass is done; waiting for the continue event

class CFileThread;

// What the work needs of its browser.
class IFileThreadHost
{
public:
    // The window the messages go to (read once, when the work is made).
    virtual HWND GetThreadWindow() const = 0;
    // The album's items as they stand, for the second pass.
    virtual std::vector<Kernel::CPtr<CVectrineAlbumItem>> GetAlbumItems() const = 0;

protected:
    ~IFileThreadHost() = default;
};

class CBaseThreadObject
{
public:
    // extensions: comma-separated, without dots. The work keeps handles of
    // its own to the two events, so that it can outlive the browser.
    CBaseThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                      const CString& extensions);
    CBaseThreadObject(const CBaseThreadObject&) = delete;
    CBaseThreadObject& operator=(const CBaseThreadObject&) = delete;
    virtual ~CBaseThreadObject();

    // The listing pass.
    virtual void ListItems() = 0;
    // The second pass: a PDF item of the album without a preview gets one.
    virtual void CompletePreviews();
    void ClearItems() { m_items.clear(); }

    HANDLE GetCancelEvent() const { return m_hCancel; }
    HANDLE GetContinueEvent() const { return m_hContinue; }
    const CString& GetExtensions() const { return m_extensions; }
    HWND GetWindow() const { return m_hWnd; }

protected:
    // A new item for the path, read unless the work is cancelled, kept and
    // posted.
    void AddItem(const CString& path);
    bool IsRunning() const;

    std::vector<Kernel::CPtr<CVectrineAlbumItem>> m_items;
    CFileThread* m_pThread { nullptr };
    HANDLE m_hCancel { nullptr };
    HANDLE m_hContinue { nullptr };
    HANDLE m_hItemLock { nullptr };
    IFileThreadHost* m_pHost;
    HWND m_hWnd;
    CString m_extensions;

    friend class CFileThread;
};

// Every file of a folder whose extension is one of the list.
class CPathThreadObject : public CBaseThreadObject
{
public:
    CPathThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                      const CString& extensions, const CString& folder);
    void ListItems() override;
    const CString& GetFolder() const { return m_folder; }

private:
    CString m_folder;
};

// The paths of a group of the recent-file list, in its order.
class CHistoryThreadObject : public CBaseThreadObject
{
public:
    CHistoryThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                         const CString& extensions, std::vector<CString> paths);
    void ListItems() override;

private:
    std::vector<CString> m_paths;
};

class CFileThread : public CWinThread
{
public:
    // Takes the work.
    explicit CFileThread(CBaseThreadObject* pWork);
    ~CFileThread() override;

    virtual void PostItemReady(CVectrineAlbumItem* pItem);
    virtual void PostPreviewReady(CVectrineAlbumItem* pLoaded, CVectrineAlbumItem* pAlbumItem);
    // While the cancel event is not set.
    virtual bool IsRunning() const;
    // Waits for the cancel or the continue event; true for the continue.
    bool WaitForContinue(HANDLE hContinue) const;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Cancels the thread and waits up to the time for it to end, then
    // deletes it; a thread that does not end in time is let go and deletes
    // itself (and its work) when it ends, holding only what it owns. The
    // pointer is null afterwards.
    static void Stop(CFileThread*& pThread, HANDLE hCancel, DWORD timeoutMs);
    static constexpr DWORD kStopTimeout = 2000;

    CBaseThreadObject* GetWork() const { return m_pWork; }

private:
    enum State { Running, Finished, LetGo };
    void Body();

    CBaseThreadObject* m_pWork;
    std::atomic<int> m_state { Running };
};

// Whether the path's extension is one of the comma-separated list (without
// regard to case); an empty entry ends the list.
bool MatchesExtensionList(const CString& path, const CString& extensions);
