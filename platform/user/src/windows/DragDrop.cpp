// Drag and drop over windows: WM_DROPFILES and its HDROP, and the drop
// targets' share of Qt's drag events.
#include <user/DragDrop.h>
#include <shellapi.h>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <set>

namespace vn::user {

namespace {

// Guards g_targets only; the handler below is atomic and needs no lock.
std::mutex g_targetMutex;
std::set<HWND> g_targets;
std::atomic<DropTargetHandler> g_handler { nullptr };

// URLs that are not local files are left out, so the result can be empty even when the data has
// URLs.
std::vector<std::wstring> LocalFiles(const QMimeData *data)
{
    std::vector<std::wstring> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdWString());
    return files;
}

bool AcceptsFiles(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

// Qt widgets belong to the GUI thread, so a call from another thread leaves the widget's setting
// as it was.
void SyncAcceptDrops(HWND hwnd)
{
    if (!OnGuiThread())
        return;
    if (QWidget *widget = WidgetOf(hwnd))
        widget->setAcceptDrops(WindowAcceptsDrops(hwnd));
}

// Returns true on every path, so the event counts as handled even when the files are refused. A
// refusal shows only in acceptProposedAction not being called.
bool FileDropEvent(HWND hwnd, QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    // A leave event is not a QDropEvent, so this test must come before any use of the cast
    // pointer.
    if (event->type() == QEvent::DragLeave)
        return true;
    if (!AcceptsFiles(hwnd) || drop->mimeData() == nullptr || !drop->mimeData()->hasUrls())
        return true;
    // The list itself is read only when dropped.
    if (event->type() != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    RECT insets {};
    {
        Guard guard(Lock());
        if (Window *window = FindLocked(hwnd))
            insets = window->ncInsets;
    }
    // The insets turn the widget's point into a client point: x = 30 with a left inset of 4
    // becomes 26.
    const QPoint local = drop->position().toPoint();
    const std::vector<std::wstring> files = LocalFiles(drop->mimeData());
    HGLOBAL hDrop = files.empty() ? nullptr : MakeDropFiles(files, POINT { local.x() - insets.left, local.y() - insets.top }, FALSE);
    if (hDrop == nullptr)
        return true;
    drop->acceptProposedAction();
    // Once posted, the block belongs to the receiver, which releases it with DragFinish. Only a
    // failed post leaves it to be freed here.
    if (!PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0))
        GlobalFree(hDrop);
    return true;
}

// The drop's record and names, or null for a handle that holds no drop.
const DROPFILES *LockDrop(HDROP hDrop, SIZE_T &size)
{
    // On success the block stays locked, and the caller must unlock it; on null there is nothing
    // to unlock.
    size = hDrop ? GlobalSize(hDrop) : 0;
    if (size < sizeof(DROPFILES))
        return nullptr;
    auto *drop = static_cast<const DROPFILES *>(GlobalLock(hDrop));
    // pFiles is the offset of the names from the start of the block. An offset equal to the size
    // passes and gives an empty list.
    if (drop && (drop->pFiles < sizeof(DROPFILES) || drop->pFiles > size)) {
        GlobalUnlock(hDrop);
        return nullptr;
    }
    return drop;
}

// The names of a drop, read within the block whatever it holds.
std::vector<std::wstring> DropNames(HDROP hDrop)
{
    std::vector<std::wstring> names;
    SIZE_T size = 0;
    const DROPFILES *drop = LockDrop(hDrop, size);
    if (drop == nullptr)
        return names;
    const BYTE *base = reinterpret_cast<const BYTE *>(drop);
    if (drop->fWide) {
        // Copied out: the names need not lie on a character boundary.
        std::wstring chars((size - drop->pFiles) / sizeof(wchar_t), L'\0');
        memcpy(chars.data(), base + drop->pFiles, chars.size() * sizeof(wchar_t));
        const wchar_t *p = chars.data();
        const wchar_t *end = p + chars.size();
        // Each name ends with a null, and an empty name ends the list. The comparison with end
        // stops the walk in a block that lacks those nulls.
        while (p < end && *p) {
            const wchar_t *start = p;
            while (p < end && *p)
                ++p;
            names.emplace_back(start, p);
            ++p;
        }
    } else {
        const char *p = reinterpret_cast<const char *>(base + drop->pFiles);
        const char *end = reinterpret_cast<const char *>(base + size);
        while (p < end && *p) {
            const char *start = p;
            while (p < end && *p)
                ++p;
            const int n = static_cast<int>(p - start);
            // A name of n bytes converts to at most n characters. The string is then cut to the
            // number really converted, or to nothing on failure.
            std::wstring wide(static_cast<size_t>(n), L'\0');
            const int got = MultiByteToWideChar(CP_ACP, 0, start, n, wide.data(), n);
            wide.resize(static_cast<size_t>(std::max(got, 0)));
            names.push_back(std::move(wide));
            ++p;
        }
    }
    GlobalUnlock(hDrop);
    return names;
}

} // namespace

HGLOBAL MakeDropFiles(const std::vector<std::wstring> &files, POINT pt, BOOL fNC)
{
    // Starts at 1 for the null that closes the list: "ab" and "c" need 1 + 3 + 2 = 6 characters.
    size_t chars = 1;
    for (const std::wstring &file : files)
        chars += file.size() + 1;
    // GMEM_ZEROINIT supplies the terminators, so the copy loop only has to step over them. The
    // caller owns the returned block.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto *drop = h ? static_cast<DROPFILES *>(GlobalLock(h)) : nullptr;
    if (drop == nullptr) {
        if (h)
            GlobalFree(h);
        return nullptr;
    }
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = pt;
    drop->fNC = fNC;
    drop->fWide = TRUE;
    auto *p = reinterpret_cast<wchar_t *>(drop + 1);
    for (const std::wstring &file : files) {
        wmemcpy(p, file.c_str(), file.size());
        p += file.size() + 1;
    }
    GlobalUnlock(h);
    return h;
}

void SetDropTargetHandler(DropTargetHandler handler) { g_handler.store(handler); }

void SetWindowDropTarget(HWND hwnd, bool bRegistered)
{
    {
        std::lock_guard lock(g_targetMutex);
        if (bRegistered)
            g_targets.insert(hwnd);
        else
            g_targets.erase(hwnd);
    }
    // The lock must be released by now: this call takes it again through HasDropTarget, and
    // std::mutex is not recursive.
    SyncAcceptDrops(hwnd);
}

bool HasDropTarget(HWND hwnd)
{
    std::lock_guard lock(g_targetMutex);
    return g_targets.count(hwnd) != 0;
}

bool WindowAcceptsDrops(HWND hwnd) { return AcceptsFiles(hwnd) || HasDropTarget(hwnd); }

bool DragEvent(HWND hwnd, QEvent *event)
{
    // A registered target takes the whole event through the handler. WM_DROPFILES comes into play
    // only without a target or a handler.
    if (HasDropTarget(hwnd))
        if (DropTargetHandler handler = g_handler.load())
            return handler(hwnd, event);
    return FileDropEvent(hwnd, event);
}

} // namespace vn::user

