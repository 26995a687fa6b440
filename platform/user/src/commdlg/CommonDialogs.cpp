// The common dialogs' shared parts: the extended error of the last dialog on
// this thread, and the child dialogs of hooks and templates.
#include "CommonDialogs.h"
#include <vnpath.h>
#include <sys/stat.h>

namespace vn::user {

namespace {
thread_local DWORD t_commDlgError = 0;
} // namespace

void SetCommDlgError(DWORD error) { t_commDlgError = error; }

std::wstring CanonicalPath(const std::wstring &path)
{
    const std::string native = VnToNativePath(path);
    return native.empty() ? std::wstring() : VnFromNativePath(native);
}

bool IsFolderPath(const std::wstring &path)
{
    const std::string native = VnToNativePath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HWND CreateHookChild(LPCDLGTEMPLATE lpTemplate, HINSTANCE hInstance, HWND parent, DLGPROC proc, LPARAM lParam,
                     DWORD &error)
{
    error = 0;
    // A hook without a template gets an empty child dialog of no size.
    static const WORD empty[] = {
        LOWORD(WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK), HIWORD(WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK),
        0, 0,           // extended style
        0,              // no items
        0, 0, 0, 0,     // x, y, cx, cy
        0, 0, 0,        // no menu, the dialog class, no title
    };
    const void *dialogTemplate = lpTemplate ? static_cast<const void *>(lpTemplate) : empty;
    HWND child = CreateDialogIndirectParamW(hInstance, dialogTemplate, parent, proc, lParam);
    if (!child)
        error = CDERR_DIALOGFAILURE;
    return child;
}

HWND CreateHookChildFromResource(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND parent, DLGPROC proc,
                                 LPARAM lParam, DWORD &error)
{
    error = 0;
    if (!lpTemplateName) {
        error = CDERR_NOTEMPLATE;
        return nullptr;
    }
    if (!FindResourceW(hInstance, lpTemplateName, RT_DIALOG)) {
        error = CDERR_FINDRESFAILURE;
        return nullptr;
    }
    HWND child = CreateDialogParamW(hInstance, lpTemplateName, parent, proc, lParam);
    if (!child)
        error = CDERR_DIALOGFAILURE;
    return child;
}

} // namespace vn::user

DWORD CommDlgExtendedError() { return vn::user::t_commDlgError; }
