/*
 * Lists picture files on a worker thread, then loads larger PDF previews, and reports to the
 * host's window by posted messages. CFileThread::Body drives the work object through two passes
 * and waits for the continue event after each. The cancel event is the shared stop signal, tested
 * through IsRunning between steps. The thread owns its work object, which holds references to the
 * items; the messages carry bare pointers, so the window must take what it needs before it signals
 * continue.
 */
#include "browser/FileThread.h"

#include <Common/FileName.h>

#include <utility>

// Compares whole entries without regard to case: for "jpg,png" and the extension "PNG", the first
// entry fails and the second matches. An empty entry ends the search, so "jpg,,png" never reaches
// "png" and an empty list matches nothing.
bool MatchesExtensionList(const CString& path, const CString& extensions)
{
    const CString extension = QCFileName::GetExt(path);
    int at = 0;
    while (at >= 0 && at <= extensions.GetLength()) {
        const int comma = extensions.Find(L',', at);
        const CString entry = comma < 0 ? extensions.Mid(at) : extensions.Mid(at, comma - at);
        if (entry.IsEmpty())
            return false;
        if (entry.CompareNoCase(extension) == 0)
            return true;
        at = comma < 0 ? -1 : comma + 1;
    }
    return false;
}

namespace {

// Gives the work object handles of its own, which stay valid after the caller closes the
// originals. Null comes back for a null handle or a failed duplication.
HANDLE Duplicate(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (handle == nullptr
        || !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------

CBaseThreadObject::CBaseThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                                     const CString& extensions)
    : m_hCancel(Duplicate(hCancel)), m_hContinue(Duplicate(hContinue)), m_hItemLock(hItemLock), m_pHost(pHost),
      m_hWnd(pHost != nullptr ? pHost->GetThreadWindow() : nullptr), m_extensions(extensions)
{
}

CBaseThreadObject::~CBaseThreadObject()
{
    ClearItems();
    // The two duplicated events are closed here. The item lock was stored as given, without a
    // duplicate, and is left alone.
    for (HANDLE handle : { m_hCancel, m_hContinue })
        if (handle != nullptr)
            ::CloseHandle(handle);
}

bool CBaseThreadObject::IsRunning() const { return m_pThread != nullptr && m_pThread->IsRunning(); }

void CBaseThreadObject::AddItem(const CString& path)
{
    // The callback captures this object, which must therefore outlive every call of it.
    Kernel::CPtr<CVectrineAlbumItem> item =
        new CVectrineAlbumItem(CString(), CString(), CString(), path, [this] { return !IsRunning(); });
    item->SetName(item->GetName());
    // The list takes its reference before the message goes out, so the bare pointer in it refers
    // to an item that is still held.
    m_items.push_back(item);
    if (m_pThread != nullptr)
        m_pThread->PostItemReady(item.Get());
}

void CBaseThreadObject::CompletePreviews()
{
    ClearItems();
    // The local copy holds a reference to each album item, so none disappears during the loop even
    // if the host drops it.
    const std::vector<Kernel::CPtr<CVectrineAlbumItem>> album =
        m_pHost != nullptr ? m_pHost->GetAlbumItems() : std::vector<Kernel::CPtr<CVectrineAlbumItem>>();
    for (const Kernel::CPtr<CVectrineAlbumItem>& albumItem : album) {
        if (!IsRunning())
            break;
        if (albumItem->HasPreview() || !albumItem->IsPdf())
            continue;
        Kernel::CPtr<CVectrineAlbumItem> loaded =
            new CVectrineAlbumItem(CString(), CString(), CString(), CString(), [] { return true; });
        // The preview is loaded into a separate item and the album's own is not altered on this
        // thread. The message pairs the two, and it is posted even when loading failed.
        loaded->SetHasPreview(loaded->LoadPdfPreview(albumItem->GetPath(), CVectrineAlbumItem::kCompletePdfSize));
        m_items.push_back(loaded);
        if (m_pThread != nullptr)
            m_pThread->PostPreviewReady(loaded.Get(), albumItem.Get());
    }
}

// ---------------------------------------------------------------------------

CPathThreadObject::CPathThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                                     const CString& extensions, const CString& folder)
    : CBaseThreadObject(pHost, hCancel, hContinue, hItemLock, extensions), m_folder(folder)
{
}

void CPathThreadObject::ListItems()
{
    CString pattern = m_folder;
    // "C:\Pics" and "C:\Pics\" both search "C:\Pics\*". An empty folder gets no separator, so the
    // pattern "*" lists the current directory.
    if (!pattern.IsEmpty() && pattern[pattern.GetLength() - 1] != L'\\' && pattern[pattern.GetLength() - 1] != L'/')
        pattern += L'\\';
    const CString folder = pattern;
    pattern += L'*';
    WIN32_FIND_DATAW found {};
    HANDLE find = ::FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // Subfolders are neither listed nor entered.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const CString path = folder + found.cFileName;
        // After a cancel the rest is passed over without reading anything.
        if (IsRunning() && MatchesExtensionList(path, m_extensions))
            AddItem(path);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

CHistoryThreadObject::CHistoryThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue,
                                           HANDLE hItemLock, const CString& extensions, std::vector<CString> paths)
    : CBaseThreadObject(pHost, hCancel, hContinue, hItemLock, extensions), m_paths(std::move(paths))
{
}

void CHistoryThreadObject::ListItems()
{
    ClearItems();
    for (const CString& path : m_paths) {
        if (!IsRunning())
            break;
        if (MatchesExtensionList(path, m_extensions))
            AddItem(path);
    }
}

// ---------------------------------------------------------------------------

CFileThread::CFileThread(CBaseThreadObject* pWork) : m_pWork(pWork)
{
    // MFC would otherwise delete the object when the thread ends, while Stop may still be using
    // it. Stop and ExitInstance settle the deletion through m_state instead.
    m_bAutoDelete = FALSE;
    if (m_pWork != nullptr)
        m_pWork->m_pThread = this;
}

CFileThread::~CFileThread() { delete m_pWork; }

bool CFileThread::IsRunning() const
{
    HANDLE cancel = m_pWork != nullptr ? m_pWork->GetCancelEvent() : nullptr;
    // A zero timeout merely tests the event, and a missing one counts as cancelled. The event has
    // to be manual-reset, since a successful wait would clear an auto-reset one and later tests
    // would miss the cancel.
    return cancel != nullptr && ::WaitForSingleObject(cancel, 0) == WAIT_TIMEOUT;
}

void CFileThread::PostItemReady(CVectrineAlbumItem* pItem)
{
    if (IsRunning())
        ::PostMessageW(m_pWork->GetWindow(), WM_FILETHREAD_ITEM, reinterpret_cast<WPARAM>(pItem), 0);
}

void CFileThread::PostPreviewReady(CVectrineAlbumItem* pLoaded, CVectrineAlbumItem* pAlbumItem)
{
    if (IsRunning())
        ::PostMessageW(m_pWork->GetWindow(), WM_FILETHREAD_PREVIEW, reinterpret_cast<WPARAM>(pLoaded),
                       reinterpret_cast<LPARAM>(pAlbumItem));
}

bool CFileThread::WaitForContinue(HANDLE hContinue) const
{
    // Cancel stands first because the lowest signalled index is reported: if both events are set,
    // cancel wins. A failed wait also gives false.
    const HANDLE events[] = { m_pWork->GetCancelEvent(), hContinue };
    return ::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

void CFileThread::Body()
{
    const HWND window = m_pWork->GetWindow();
    ::PostMessageW(window, WM_FILETHREAD_START, 0, 0);
    // No exception leaves this block, so the done message is posted after a cancel or a failure
    // too.
    try {
        m_pWork->ListItems();
        if (IsRunning()) {
            ::PostMessageW(window, WM_FILETHREAD_PASS, 0, 0);
            if (WaitForContinue(m_pWork->GetContinueEvent())) {
                m_pWork->CompletePreviews();
                if (IsRunning()) {
                    ::PostMessageW(window, WM_FILETHREAD_PASS, 0, 0);
                    // Holds back the done message until the host has dealt with the second pass or
                    // cancels; either way the thread then ends.
                    WaitForContinue(m_pWork->GetContinueEvent());
                }
            }
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    ::PostMessageW(window, WM_FILETHREAD_DONE, 0, 0);
}

BOOL CFileThread::InitInstance()
{
    if (m_pWork != nullptr)
        Body();
    // FALSE makes MFC skip the message loop and go straight to ExitInstance, as all the work is
    // done by now.
    return FALSE;
}

int CFileThread::ExitInstance()
{
    // Fetched before the possible deletion, after which no member may be touched.
    const int code = CWinThread::ExitInstance();
    // Let go by a browser that could not wait: nobody holds this object any
    // more, and nothing touches it after this.
    if (m_state.exchange(Finished) == LetGo)
        delete this;
    return code;
}

// Clears the caller's pointer, signals cancel and waits up to the timeout. If the thread is still
// busy, both sides exchange m_state and the later one deletes: a thread that finds LetGo deletes
// itself, while finding Finished here leaves it to this method. hCancel must be the event the work
// object duplicated, or the thread is not told to stop.
void CFileThread::Stop(CFileThread*& pThread, HANDLE hCancel, DWORD timeoutMs)
{
    CFileThread* pStopping = std::exchange(pThread, nullptr);
    if (pStopping == nullptr)
        return;
    if (hCancel != nullptr)
        ::SetEvent(hCancel);
    // Without a thread handle there is nothing to wait for, so the object is deleted at once.
    if (pStopping->m_hThread == nullptr || ::WaitForSingleObject(pStopping->m_hThread, timeoutMs) == WAIT_OBJECT_0) {
        delete pStopping;
        return;
    }
    // It ended just now: it will not delete itself, so it is waited for.
    if (pStopping->m_state.exchange(LetGo) == Finished) {
        ::WaitForSingleObject(pStopping->m_hThread, INFINITE);
        delete pStopping;
    }
}
