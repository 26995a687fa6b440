/*
 * Finds the folders and files the program keeps for its user, under one subfolder of the
 * application data folder. InitInstance comes first, because the lookups all start from
 * GetUserFolder, which fails until then. The registry variants read a path from a setting, pass it
 * through Resolve and fall back to a default name. With create, missing folders are made; the
 * caller's result is written only on success.
 */
#include "Common/AppUserFile.h"

#include "Common/AppRegistry.h"
#include "Common/FileName.h"

#include <afx.h>
#include <shlobj.h>
#include <vnpath.h>

#include <filesystem>

namespace {

// The user's application data folder (the XDG data folder here); empty when
// the user has none.
CString DataFolder()
{
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CString();
    return CString(path);
}

// Whether path lies in folder (or is it), comparing the native forms by
// component after resolving "." and "..".
bool IsInside(const CString& path, const CString& folder)
{
    const std::filesystem::path child = std::filesystem::path(VnToNativePath(path, false)).lexically_normal();
    const std::filesystem::path base = std::filesystem::path(VnToNativePath(folder, false)).lexically_normal();
    if (child.empty() || base.empty())
        return false;
    auto c = child.begin();
    // Comparing whole components keeps \Data\App2 out of \Data\App, which a plain prefix test
    // would let in.
    for (auto b = base.begin(); b != base.end(); ++b, ++c) {
        if (b->empty() && std::next(b) == base.end())
            break;  // a trailing separator of the folder
        if (c == child.end() || *c != *b)
            return false;
    }
    return true;
}

bool IsAbsolute(const CString& text)
{
    // A colon in second place is enough, so "C:notes" counts as absolute and is not joined to a
    // base folder.
    return (!text.IsEmpty() && (text[0] == L'\\' || text[0] == L'/')) ||
           (text.GetLength() >= 2 && text[1] == L':');
}

bool IsFolder(const CString& folder)
{
    // With the error code, a path that can't be examined counts as no folder instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(VnToNativePath(folder), error);
}

} // namespace

QCAppUserFile& QCAppUserFile::Instance()
{
    static QCAppUserFile instance;
    return instance;
}

BOOL QCAppUserFile::InitInstance(LPCTSTR installFolder, LPCTSTR userSubFolder)
{
    // The name is checked before anything is stored, so a refused call leaves the earlier folders
    // in force.
    if (!QCFileName::IsSafeRelativeName(userSubFolder))
        return FALSE;
    m_installFolder = installFolder ? installFolder : L"";
    m_userSubFolder = userSubFolder;
    return TRUE;
}

BOOL QCAppUserFile::GetUserFolder(CString& folder, BOOL create) const
{
    if (!IsInitialised())
        return FALSE;
    const CString data = DataFolder();
    if (data.IsEmpty())
        return FALSE;
    const CString area = QCFileName::Join(data, m_userSubFolder);
    if (area.IsEmpty() || !(create ? QCFileName::CreateFolder(area) : IsFolder(area)))
        return FALSE;
    folder = area;
    return TRUE;
}

BOOL QCAppUserFile::GetUserFolderName(LPCTSTR name, CString& folder, BOOL create) const
{
    CString area;
    if (!GetUserFolder(area, create))
        return FALSE;
    const CString path = QCFileName::Join(area, name);
    if (path.IsEmpty() || !(create ? QCFileName::CreateFolder(path) : IsFolder(path)))
        return FALSE;
    folder = path;
    return TRUE;
}

BOOL QCAppUserFile::GetUserFileName(LPCTSTR name, QCFileName& file, BOOL create) const
{
    CString area;
    if (!GetUserFolder(area, create))
        return FALSE;
    const CString path = QCFileName::Join(area, name);
    // Only the folder above the file is created, not the file itself; TRUE does not mean that the
    // file exists.
    if (path.IsEmpty() || (create && !QCFileName::CreateFolder(QCFileName::GetPath(path))))
        return FALSE;
    file = QCFileName(path);
    return TRUE;
}

// Turns a setting's text into a path under base. With base C:\Data\App, "Presets" is joined to it,
// while "D:\Presets" gives an empty text, which callers take as no setting and go on to their next
// choice.
CString QCAppUserFile::Resolve(const CString& base, const CString& text)
{
    CString trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return CString();
    if (IsAbsolute(trimmed))
        return IsInside(trimmed, base) ? trimmed : CString();
    return QCFileName::Join(base, trimmed);
}

BOOL QCAppUserFile::GetUserRegFolder(LPCTSTR section, LPCTSTR value, CString& folder, BOOL create) const
{
    if (!value || !*value)
        return FALSE;
    CString area;
    if (!GetUserFolder(area, create))
        return FALSE;
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    CString path = Resolve(area, registry.GetString(section, value));
    const bool named = !path.IsEmpty();
    if (!named) {
        // The default folder is named after the value without its "Dir" ending: "PresetsDir" gives
        // "Presets". A value that is just "Dir" keeps its name, as nothing would be left.
        CString name(value);
        if (name.GetLength() > 3 && name.Right(3).CompareNoCase(L"Dir") == 0)
            name.Truncate(name.GetLength() - 3);
        path = QCFileName::Join(area, name);
    }
    if (path.IsEmpty() || !(create ? QCFileName::CreateFolder(path) : IsFolder(path)))
        return FALSE;
    // Records the default so that the next call finds it through the setting; a setting that
    // Resolve refused is replaced too. A lookup without create writes nothing.
    if (!named && create)
        registry.Set(section, value, path);
    folder = path;
    return TRUE;
}

BOOL QCAppUserFile::GetUserRegFile(LPCTSTR section, LPCTSTR value, QCFileName& file, LPCTSTR defaultName,
                                   BOOL create) const
{
    CString area;
    if (!value || !*value || !GetUserFolder(area, create))
        return FALSE;
    QCAppRegistry& app = QCAppRegistry::Instance();
    // The sources are tried in order: the user's setting within the user's area, the machine's
    // setting within the install folder, then the default name in the user's area.
    CString path = Resolve(area, app.GetRegistry(QCAppRegistry::User).GetString(section, value));
    if (path.IsEmpty() && !m_installFolder.IsEmpty())
        path = Resolve(m_installFolder, app.GetRegistry(QCAppRegistry::Machine).GetString(section, value));
    if (path.IsEmpty() && defaultName && *defaultName)
        path = QCFileName::Join(area, defaultName);
    if (path.IsEmpty())
        return FALSE;
    // Folders are made only within the user's area; a path that came from the install folder is
    // returned without creating anything there.
    if (create && IsInside(path, area) && !QCFileName::CreateFolder(QCFileName::GetPath(path)))
        return FALSE;
    file = QCFileName(path);
    return TRUE;
}
