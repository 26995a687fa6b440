/*
 * Runs the shared part of a document browser dialog: an album window that a worker thread fills
 * through window messages, with layout, zoom and sort settings kept in the user's registry. A
 * derived class picks what to list and hands it to RunWorkItem. The thread's start message empties
 * the album, item and preview messages fill it, and the done message frees the thread and starts
 * the waiting work. Settings are read during window setup and written back in OnDestroy, while the
 * album still exists.
 */
#include "browser/BrowserBaseDlg.h"

#include "model/base/VersionString.h"
#include "model/document/VectrineDoc.h"

#include <Vectrine/BrowserRes.h>

#include <Common/AppRegistry.h>
#include <Common/Registry.h>

#include <algorithm>

namespace {

using QuarnUiGdi::Album::AlbumWnd;

const QCRegistry& BrowserPreferences() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
CString BrowserSection() { return BrowserPreferences().GetDefaultSection(); }
int ReadBrowserInt(LPCTSTR name, int fallback) { return BrowserPreferences().GetInt(BrowserSection(), name, fallback); }
// The registry is reached through a const reference, so the cast is what allows writing to it.
// Reads and writes use the same default section, so a value written here is found again by
// ReadBrowserInt.
void WriteBrowserInt(LPCTSTR name, int value) { const_cast<QCRegistry&>(BrowserPreferences()).SetInt(BrowserSection(), name, value); }

constexpr int kBrowserZoomStep = 10;

// Controls laid out again when the dialog changes size: those that keep
// their distance to the right or bottom edge, and those that stretch.
struct LayoutRule {
    // A control is looked up by this id both when its first place is recorded and on each resize,
    // so a window made at run time takes part when it is created with the listed id.
    UINT id;
    // Shifts the control by the whole change in width without resizing it; bottom does the same
    // for the height.
    bool right;
    bool bottom;
    // Adds the whole change in width to the right edge while the left edge stays; stretchY does
    // the same for the bottom edge.
    bool stretchX;
    bool stretchY;
};
constexpr LayoutRule kBrowserRules[] = {
    { IDC_BROWSER_ALBUM, false, false, true, true },
    { IDC_BROWSER_TREE_PLACE, false, false, false, true },
    { IDC_BROWSER_FOLDER_TREE, false, false, false, true },
    { IDC_BROWSER_HISTORY_TREE, false, false, false, true },
    { IDC_BROWSER_HINT, false, false, true, false },
    { IDC_BROWSER_OPEN, true, false, false, false },
    { IDC_BROWSER_PRINT, true, false, false, false },
    { IDC_BROWSER_PUBLISH, true, false, false, false },
    { IDC_BROWSER_SORT, true, false, false, false },
    { IDC_BROWSER_FILTER, true, false, false, false },
    { IDC_BROWSER_CLEAR_HISTORY, false, true, false, false },
    { IDC_BROWSER_ZOOM_OUT, false, true, false, false },
    { IDC_BROWSER_ZOOM, false, true, false, false },
    { IDC_BROWSER_ZOOM_IN, false, true, false, false },
    { IDOK, true, true, false, false },
    { IDCANCEL, true, true, false, false },
};

} // namespace

