/*
 * Stores a settings object as a single value in the user's registry and falls back to defaults
 * when it cannot be read back. A load that fails on an existing value notes its location and a
 * hash of its content. A later save finds that note, copies the raw bytes to a new value name and
 * only then overwrites the old one.
 */
#include "model/settings/ConfigurableFromRegistry.h"

#include "model/settings/ConfigurableSerializableProxy.h"
#include "model/settings/UnreadableCopies.h"

#include <Common/AppRegistry.h>
#include <windows.h>

#include <string_view>
#include <vector>

namespace {

QCRegistry& UserRegistry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

// The value's type and bytes as stored; false when it is not there.
bool ReadRawValue(LPCTSTR section, LPCTSTR name, DWORD& type, std::vector<BYTE>& bytes)
{
    const QCRegistry& registry = UserRegistry();
    if (registry.GetRoot() == nullptr || registry.GetKeyName().IsEmpty())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(registry.GetRoot(), registry.GetSectionPath(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query has no buffer and learns only the type and size; the second fetches the
    // bytes into a vector of that size.
    bool found = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (found) {
        bytes.resize(size);
        found = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        // The second query updates size to the bytes it returned, so the vector is cut to match;
        // after a failure it is empty.
        bytes.resize(found ? size : 0);
    }
    RegCloseKey(key);
    return found;
}

bool WriteRawValue(LPCTSTR section, LPCTSTR name, DWORD type, const std::vector<BYTE>& bytes)
{
    const QCRegistry& registry = UserRegistry();
    HKEY key = nullptr;
    if (RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(section), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written =
        RegSetValueExW(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

// How the user is told of a value: its full key path and name.
CString LocationOf(LPCTSTR section, LPCTSTR name)
{
    return UserRegistry().GetSectionPath(section) + L"\\" + name;
}

} // namespace

void CConfigurableFromRegistry::SaveTo(LPCTSTR key)
{
    if (!SetAsideUnreadableCopy(key))
        return;
    CConfigurableSerializableProxy proxy(*this);
    UserRegistry().Set(key, GetValueName(), proxy);
}

void CConfigurableFromRegistry::LoadFrom(LPCTSTR key)
{
    BeforeLoad();
    CConfigurableSerializableProxy proxy(*this);
    const CString valueName = GetValueName();
    const CString location = LocationOf(key, valueName);
    if (UserRegistry().Get(key, valueName, proxy)) {
        CUnreadableCopies::Forget(location);
        return;
    }
    SetDefaults();
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (ReadRawValue(key, valueName, type, bytes)) {
        // Damaged, cut short or from a newer version: this run uses the
        // defaults and the value stays untouched until the next save.
        const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Mixing in the type makes equal bytes stored under another type give another number.
        if (CUnreadableCopies::Note(location, std::hash<std::string_view>()(view) ^ type))
            CUnreadableCopies::Report(location);
        return;
    }
    SaveTo(key);
}

bool CConfigurableFromRegistry::SetAsideUnreadableCopy(LPCTSTR key)
{
    const CString valueName = GetValueName();
    const CString location = LocationOf(key, valueName);
    // Without a note from a failed load there is nothing to preserve, and the value may be
    // replaced at once.
    if (!CUnreadableCopies::IsNoted(location))
        return true;
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (!ReadRawValue(key, valueName, type, bytes)) {
        CUnreadableCopies::Forget(location);
        return true;
    }
    // The copy goes, byte for byte and with its type, to a value of a new name.
    for (int n = 1; n < 1000; ++n) {
        CString aside;
        if (n == 1)
            aside.Format(L"%s.unreadable", valueName.GetString());
        else
            aside.Format(L"%s.unreadable%d", valueName.GetString(), n);
        DWORD takenType = 0;
        std::vector<BYTE> taken;
        if (ReadRawValue(key, aside, takenType, taken))
            continue;
        // A failed write leaves the note in place, so the next save tries the copy again.
        if (!WriteRawValue(key, aside, type, bytes))
            return false;
        CUnreadableCopies::Forget(location);
        return true;
    }
    return false;
}
