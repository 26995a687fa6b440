/*
 * Splits, joins and tests Windows paths, mostly in free functions that the CFileName methods call
 * on their own string. The text functions find the last backslash, colon or dot through the
 * helpers at the top and take a null path as an empty one. The others ask the system about files,
 * folders and drives, or build a path from a folder named in the registry.
 */
#include "model/settings/FileName.h"

#include "model/settings/RegistryKey.h"
#include "Vectrine/SettingsRes.h"

#include <Common/FileName.h>
#include <afxwin.h>
#include <windows.h>

namespace {

int LastBackslash(const CString& path)
{
    return path.ReverseFind(L'\\');
}

// Without a backslash the name starts after the last colon: "C:a.txt" gives 2 and "C:\dir\a.txt"
// gives 7. A bare name gives 0.
int NameStart(const CString& path)
{
    const int slash = LastBackslash(path);
    if (slash >= 0)
        return slash + 1;
    const int colon = path.ReverseFind(L':');
    return colon >= 0 ? colon + 1 : 0;
}

// The position of the extension's ".", -1 when the name has none.
int ExtensionDot(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    // A dot counts only after the last backslash. In "a.b\c" the dot is at 1 and the backslash at
    // 3, so the result is -1.
    return dot > LastBackslash(path) ? dot : -1;
}

bool BeginsWithDriveLetter(const CString& path)
{
    return path.GetLength() >= 2 && path[1] == L':' && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

CString ProgramName()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pszExeName && *app->m_pszExeName)
        return app->m_pszExeName;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString name = GetPathName(module);
    // GetPathName splits at backslashes and colons only, so forward slashes are turned before the
    // name is split once more.
    name.Replace(L'/', L'\\');
    return GetPathName(name);
}

} // namespace

CString GetPathExtension(LPCTSTR path)
{
    const CString text(path ? path : L"");
    const int dot = ExtensionDot(text);
    return dot >= 0 ? text.Mid(dot + 1) : CString();
}

CString GetPathName(LPCTSTR path)
{
    const CString text(path ? path : L"");
    return text.Mid(NameStart(text));
}

CString GetPathFolder(LPCTSTR path)
{
    const CString text(path ? path : L"");
    const int start = NameStart(text);
    // A path that ends in a backslash or colon has no name part and comes back whole: "C:\dir\"
    // stays as it is, while "C:\dir\a.txt" gives "C:\dir".
    if (start == text.GetLength())
        return text;
    int end = start;
    if (end > 0 && text[end - 1] == L'\\')
        --end;
    return text.Left(end);
}

CString GetPathTitle(LPCTSTR path)
{
    const CString name = GetPathName(path);
    // The name holds no backslash any more, so the last dot is enough: "a.tar.gz" gives "a.tar".
    const int dot = name.ReverseFind(L'.');
    return dot >= 0 ? name.Left(dot) : CString();
}

CString SetPathExtension(LPCTSTR path, LPCTSTR extension)
{
    CString text(path ? path : L"");
    const int dot = ExtensionDot(text);
    if (dot >= 0)
        text = text.Left(dot);
    if (extension && *extension) {
        if (*extension != L'.')
            text += L'.';
        text += extension;
    }
    return text;
}

CString CombinePath(LPCTSTR folder, LPCTSTR name, LPCTSTR extension)
{
    CString path(folder ? folder : L"");
    if (name && *name) {
        // A backslash at the end of folder is kept and those at the start of name are skipped, so
        // "C:\a\" and "\b.txt" give "C:\a\b.txt". An empty name adds no separator.
        if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
            path += L'\\';
        while (*name == L'\\')
            ++name;
        path += name;
    }
    if (extension) {
        while (*extension == L'.')
            ++extension;
        if (*extension) {
            path += L'.';
            path += extension;
        }
    }
    return path;
}

CString CFileName::GetExtension() const { return GetPathExtension(m_strPath); }
CString CFileName::GetName() const { return GetPathName(m_strPath); }
CString CFileName::GetFolder() const { return GetPathFolder(m_strPath); }
CString CFileName::GetTitle() const { return GetPathTitle(m_strPath); }
void CFileName::SetExtension(LPCTSTR extension) { m_strPath = SetPathExtension(m_strPath, extension); }
void CFileName::Combine(LPCTSTR folder, LPCTSTR name, LPCTSTR extension) { m_strPath = CombinePath(folder, name, extension); }

BOOL CFileName::MakeTempName(BOOL keep)
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // For a buffer that is too small GetTempPathW returns the size it needs, so MAX_PATH or more
    // means that no folder was delivered.
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    wchar_t name[MAX_PATH] = {};
    // With 0 as its number the system picks an unused name and creates an empty file for it. Once
    // that file is deleted below, the name is no longer reserved.
    if (GetTempFileNameW(folder, ProgramName(), 0, name) == 0)
        return FALSE;
    m_strPath = name;
    if (!keep)
        ::DeleteFileW(name);
    return TRUE;
}