BEGIN_MESSAGE_MAP(CBrowserBaseDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_BN_CLICKED(IDC_BROWSER_THUMBNAILS, &CBrowserBaseDlg::OnThumbnails)
    ON_BN_CLICKED(IDC_BROWSER_DETAILS, &CBrowserBaseDlg::OnDetails)
    ON_BN_CLICKED(IDC_BROWSER_ZOOM_IN, &CBrowserBaseDlg::OnZoomIn)
    ON_BN_CLICKED(IDC_BROWSER_ZOOM_OUT, &CBrowserBaseDlg::OnZoomOut)
    ON_BN_CLICKED(IDC_BROWSER_OPEN, &CBrowserBaseDlg::OnOpenButton)
    ON_MESSAGE(WM_FILETHREAD_ITEM, &CBrowserBaseDlg::OnThreadItem)
    ON_MESSAGE(WM_FILETHREAD_PREVIEW, &CBrowserBaseDlg::OnThreadPreview)
    ON_MESSAGE(WM_FILETHREAD_START, &CBrowserBaseDlg::OnThreadStart)
    ON_MESSAGE(WM_FILETHREAD_DONE, &CBrowserBaseDlg::OnThreadDone)
    ON_MESSAGE(WM_FILETHREAD_PASS, &CBrowserBaseDlg::OnThreadPass)
END_MESSAGE_MAP()

CBrowserBaseDlg::CBrowserBaseDlg(UINT nIDTemplate, bool twoPanes, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_twoPanes(twoPanes)
{
    // The type is stored plus one, so a missing value reads as 0 and means all types: 0 - 1 = -1
    // is clamped to 0. A stored 5 gives type 4, and a stored 9 is clamped to 4 as well.
    m_documentType = std::clamp(ReadBrowserInt(L"FileOpenFilter", 0) - 1, 0, 4);
    m_extensions = GetBrowserExtensions(m_documentType);
    // Both events are manual-reset and start unsignalled: once set they stay set until StartThread
    // resets them for the next run.
    m_hCancel = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hContinue = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hItemLock = ::CreateMutexW(nullptr, FALSE, nullptr);
}

CBrowserBaseDlg::~CBrowserBaseDlg()
{
    // A dialog never shown, or one whose window went without WM_DESTROY.
    CFileThread::Stop(m_pThread, m_hCancel, CFileThread::kStopTimeout);
    delete std::exchange(m_pWaiting, nullptr);
    // Written here and not in OnDestroy, so the type is kept even for a dialog that never had a
    // window. The plus one matches the minus one in the constructor.
    WriteBrowserInt(L"FileOpenFilter", m_documentType + 1);
    for (HANDLE handle : { m_hCancel, m_hContinue, m_hItemLock })
        if (handle != nullptr)
            ::CloseHandle(handle);
}

CString CBrowserBaseDlg::GetBrowserExtensions(int documentType)
{
    switch (documentType) {
    case 1: return L"vnd";
    case 2: return L"vna";
    case 3: return L"thm";
    case 4: return L"pdf";
    default: return LoadVersionString(IDS_BROWSER_ALL_EXTENSIONS);
    }
}

// Items that are not CVectrineAlbumItem objects are skipped, so the result can be shorter than the
// list the album returns.
std::vector<Kernel::CPtr<CVectrineAlbumItem>> CBrowserBaseDlg::GetAlbumItems() const
{
    std::vector<Kernel::CPtr<CVectrineAlbumItem>> items;
    for (const Kernel::CPtr<QuarnUiGdi::Album::PhotowellItem>& item : m_album.SelectAll())
        if (auto* pItem = dynamic_cast<CVectrineAlbumItem*>(item.Get()))
            items.emplace_back(pItem);
    return items;
}

void CBrowserBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The slider is attached when CDialog::OnInitDialog runs the first data exchange. Until then
    // m_zoom has no window, which is why the handlers test its handle before using it.
    DDX_Control(pDX, IDC_BROWSER_ZOOM, m_zoom);
}

// The order matters: the navigation and the album must exist before SetUpLayout records their
// places, and Refresh needs both to list anything. The stored window place is applied after
// SetUpLayout, so the recorded places belong to the template's size and the resize that follows
// goes through Layout.
BOOL CBrowserBaseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitCaption();
    if (m_twoPanes)
        CreateNavigation();
    CreateAlbum();
    SetUpLayout();
    if (CWnd* pClear = GetDlgItem(IDC_BROWSER_CLEAR_HISTORY))
        pClear->EnableWindow(FALSE);
    Refresh(true);
    UpdateButtons();
    m_album.SetFocus();
    // The stored place, when there is one and it lies on the screen.
    const CRect stored(ReadBrowserInt(L"BrowserDimLeft", 0), ReadBrowserInt(L"BrowserDimTop", 0), ReadBrowserInt(L"BrowserDimRight", 0),
                       ReadBrowserInt(L"BrowserDimBottom", 0));
    if (!stored.IsRectEmpty()) {
        const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        CRect place = stored;
        // Only a place that misses the primary screen altogether is moved, whole and with its size
        // kept, to the top left corner. On a 1920 by 1080 screen, a stored (2000, 100, 2800, 700)
        // becomes (0, 0, 800, 600), while a place that overlaps the screen by a strip stays as it
        // is.
        if (!CRect().IntersectRect(place, screen))
            place.OffsetRect(screen.left - place.left, screen.top - place.top);
        SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_zoom.SetRange(0, 100, TRUE);
    m_zoom.SetPos(m_album.GetZoom());
    // FALSE tells the dialog manager that the focus was already set, here to the album; TRUE would
    // move it to the first control.
    return FALSE;
}

void CBrowserBaseDlg::SetIcons()
{
    HICON icon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(128) : nullptr;
    SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(icon));
}

