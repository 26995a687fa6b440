// SHBrowseForFolder over Qt's file dialog in folder mode. The dialog's window
// is ours (hidden when a test answers): the caller's callback hears
// BFFM_INITIALIZED and BFFM_SELCHANGED with it, and sends it
// BFFM_SETSELECTION, BFFM_ENABLEOK and BFFM_SETSTATUSTEXT.
#include "CommonDialogs.h"
#include <user/Modal.h>
#include <shlobj.h>
#include <vncommdlg.h>
#include <vnpath.h>
#include <QFileDialog>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace vn::user;

namespace {

// Lets a folder be chosen and returns it as an item list that holds the path as text.
// SHBrowseForFolderW keeps the state in a Browse on its stack and links it to a hidden-class
// window through GWLP_USERDATA, so messages the callback sends reach BrowseProc and change that
// same state. The choice comes from the installed answer function or from Show, and
// SelectionChanged reports new folders to the callback. The ILCreateFromPathW family builds,
// measures, checks and reads the lists.
std::atomic<VN_BROWSEFOLDER_ANSWER> g_folderAnswer { nullptr };
const wchar_t kBrowseClassName[] = L"VnBrowseForFolder";

// One call's state, alive only as long as SHBrowseForFolderW runs. The qt pointer is set only
// while Show has its dialog open; BrowseProc tests it, since the callback can send messages before
// that.
struct Browse {
    LPBROWSEINFOW bi { nullptr };
    HWND hwnd { nullptr };
    std::wstring selection;
    std::wstring okText;
    std::wstring status;
    bool okEnabled { true };
    QFileDialog *qt { nullptr };
};

void Callback(Browse &b, UINT message, LPARAM lParam)
{
    if (b.bi->lpfn)
        b.bi->lpfn(b.hwnd, message, lParam, b.bi->lParam);
}

void SelectionChanged(Browse &b, const std::wstring &folder)
{
    // Stops repeated reports and ends a recursion: a callback that answers BFFM_SELCHANGED by
    // selecting the same folder again gets no second message. This works because selection is
    // stored before the callback runs.
    if (folder == b.selection)
        return;
    b.selection = folder;
    PIDLIST_ABSOLUTE pidl = ILCreateFromPathW(folder.c_str());
    Callback(b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
    // The list belongs to this function, so the callback may use it only during the call and must
    // copy what it wants to keep.
    ILFree(pidl);
}

LRESULT CALLBACK BrowseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null while CreateWindowExW is still sending its messages and again just
    // before the window is destroyed; default handling covers both times.
    auto *b = reinterpret_cast<Browse *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!b)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case BFFM_SETSELECTIONW: {
        std::wstring folder;
        // A nonzero wParam says lParam is a string, zero says it is an item list.
        if (wParam && lParam)
            folder = reinterpret_cast<LPCWSTR>(lParam);
        else if (lParam) {
            WCHAR path[MAX_PATH];
            if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
                folder = path;
        }
        folder = CanonicalPath(folder);
        // A path that is not an existing folder is refused, and the current selection stays as it
        // was.
        if (folder.empty() || !IsFolderPath(folder))
            return FALSE;
        // Before the dialog exists only selection is stored, and Show opens the dialog there. That
        // is how a folder chosen during BFFM_INITIALIZED takes effect.
        if (b->qt)
            b->qt->setDirectory(QString::fromUtf8(VnToNativePath(folder)));
        SelectionChanged(*b, folder);
        return TRUE;
    }
    case BFFM_ENABLEOK: b->okEnabled = lParam != 0; return 0;
    case BFFM_SETOKTEXT:
        b->okText = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (b->qt)
            b->qt->setLabelText(QFileDialog::Accept, QString::fromStdWString(b->okText));
        return 0;
    case BFFM_SETSTATUSTEXTW: b->status = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""; return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool Show(Browse &b)
{
    QFileDialog dialog(b.bi->hwndOwner ? WidgetOf(GetAncestor(b.bi->hwndOwner, GA_ROOT)) : nullptr);
    // Publishes the stack dialog to BrowseProc; it is reset after the modal loop so that no later
    // message reaches a destroyed dialog.
    b.qt = &dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, !(b.bi->ulFlags & BIF_BROWSEINCLUDEFILES));
    dialog.setFileMode(QFileDialog::Directory);
    if (b.bi->lpszTitle)
        dialog.setWindowTitle(QString::fromWCharArray(b.bi->lpszTitle));
    if (!b.selection.empty())
        dialog.setDirectory(QString::fromUtf8(VnToNativePath(b.selection)));
    if (!b.okText.empty())
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdWString(b.okText));
    // Highlighting an entry already counts as a selection change, so the callback hears it before
    // the dialog is accepted.
    QObject::connect(&dialog, &QFileDialog::currentChanged, [&b](const QString &path) {
        if (!path.isEmpty())
            SelectionChanged(b, VnFromNativePath(path.toUtf8().toStdString()));
    });
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    dialog.setModal(true);
    dialog.show();
    RunModalLoopUntil(b.bi->hwndOwner, MSGF_DIALOGBOX, [&] { return done || !dialog.isVisible(); });
    b.qt = nullptr;
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The accepted path is stored directly, without another BFFM_SELCHANGED.
    b.selection = VnFromNativePath(dialog.selectedFiles().front().toUtf8().toStdString());
    return true;
}

} // namespace

