// What the common dialogs share: the error CommDlgExtendedError reports, and
// the child dialog a hook or a template adds to a dialog of ours.
#pragma once
#include <user/Window.h>
#include <commdlg.h>

namespace vn::user {

void SetCommDlgError(DWORD error);

// Paths as the program sees them: "." and ".." resolved, backslashes; empty
// for a path that cannot be one.
std::wstring CanonicalPath(const std::wstring &path);
bool IsFolderPath(const std::wstring &path);

// A hook's child dialog inside parent: from a template in memory (null: an
// empty one, as a hook without a template gets), or from a module's
// resource. The dialog procedure may be null (a template without a hook).
// On failure error holds the CDERR_ code.
HWND CreateHookChild(LPCDLGTEMPLATE lpTemplate, HINSTANCE hInstance, HWND parent, DLGPROC proc, LPARAM lParam,
                     DWORD &error);
HWND CreateHookChildFromResource(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND parent, DLGPROC proc,
                                 LPARAM lParam, DWORD &error);

} // namespace vn::user