using namespace vn::user;

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    const std::vector<std::wstring> names = DropNames(hDrop);
    if (iFile == 0xFFFFFFFF)
        return static_cast<UINT>(names.size());
    if (iFile >= names.size())
        return 0;
    const std::wstring &name = names[iFile];
    // Without a buffer the result is the length without the terminator, so the caller must
    // allocate one character more.
    if (!lpszFile)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    // Room is kept for the null: with cch 4, "abcdef" is cut to "abc" and 3 is returned.
    const size_t n = std::min<size_t>(name.size(), cch - 1);
    wmemcpy(lpszFile, name.data(), n);
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    SIZE_T size = 0;
    const DROPFILES *drop = LockDrop(hDrop, size);
    // The block may have been locked even though lppt is null, so the lock still has to be
    // released here.
    if (drop == nullptr || lppt == nullptr) {
        if (drop)
            GlobalUnlock(hDrop);
        return FALSE;
    }
    *lppt = drop->pt;
    // Read before the unlock, after which drop must not be used. TRUE means that the point is in
    // client coordinates.
    const BOOL client = !drop->fNC;
    GlobalUnlock(hDrop);
    return client;
}

void DragFinish(HDROP hDrop)
{
    if (hDrop)
        GlobalFree(hDrop);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    const LONG ex = GetWindowLongW(hWnd, GWL_EXSTYLE);
    SetWindowLongW(hWnd, GWL_EXSTYLE, fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
    // Must follow the style change, which WindowAcceptsDrops reads. After clearing the style, the
    // widget still accepts drops if a drop target is registered.
    SyncAcceptDrops(hWnd);
}
