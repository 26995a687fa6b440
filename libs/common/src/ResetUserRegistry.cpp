/*
 * Replaces the user's registry settings with the machine's defaults when the machine asks for it.
 * The request is a number under "Install" in the machine key, and the user key holds the number
 * last acted on. If the machine's is newer, the user key is deleted, made anew and filled by
 * CopyTree from "User Defaults", after which the number is saved.
 */
#include "Common/ResetUserRegistry.h"

#include "Common/AppRegistry.h"

#include <afx.h>
#include <winreg.h>

#include <string>
#include <vector>

namespace {

constexpr int kMaxCopyDepth = 32;

// Copies values first, then subkeys by recursion. An entry that cannot be read or written is
// skipped and the rest goes on. At depth 32 the values are still copied, but nothing below them.
void CopyTree(HKEY from, HKEY to, int depth)
{
    std::vector<BYTE> data;
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(from, index, name.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        data.resize(size);
        nameLength = 16384;
        if (RegEnumValueW(from, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            RegSetValueExW(to, name.data(), 0, type, data.data(), size);
    }
    if (depth >= kMaxCopyDepth)
        return;
    std::vector<std::wstring> subKeys;
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(from, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subKeys.emplace_back(name.data(), length);
    }
    for (const std::wstring& sub : subKeys) {
        HKEY source = nullptr, target = nullptr;
        if (RegOpenKeyExW(from, sub.c_str(), 0, KEY_READ, &source) == ERROR_SUCCESS) {
            if (RegCreateKeyExW(to, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) ==
                ERROR_SUCCESS) {
                CopyTree(source, target, depth + 1);
                RegCloseKey(target);
            }
            RegCloseKey(source);
        }
    }
}

} // namespace

BOOL QCResetUserRegistry()
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    if (!app.IsInitialised())
        return FALSE;
    QCRegistry& machine = app.GetRegistry(QCAppRegistry::Machine);
    QCRegistry& user = app.GetRegistry(QCAppRegistry::User);
    DWORD machineStamp = 0;
    if (!machine.Get(L"Install", L"Reset User Registry", machineStamp))
        return FALSE;
    DWORD userStamp = 0;
    // No user number means that a reset is due. With 3 on the machine, a user number of 2 leads to
    // a reset and 3 does not.
    if (user.Get(L"Install", L"Reset User Registry", userStamp) &&
        static_cast<LONG>(userStamp) >= static_cast<LONG>(machineStamp))
        return FALSE;

    const CString key = user.GetKeyName();
    // The result is not checked, since a new user may have no key to delete.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    HKEY target = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    HKEY defaults = nullptr;
    // Without machine defaults the user simply starts with an empty key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, machine.GetSectionPath(L"User Defaults"), 0, KEY_READ, &defaults) ==
        ERROR_SUCCESS) {
        CopyTree(defaults, target, 0);
        RegCloseKey(defaults);
    }
    RegCloseKey(target);
    // Written last, because the deletion removed the old number and the copied defaults may bring
    // their own. If the key could not be created, no number is saved and the next call tries
    // again.
    user.Set(L"Install", L"Reset User Registry", machineStamp);
    return TRUE;
}