// The template's placeholder gives its rectangle and id to the real album window and is destroyed
// first, so that GetDlgItem and the layout table find the album under that id.
void CBrowserBaseDlg::CreateAlbum()
{
    CWnd* pPlace = GetDlgItem(IDC_BROWSER_ALBUM);
    CRect rect;
    pPlace->GetWindowRect(&rect);
    ScreenToClient(&rect);
    pPlace->DestroyWindow();
    const int dimX = ReadBrowserInt(L"BrowserItemDimCx", 0), dimY = ReadBrowserInt(L"BrowserItemDimCy", 0);
    // Zero means that no size was stored; the album then keeps its own item size.
    if (dimX > 0 && dimY > 0)
        m_album.SetItemDim(CSize(dimX, dimY));
    // These go in before Create so that the window starts out with the stored view. ShowViewLinks
    // then brings the two view buttons in line with the level of detail.
    m_album.SetLoD(ReadBrowserInt(L"BrowserSortLoD", 0));
    m_album.SetSortAscending(ReadBrowserInt(L"BrowserSortAsc", 1) != 0);
    m_album.SetSortKey(ReadBrowserInt(L"BrowserSort", 1));
    m_album.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_TABSTOP, rect, this,
                   IDC_BROWSER_ALBUM);
    // Without SWP_NOZORDER, the null window argument means the top of the Z order, so this call
    // raises the album above its siblings and does nothing else.
    m_album.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowViewLinks();
}

// Must run while the client area still has the size that the recorded rectangles belong to, since
// Layout works out each later place from this pair. Ids with no window in this dialog are left
// out.
void CBrowserBaseDlg::SetUpLayout()
{
    CRect client;
    GetClientRect(&client);
    m_initialClient = client.Size();
    m_initialRects.clear();
    for (const LayoutRule& rule : kBrowserRules)
        if (CWnd* pWnd = GetDlgItem(rule.id)) {
            CRect rect;
            pWnd->GetWindowRect(&rect);
            ScreenToClient(&rect);
            m_initialRects.emplace_back(rule.id, rect);
        }
}