// Builds a list of one item: a 16-bit size that counts itself, the path with its terminator, then
// a zero size that ends the list. With a 2-byte WCHAR, "C:\A" gives 5 characters, an item of 2 +
// 10 = 12 bytes and a block of 14. The caller frees it with ILFree.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath)
{
    if (!pszPath)
        return nullptr;
    const size_t chars = wcslen(pszPath) + 1;
    const size_t itemSize = sizeof(USHORT) + chars * sizeof(WCHAR);
    // The item's size has to fit its 16-bit field, so a longer path gives null.
    if (itemSize > 0xFFFF)
        return nullptr;
    // Task memory is the C heap's (CoTaskMemFree is free).
    auto *bytes = static_cast<BYTE *>(std::malloc(itemSize + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    const USHORT cb = static_cast<USHORT>(itemSize);
    const USHORT end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof(USHORT), pszPath, chars * sizeof(WCHAR));
    std::memcpy(bytes + itemSize, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

void ILFree(PIDLIST_ABSOLUTE pidl) { std::free(pidl); }

// Adds up item sizes including the final zero: a 12-byte item and the 2-byte end give 14. It has
// no length to stop at, so the list must be well formed; VnCheckIDList is the variant for bytes of
// known length.
UINT ILGetSize(PCIDLIST_ABSOLUTE pidl)
{
    if (!pidl)
        return 0;
    const auto *bytes = reinterpret_cast<const BYTE *>(pidl);
    UINT size = 0;
    for (;;) {
        USHORT cb;
        std::memcpy(&cb, bytes + size, sizeof cb);
        size += sizeof(USHORT);
        if (cb == 0)
            return size;
        size += cb - sizeof(USHORT);
    }
}

UINT VnCheckIDList(const void *bytes, size_t size)
{
    if (!bytes)
        return 0;
    const auto *at = static_cast<const BYTE *>(bytes);
    size_t used = 0;
    // The subtraction cannot wrap, because an item is only added to used after it was found to fit
    // in the rest.
    while (size - used >= sizeof(USHORT)) {
        USHORT cb;
        std::memcpy(&cb, at + used, sizeof cb);
        if (cb == 0) {
            used += sizeof(USHORT);
            return used <= 0xFFFFFFFFu ? static_cast<UINT>(used) : 0;
        }
        // An item size includes its own 2 bytes, so 1 is invalid, and an item may not run past the
        // buffer. Running out of bytes before a zero size also gives 0.
        if (cb < sizeof(USHORT) || cb > size - used)
            return 0;
        used += cb;
    }
    return 0;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pidl || !pszPath)
        return FALSE;
    // Cleared first, so that later failures leave an empty string. The buffer must have room for
    // MAX_PATH characters.
    pszPath[0] = 0;
    const auto *bytes = reinterpret_cast<const BYTE *>(pidl);
    USHORT cb;
    std::memcpy(&cb, bytes, sizeof cb);
    // Rejects the empty list, whose size is 0, and an item with no room for even one character.
    // Only the first item is read.
    if (cb < sizeof(USHORT) + sizeof(WCHAR))
        return FALSE;
    const size_t chars = (cb - sizeof(USHORT)) / sizeof(WCHAR);
    std::wstring path(chars, L'\0');
    std::memcpy(path.data(), bytes + sizeof(USHORT), chars * sizeof(WCHAR));
    // Cuts at the first terminator, and the bound keeps the search inside the item when it has
    // none.
    path.resize(wcsnlen(path.c_str(), chars));
    if (path.empty() || path.size() >= MAX_PATH)
        return FALSE;
    wmemcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    // Loaded once, so the display check and the later choice of path agree even if the function is
    // swapped meanwhile.
    const VN_BROWSEFOLDER_ANSWER answer = g_folderAnswer.load();
    if (!answer && !(EnsureGuiApplication() && VnHasDisplay()))
        return nullptr;
    EnsureInitialized();
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSystemClass(kBrowseClassName, &BrowseProc, 0, 0, nullptr, nullptr, nullptr);
    });
    Browse b;
    b.bi = lpbi;
    b.selection = CanonicalPath(L".");
    b.hwnd = CreateWindowExW(0, kBrowseClassName, lpbi->lpszTitle ? lpbi->lpszTitle : L"", WS_POPUP, 0, 0, 0, 0,
                             lpbi->hwndOwner, nullptr, nullptr, nullptr);
    if (!b.hwnd)
        return nullptr;
    // The link must exist before BFFM_INITIALIZED, because the callback may send messages to the
    // window at once.
    SetWindowLongPtrW(b.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    Callback(b, BFFM_INITIALIZED, 0);
    bool ok;
    if (answer) {
        WCHAR folder[MAX_PATH] {};
        wcsncpy(folder, b.selection.c_str(), MAX_PATH - 1);
        ok = answer(lpbi->lpszTitle, folder) != FALSE;
        // An answer function may fill the whole buffer, so the end is forced before the text is
        // read as a string.
        folder[MAX_PATH - 1] = 0;
        if (ok)
            SelectionChanged(b, CanonicalPath(folder));
    } else {
        ok = Show(b);
    }
    // Cut before DestroyWindow, so that the closing messages get default handling.
    SetWindowLongPtrW(b.hwnd, GWLP_USERDATA, 0);
    DestroyWindow(b.hwnd);
    // Only a folder that exists is an answer.
    if (!ok || b.selection.empty() || b.selection.size() >= MAX_PATH
        || (!(lpbi->ulFlags & BIF_BROWSEINCLUDEFILES) && !IsFolderPath(b.selection)))
        return nullptr;
    if (lpbi->pszDisplayName) {
        const size_t slash = b.selection.find_last_of(L'\\');
        // The display name is the last part of the path: "C:\Work\Art" gives "Art", while "C:\"
        // ends in its backslash and is kept whole.
        std::wstring name = slash == std::wstring::npos || slash + 1 == b.selection.size() ? b.selection
                                                                                             : b.selection.substr(slash + 1);
        name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
        wcscpy(lpbi->pszDisplayName, name.c_str());
    }
    return ILCreateFromPathW(b.selection.c_str());
}

VN_BROWSEFOLDER_ANSWER VnSetBrowseFolderAnswer(VN_BROWSEFOLDER_ANSWER pfnAnswer) { return g_folderAnswer.exchange(pfnAnswer); }
