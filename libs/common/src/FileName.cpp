#include "Common/FileName.h"

#include <afx.h>
#include <vnpath.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

int LastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return i;
    return -1;
}

// The dot of the extension in a title, -1 when it has none.
int ExtensionDot(const CString& title)
{
    return title.ReverseFind(L'.');
}

bool WriteAll(int fd, const BYTE* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

QCFileName::QCFileName(LPCTSTR folder, LPCTSTR name, LPCTSTR ext) : m_path(Join(folder, name, ext)) {}

bool QCFileName::IsSafeRelativeName(LPCTSTR name)
{
    if (!name || !*name || IsSeparator(name[0]))
        return false;
    std::wstring_view rest(name);
    // No drive, stream or device syntax, no control characters.
    for (wchar_t c : rest)
        if (c == L':' || c < 0x20)
            return false;
    // Every component is a plain name: none empty (a doubled or trailing
    // separator) and none that climbs out.
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::wstring_view part = rest.substr(start, end - start);
        if (part.empty() || part == L"..")
            return false;
        if (end == rest.size())
            return true;
        start = end + 1;
    }
}

CString QCFileName::Join(LPCTSTR folder, LPCTSTR name, LPCTSTR ext)
{
    if (!folder || !*folder || !IsSafeRelativeName(name))
        return CString();
    CString path(folder);
    while (!path.IsEmpty() && IsSeparator(path[path.GetLength() - 1]))
        path.Truncate(path.GetLength() - 1);
    path += L'\\';
    path += name;
    if (ext && *ext == L'.')
        ++ext;
    if (ext && *ext) {
        for (const wchar_t* p = ext; *p; ++p)
            if (IsSeparator(*p) || *p == L':' || *p < 0x20)
                return CString();
        path += L'.';
        path += ext;
    }
    return path;
}

CString QCFileName::GetPath(LPCTSTR path)
{
    const CString text(path ? path : L"");
    const int separator = LastSeparator(text);
    return separator < 0 ? CString() : text.Left(separator);
}

CString QCFileName::GetTitle(LPCTSTR path)
{
    const CString text(path ? path : L"");
    return text.Mid(LastSeparator(text) + 1);
}

CString QCFileName::GetName(LPCTSTR path)
{
    const CString title = GetTitle(path);
    const int dot = ExtensionDot(title);
    return dot < 0 ? title : title.Left(dot);
}

CString QCFileName::GetExt(LPCTSTR path)
{
    const CString title = GetTitle(path);
    const int dot = ExtensionDot(title);
    return dot < 0 ? CString() : title.Mid(dot + 1);
}

void QCFileName::SetExt(LPCTSTR ext)
{
    if (m_path.IsEmpty())
        return;
    const int start = LastSeparator(m_path) + 1;
    const int dot = ExtensionDot(GetTitle());
    if (dot >= 0)
        m_path.Truncate(start + dot);
    if (ext && *ext == L'.')
        ++ext;
    if (ext && *ext) {
        m_path += L'.';
        m_path += ext;
    }
}

BOOL QCFileName::SetTitle(LPCTSTR title)
{
    if (!title || !*title || std::wcspbrk(title, L"\\/:") || std::wcscmp(title, L"..") == 0 ||
        std::wcscmp(title, L".") == 0)
        return FALSE;
    m_path = m_path.Left(LastSeparator(m_path) + 1) + title;
    return TRUE;
}

BOOL QCFileName::Exists(LPCTSTR path)
{
    return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL QCFileName::DeleteFile(LPCTSTR path)
{
    return path && *path && ::DeleteFileW(path);
}

BOOL QCFileName::GetFileTime(const wchar_t* path, FILETIME* created, FILETIME* accessed, FILETIME* written)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!path || !*path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    if (created)
        *created = data.ftCreationTime;
    if (accessed)
        *accessed = data.ftLastAccessTime;
    if (written)
        *written = data.ftLastWriteTime;
    return TRUE;
}

LONGLONG QCFileName::GetSize(LPCTSTR path)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!path || !*path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return static_cast<LONGLONG>(static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
}

BOOL QCFileName::CreateFolder(LPCTSTR folder)
{
    if (!folder || !*folder)
        return FALSE;
    const std::string native = VnToNativePath(folder);
    if (native.empty())
        return FALSE;
    std::error_code error;
    std::filesystem::create_directories(native, error);
    return std::filesystem::is_directory(native, error);
}

CString QCFileName::GetTempPathName()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetTempPathW(MAX_PATH * 4, buffer);
    return length > 0 && length < MAX_PATH * 4 ? CString(buffer) : CString();
}

CString QCFileName::GetNewTempFileName()
{
    const CString folder = GetTempPathName();
    wchar_t buffer[MAX_PATH * 4];
    if (folder.IsEmpty() || !GetTempFileNameW(folder, L"vn", 0, buffer))
        return CString();
    return CString(buffer);
}

BOOL QCFileName::Load(CObject& object) const
{
    if (m_path.IsEmpty())
        return FALSE;
    try {
        CFile file(m_path, CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = m_path;
        object.Serialize(ar);
        ar.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL QCFileName::Save(CObject& object) const
{
    if (m_path.IsEmpty())
        return FALSE;
    // The whole form is made before the disk is touched.
    CMemFile memory;
    try {
        CArchive ar(&memory, CArchive::store);
        ar.m_strFileName = m_path;
        object.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    const std::string target = VnToNativePath(m_path);
    if (target.empty() || target.back() == '/')
        return FALSE;
    // A read-only file (no write permission for its owner, as the file layer
    // sees it) stays as it is, as it would on Windows.
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !(old.st_mode & S_IWUSR))
        return FALSE;
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    std::string temp = folder + "." + target.substr(folder.size()) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return FALSE;

    // The new file keeps the old one's permissions, else the usual ones.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    const auto size = static_cast<size_t>(memory.GetLength());
    BYTE* bytes = memory.Detach();
    bool ok = WriteAll(fd, bytes, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    std::free(bytes);
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return FALSE;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return TRUE;
}