void CBrowserBaseDlg::Layout(int cx, int cy)
{
    // WM_SIZE can arrive while the dialog is still being created, before SetUpLayout has recorded
    // anything.
    if (m_initialRects.empty())
        return;
    // The change is measured from the recorded size and not from the previous one, so repeated
    // resizing adds up no errors. If the client grows from 800 by 500 to 900 by 560, dx is 100 and
    // dy is 60: OK moves by both, the album grows by both, and the zoom slider only moves down 60.
    const int dx = cx - m_initialClient.cx, dy = cy - m_initialClient.cy;
    for (const auto& [id, initial] : m_initialRects) {
        CWnd* pWnd = GetDlgItem(id);
        const LayoutRule* pRule = std::find_if(std::begin(kBrowserRules), std::end(kBrowserRules), [id = id](const LayoutRule& r) { return r.id == id; });
        if (pWnd == nullptr || pRule == std::end(kBrowserRules))
            continue;
        CRect rect = initial;
        if (pRule->right)
            rect.OffsetRect(dx, 0);
        if (pRule->bottom)
            rect.OffsetRect(0, dy);
        if (pRule->stretchX)
            rect.right += dx;
        if (pRule->stretchY)
            rect.bottom += dy;
        pWnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CBrowserBaseDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout(cx, cy);
    if (m_album.GetSafeHwnd() != nullptr)
        m_album.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBrowserBaseDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    // The limit counts the whole window, frame and caption included, not just the client area.
    pInfo->ptMinTrackSize = CPoint(600, 392);
}

void CBrowserBaseDlg::OnDestroy()
{
    // The children going with the dialog may still notify it (a tree's
    // selection moves as its items go): nothing starts any more.
    m_closing = true;
    CRect place;
    GetWindowRect(&place);
    WriteBrowserInt(L"BrowserDimLeft", place.left);
    WriteBrowserInt(L"BrowserDimTop", place.top);
    WriteBrowserInt(L"BrowserDimRight", place.right);
    WriteBrowserInt(L"BrowserDimBottom", place.bottom);
    WriteBrowserInt(L"BrowserSortAsc", m_album.IsSortAscending() ? 1 : 0);
    WriteBrowserInt(L"BrowserSort", m_album.GetSortKey());
    WriteBrowserInt(L"BrowserSortLoD", m_album.GetLoD());
    WriteBrowserInt(L"BrowserItemDimCx", m_album.GetItemDim().cx);
    WriteBrowserInt(L"BrowserItemDimCy", m_album.GetItemDim().cy);
    // The thread is stopped while the album still exists, because its work can read album items
    // through GetAlbumItems.
    StopThread();
    if (m_album.GetSafeHwnd() != nullptr)
        m_album.DestroyWindow();
    CDialog::OnDestroy();
}

// Must be called only when no thread runs: resetting the cancel event earlier would take the
// signal back before the old thread has seen it.
void CBrowserBaseDlg::StartThread(CBaseThreadObject* pWork)
{
    ::ResetEvent(m_hCancel);
    ::ResetEvent(m_hContinue);
    m_pThread = new CFileThread(pWork);
    // If the thread can't be created, m_pThread goes back to null, so the next RunWorkItem starts
    // its work at once instead of waiting for a done message that would never come.
    if (!m_pThread->CreateThread()) {
        delete std::exchange(m_pThread, nullptr);
    }
}

// Takes ownership of pWork in every case. One item can wait at most, and the newest wins: with A
// running and B waiting, a new C cancels A again, deletes B and waits itself until OnThreadDone
// starts it.
void CBrowserBaseDlg::RunWorkItem(CBaseThreadObject* pWork)
{
    if (m_closing) {
        delete pWork;
        return;
    }
    if (m_pThread != nullptr) {
        ::SetEvent(m_hCancel);
        delete std::exchange(m_pWaiting, pWork);
        return;
    }
    StartThread(pWork);
}

void CBrowserBaseDlg::StopThread()
{
    // A thread stuck in a file it reads is let go after a while; it ends by
    // itself holding only its own references.
    CFileThread::Stop(m_pThread, m_hCancel, CFileThread::kStopTimeout);
    delete std::exchange(m_pWaiting, nullptr);
}

// The album is emptied when the new work begins and not when it is asked for, so the old listing
// stays visible until the cancelled thread has finished.
LRESULT CBrowserBaseDlg::OnThreadStart(WPARAM, LPARAM)
{
    m_album.DeleteAll();
    m_album.Invalidate();
    UpdateButtons();
    return 0;
}

LRESULT CBrowserBaseDlg::OnThreadItem(WPARAM wParam, LPARAM)
{
    auto* pPosted = reinterpret_cast<CVectrineAlbumItem*>(wParam);
    // A cancelled thread's items are never touched: the album may be gone.
    if (m_pThread == nullptr || !m_pThread->IsRunning() || pPosted == nullptr)
        return 0;
    // The album gets its own copy, and the posted object is not freed here.
    m_album.Add(new CVectrineAlbumItem(*pPosted));
    m_album.Invalidate();
    return 0;
}

LRESULT CBrowserBaseDlg::OnThreadPreview(WPARAM wParam, LPARAM lParam)
{
    auto* pLoaded = reinterpret_cast<CVectrineAlbumItem*>(wParam);
    auto* pAlbumItem = reinterpret_cast<CVectrineAlbumItem*>(lParam);
    if (m_pThread == nullptr || !m_pThread->IsRunning() || pLoaded == nullptr || pAlbumItem == nullptr
        || !pLoaded->HasPreview())
        return 0;
    // The item's fields are changed under its lock. If the lock isn't free within five seconds the
    // preview is dropped, so the dialog can't hang on it for longer.
    std::unique_lock<std::timed_mutex> hold(pAlbumItem->GetLock(), std::chrono::milliseconds(5000));
    if (!hold.owns_lock())
        return 0;
    // Picture, flag and page count change under one hold of the lock, so code that takes the same
    // lock never sees a flag without its picture.
    pAlbumItem->SetPreview(pLoaded->GetPreview().Get());
    pAlbumItem->SetHasPreview(true);
    pAlbumItem->GetSummary().pages = pLoaded->GetSummary().pages;
    hold.unlock();
    m_album.Invalidate();
    return 0;
}

// Runs on the dialog's thread, so the items whose messages were handled earlier are already in the
// album when the waiting thread is let go on.
LRESULT CBrowserBaseDlg::OnThreadPass(WPARAM, LPARAM)
{
    ::SetEvent(m_hContinue);
    return 0;
}

LRESULT CBrowserBaseDlg::OnThreadDone(WPARAM, LPARAM)
{
    if (m_pThread != nullptr) {
        // The message can be handled before the thread has quite ended, so its handle is awaited
        // before the object that holds it is deleted.
        if (m_pThread->m_hThread != nullptr)
            ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        delete std::exchange(m_pThread, nullptr);
    }
    // m_pWaiting is cleared as its work is handed over, so the same object can't be started or
    // deleted twice.
    if (m_pWaiting != nullptr)
        StartThread(std::exchange(m_pWaiting, nullptr));
    return 0;
}

BOOL CBrowserBaseDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->hwndFrom == m_album.GetSafeHwnd()) {
        switch (pHeader->code) {
        case QuarnUiGdi::Album::kAlbumSelectionChanged:
            UpdateButtons();
            return TRUE;
        case QuarnUiGdi::Album::kAlbumZoomChanged:
            // Setting the slider's position from code sends no WM_HSCROLL, so this doesn't come
            // back to the album through OnHScroll.
            if (m_zoom.GetSafeHwnd() != nullptr)
                m_zoom.SetPos(m_album.GetZoom());
            return TRUE;
        case QuarnUiGdi::Album::kAlbumOpenItem:
            // OnOK is virtual, so opening an item in the album takes the same way as the OK and
            // Open buttons, including a derived class's version.
            OnOK();
            return TRUE;
        case QuarnUiGdi::Album::kAlbumContextMenu:
            OnAlbumContextMenu();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CBrowserBaseDlg::OnHScroll(UINT code, UINT pos, CScrollBar* pBar)
{
    // The slider is recognised by window handle. Its position is read from the control because the
    // pos argument is only filled in for thumb movements.
    if (m_zoom.GetSafeHwnd() != nullptr && pBar != nullptr && pBar->GetSafeHwnd() == m_zoom.GetSafeHwnd())
        m_album.SetItemDimFromZoom(m_zoom.GetPos(), 0, 100);
    CDialog::OnHScroll(code, pos, pBar);
}

void CBrowserBaseDlg::OnZoomIn()
{
    // The step is cut off at the end of the range: from 95 the zoom goes to 100, not 105. The
    // slider is not touched here; it follows when the album reports a zoom change.
    if (m_album.GetZoom() < 100)
        m_album.SetItemDimFromZoom(std::min(100, m_album.GetZoom() + kBrowserZoomStep), 0, 100);
}

void CBrowserBaseDlg::OnZoomOut()
{
    if (m_album.GetZoom() > 0)
        m_album.SetItemDimFromZoom(std::max(0, m_album.GetZoom() - kBrowserZoomStep), 0, 100);
}

// Only the button that leads to the other view is enabled. Any level of detail other than the
// detailed one counts as thumbnails.
void CBrowserBaseDlg::ShowViewLinks()
{
    const bool detailed = m_album.GetLoD() == QuarnUiGdi::Album::AlbumLoDDetailed;
    if (CWnd* pThumbs = GetDlgItem(IDC_BROWSER_THUMBNAILS))
        pThumbs->EnableWindow(detailed);
    if (CWnd* pDetails = GetDlgItem(IDC_BROWSER_DETAILS))
        pDetails->EnableWindow(!detailed);
}

void CBrowserBaseDlg::OnThumbnails()
{
    m_album.SetLoD(QuarnUiGdi::Album::AlbumLoDMedium);
    ShowViewLinks();
}

void CBrowserBaseDlg::OnDetails()
{
    m_album.SetLoD(QuarnUiGdi::Album::AlbumLoDDetailed);
    ShowViewLinks();
}

void CBrowserBaseDlg::OnOpenButton() { OnOK(); }

CString CBrowserBaseDlg::GetSelectedPath() const
{
    const QuarnUiGdi::Album::PhotowellItem* pItem = m_album.GetItem(m_album.GetSelected());
    return pItem != nullptr ? pItem->GetPath() : CString();
}

void CBrowserBaseDlg::UpdateButtons()
{
    const CString path = GetSelectedPath();
    // The invalid value has every bit set, the directory bit included, so it is tested separately.
    // The disk is asked each time, so a file deleted since it was listed disables the buttons.
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    for (UINT id : { UINT(IDOK), UINT(IDC_BROWSER_OPEN), UINT(IDC_BROWSER_PUBLISH), UINT(IDC_BROWSER_PRINT) })
        if (CWnd* pWnd = GetDlgItem(id))
            pWnd->EnableWindow(exists);
}

// Returns null when there is no application object, when opening fails or when the result is a
// document of another class. The untitled steps run only on a document that did open, and the path
// leaves the history after that, since opening can itself put a path in the recent list.
CVectrineDoc* CBrowserBaseDlg::OpenDocument(const CString& path)
{
    CWinApp* pApp = AfxGetApp();
    auto* pDoc = pApp != nullptr ? dynamic_cast<CVectrineDoc*>(pApp->OpenDocumentFile(path)) : nullptr;
    if (pDoc != nullptr && m_openAsUntitled) {
        pDoc->MakeUntitled();
        pDoc->CreateScratchStorage();
        if (m_pHistory != nullptr)
            m_pHistory->Remove(path);
    }
    return pDoc;
}
