#include "model/settings/UnreadableCopies.h"

#include "model/base/VersionString.h"

#include "Vectrine/SettingsRes.h"

#include <Common/FileName.h>
#include <afxwin.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

struct NotedCopies {
    std::mutex lock;
    // Location (compared without regard to case, as Windows paths and
    // registry names are) to the hash of the bytes reported.
    std::map<CString, std::size_t> copies;
};

NotedCopies& Noted()
{
    static NotedCopies s_noted;
    return s_noted;
}

CString Key(const CString& location)
{
    CString key = location;
    key.MakeLower();
    return key;
}

// The hash of a file's bytes; 0 when it cannot be read at all.
std::size_t HashOfFile(const CString& path)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return std::hash<std::string_view>()(bytes);
}

} // namespace

bool CUnreadableCopies::Note(const CString& location, std::size_t contentHash)
{
    NotedCopies& noted = Noted();
    std::lock_guard<std::mutex> guard(noted.lock);
    auto [it, added] = noted.copies.emplace(Key(location), contentHash);
    if (added)
        return true;
    if (it->second == contentHash)
        return false;
    it->second = contentHash;
    return true;
}

bool CUnreadableCopies::IsNoted(const CString& location)
{
    NotedCopies& noted = Noted();
    std::lock_guard<std::mutex> guard(noted.lock);
    return noted.copies.count(Key(location)) != 0;
}

void CUnreadableCopies::Forget(const CString& location)
{
    NotedCopies& noted = Noted();
    std::lock_guard<std::mutex> guard(noted.lock);
    noted.copies.erase(Key(location));
}

void CUnreadableCopies::Report(const CString& location)
{
    const CString format = LoadVersionString(IDS_SETTINGS_COPY_UNREADABLE);
    CString text = location;
    if (!format.IsEmpty())
        text.Format(format, location.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CUnreadableCopies::NoteFile(const CString& path)
{
    if (Note(path, HashOfFile(path)))
        Report(path);
}

bool CUnreadableCopies::SetAsideFile(const CString& path)
{
    if (!IsNoted(path))
        return true;
    if (QCFileName::Exists(path)) {
        const CString aside = GetSetAsideName(path);
        if (aside.IsEmpty() || !::MoveFileW(path, aside))
            return false;
    }
    Forget(path);
    return true;
}

CString CUnreadableCopies::GetSetAsideName(const CString& path)
{
    for (int n = 1; n < 1000; ++n) {
        CString aside;
        if (n == 1)
            aside.Format(L"%s.unreadable", path.GetString());
        else
            aside.Format(L"%s.unreadable%d", path.GetString(), n);
        if (!QCFileName::Exists(aside))
            return aside;
    }
    return CString();
}