CFileName CFileName::GetCurrentFolder()
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return CFileName();
    CString folder;
    const DWORD got = GetCurrentDirectoryW(size, folder.GetBuffer(static_cast<int>(size)));
    // A result of size or more means the current folder grew longer between the two calls and the
    // buffer was not filled; the name is then left empty.
    folder.ReleaseBuffer(got < size ? static_cast<int>(got) : 0);
    return CFileName(folder);
}

BOOL CFileName::Exists() const
{
    return !m_strPath.IsEmpty() && GetFileAttributesW(m_strPath) != INVALID_FILE_ATTRIBUTES;
}

BOOL CFileName::IsNonEmptyFile() const
{
    if (m_strPath.IsEmpty())
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(m_strPath, GetFileExInfoStandard, &data))
        return FALSE;
    // Both halves of the size are tested, because a file of exactly 4 GB has a low half of zero.
    return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

CString CFileName::GetDriveRoot() const
{
    // Network connections are never mapped to drive letters here, so a path
    // without a drive keeps its own first characters.
    return m_strPath.Left(3);
}

BOOL CFileName::LocateInRegistryDirectory(LPCTSTR valueName, LPCTSTR path, BOOL check)
{
    CString name(valueName ? valueName : L"");
    CString rest(path ? path : L"");
    // A rooted path, or one with a colon, is taken as it stands; valueName and the registry play
    // no part.
    if (!rest.IsEmpty() && (rest[0] == L'\\' || rest[0] == L'/' || rest.Find(L':') >= 0)) {
        m_strPath = rest;
        return check ? IsNonEmptyFile() : TRUE;
    }
    if (!rest.IsEmpty() && rest[0] == L'%') {
        const int close = rest.Find(L'%', 1);
        // "%Media%\a.wmf" gives the value name "Media" and the rest "\a.wmf". Without a closing
        // "%" the text stays an ordinary relative path under valueName.
        if (close > 0) {
            name = rest.Mid(1, close - 1);
            rest = rest.Mid(close + 1);
        }
    }
    CString folder;
    const RegistryKey* machine = GetRegistryKey(REGKEY_MACHINE_PRODUCT);
    if (!machine || !machine->GetString(L"Directories", name, folder) || folder.IsEmpty()) {
        m_strPath.Format(IDS_REGISTRY_FOLDER_MISSING, name.GetString(), rest.GetString());
        return FALSE;
    }
    // The path is relative to the folder and must stay in it.
    CString relative = rest;
    // Combine skips leading backslashes too, so the check sees the same text that is joined to the
    // folder.
    relative.TrimLeft(L'\\');
    if (!relative.IsEmpty() && !QCFileName::IsSafeRelativeName(relative)) {
        m_strPath.Empty();
        return FALSE;
    }
    Combine(folder, rest, nullptr);
    return check ? IsNonEmptyFile() : TRUE;
}

BOOL LocateFile(LPCTSTR path, LPCTSTR mediaName, LPCTSTR message, BOOL folder)
{
    const CFileName file(path);
    // Evaluated afresh on each call, so a retry sees the medium inserted meanwhile.
    auto present = [&] { return folder ? file.Exists() : file.IsNonEmptyFile(); };
    if (present())
        return TRUE;
    const CString root = file.GetDriveRoot();
    const UINT driveType = GetDriveTypeW(root);
    // On other kinds of drive a change of medium cannot help, so a missing file is reported
    // without asking.
    if (driveType != DRIVE_CDROM && driveType != DRIVE_REMOVABLE)
        return FALSE;
    CString medium;
    medium.LoadString(driveType == DRIVE_CDROM ? IDS_MEDIUM_CDROM : IDS_MEDIUM_DISK);
    CString text;
    if (message && *message)
        text.FormatMessage(IDS_DRIVE_NOT_READY_MESSAGE, root.GetString(), medium.GetString(), message);
    else if (mediaName && *mediaName)
        text.FormatMessage(IDS_DRIVE_NOT_READY_MEDIA, root.GetString(), medium.GetString(), mediaName);
    else
        text.FormatMessage(IDS_DRIVE_NOT_READY_PATH, root.GetString(), medium.GetString(), path ? path : L"");
    for (;;) {
        if (AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return FALSE;
        if (present())
            return TRUE;
    }
}

CString AppendPathComponent(LPCTSTR path, LPCTSTR name)
{
    CString result(path ? path : L"");
    if (!result.IsEmpty()) {
        const wchar_t last = result[result.GetLength() - 1];
        // "C:" and "a.txt" give "C:a.txt", which stays relative to the drive's current folder.
        // Unlike CombinePath, this keeps leading backslashes of name.
        if (last != L':' && last != L'\\')
            result += L'\\';
    }
    result += name ? name : L"";
    return result;
}
