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

HWND CreateHookChild(LPCDLGTEMPLATE, HINSTANCE, HWND, DLGPROC, LPARAM, DWORD &error)
{
    error = CDERR_DIALOGFAILURE;   // PENDING: the dialog manager
    return nullptr;
}

HWND CreateHookChildFromResource(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM, DWORD &error)
{
    error = CDERR_DIALOGFAILURE;
    return nullptr;
}

} // namespace vn::user

DWORD CommDlgExtendedError() { return vn::user::t_commDlgError; }
