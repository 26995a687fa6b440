/*
 * Takes paths apart and builds them as text, and answers or changes things about the files behind
 * them. The text helpers split at the last separator and the last dot; Join appends a checked
 * relative name to a folder. Load and Save pass an object's Serialize through an archive and turn
 * the exceptions they catch into FALSE. Save writes a temporary file first and swaps it in as the
 * last step.
 */
#include "Common/FileName.h"

#include <afx.h>
#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>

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
    // The last dot counts: "a.tar.gz" has the extension "gz", and ".profile" is all extension with
    // an empty name.
    return title.ReverseFind(L'.');
}

bool WriteAll(HANDLE hFile, const BYTE* data, size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit length, so large data goes out in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as failure, or the loop would not end.
        if (!::WriteFile(hFile, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// The path is empty when Join refuses the parts; Load and Save then return FALSE.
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
    // "a/../b" fails at its second part. After a trailing separator, start equals the length and
    // the part is empty, which fails too.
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

CString QCFileName::GetInvalidCharacters(bool path)
{
    // For a whole path the separators are legal, so they are left out of the set.
    return path ? CString(L"<>:\"|?*") : CString(L"<>:\"|?*\\/");
}

CString QCFileName::Join(LPCTSTR folder, LPCTSTR name, LPCTSTR ext)
{
    if (!folder || !*folder || !IsSafeRelativeName(name))
        return CString();
    CString path(folder);
    // Exactly one separator ends up between folder and name, whether the folder came with none or
    // several.
    while (!path.IsEmpty() && IsSeparator(path[path.GetLength() - 1]))
        path.Truncate(path.GetLength() - 1);
    path += L'\\';
    path += name;
    if (ext && *ext == L'.')
        ++ext;
    if (ext && *ext) {
        // The extension was not part of the name checked above, so a separator, colon or control
        // character in it is refused here.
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
    // The separator itself is dropped: "C:\data\a.txt" gives "C:\data".
    return separator < 0 ? CString() : text.Left(separator);
}

CString QCFileName::GetTitle(LPCTSTR path)
{
    const CString text(path ? path : L"");
    // Without a separator the index is -1, so the text is taken whole from position 0.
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
    // The dot is counted within the title, so a dot in a folder name is left alone. In
    // "v1.2\file.txt" start is 5 and dot is 4, which cuts the path to 9 characters, "v1.2\file".
    const int start = LastSeparator(m_path) + 1;
    const int dot = ExtensionDot(GetTitle());
    if (dot >= 0)
        m_path.Truncate(start + dot);
    if (ext && *ext == L'.')
        ++ext;
    // A null or empty extension just removes the old one.
    if (ext && *ext) {
        m_path += L'.';
        m_path += ext;
    }
}

BOOL QCFileName::SetTitle(LPCTSTR title)
{
    // A title is one component, so anything that would lead to another folder, drive or stream is
    // refused.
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

CString QCFileName::MakeUnique(LPCTSTR path)
{
    const CString original(path ? path : L"");
    if (original.IsEmpty() || !Exists(original))
        return original;
    const CString folder = GetPath(original);
    const CString name = GetName(original);
    const CString ext = GetExt(original);
    // If "a.txt" is taken, "a (2).txt" is tried, then "a (3).txt", until one is free.
    for (int number = 2;; ++number) {
        CString title;
        title.Format(L"%ls (%d)", name.GetString(), number);
        const CString candidate = Join(folder, title, ext.IsEmpty() ? nullptr : ext.GetString());
        // Join refuses an empty folder, so a path without one comes back unchanged.
        if (candidate.IsEmpty())
            return original;
        if (!Exists(candidate))
            return candidate;
    }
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
    // The size arrives in two 32-bit halves: high 1 and low 0 make 4294967296. The widening must
    // come before the shift.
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
    // create_directories also returns false for a folder that already exists, so the outcome is
    // judged by whether the folder is there.
    return std::filesystem::is_directory(native, error);
}

CString QCFileName::GetTempPathName()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetTempPathW(MAX_PATH * 4, buffer);
    // When the buffer is too small, GetTempPathW returns the length it needs, so a result that
    // large means nothing usable was written.
    return length > 0 && length < MAX_PATH * 4 ? CString(buffer) : CString();
}

CString QCFileName::GetNewTempFileName()
{
    const CString folder = GetTempPathName();
    wchar_t buffer[MAX_PATH * 4];
    // With 0 as the number, GetTempFileNameW creates the empty file to reserve the name. The file
    // is then the caller's to use or delete.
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
        // Lets exceptions thrown while reading name the file.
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
    const DWORD attributes = ::GetFileAttributesW(m_path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file stays as it is, as it would on Windows.
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return FALSE;
    const int slash = LastSeparator(m_path);
    // The path ends in a separator, so there is no file name to write.
    if (slash == m_path.GetLength() - 1)
        return FALSE;

    // The new form is written whole beside the file, then put in its place.
    static std::atomic<unsigned> s_counter { 0 };
    CString temp;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && hFile == INVALID_HANDLE_VALUE; ++attempt) {
        // The temporary file lies in the target's own folder, so the final step stays on one
        // volume. For "C:\d\a.doc" its name starts with ".a.doc.", followed by the process id and
        // a varying number.
        temp.Format(L"%s.%s.%x-%x", m_path.Left(slash + 1).GetString(), m_path.Mid(slash + 1).GetString(),
                    ::GetCurrentProcessId(), ++s_counter ^ (::GetTickCount() * 2654435761u));
        // CREATE_NEW fails rather than open a file that exists. That failure alone leads to
        // another attempt; any other ends the save.
        hFile = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS
            && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;

    const auto size = static_cast<size_t>(memory.GetLength());
    // Detach hands over the memory block, which has to be freed here after writing.
    BYTE* bytes = memory.Detach();
    // Flushed before the swap, so that the final name does not come to stand for data still
    // waiting to be written.
    bool ok = WriteAll(hFile, bytes, size) && ::FlushFileBuffers(hFile);
    std::free(bytes);
    // CloseHandle stands first so that it runs even after a failed write. The file was opened
    // without sharing, so it must be closed before it can be renamed.
    ok = ::CloseHandle(hFile) && ok;
    // The replaced file's permissions stay; the rename reaches the disk with
    // the folder.
    if (ok)
        ok = exists ? ::ReplaceFileW(m_path, temp, nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)
                    : ::MoveFileExW(temp, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        ::DeleteFileW(temp);
        return FALSE;
    }
    return TRUE;
}

bool QCFileName::IsPlainName(LPCTSTR name)
{
    if (!name || !*name)
        return false;
    const std::wstring_view text(name);
    if (text == L"." || text == L"..")
        return false;
    for (wchar_t c : text)
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':')
            return false;
    // Windows strips trailing dots and blanks, so "a." would end up naming the file "a".
    return text.back() != L'.' && text.back() != L' ';
}

bool QCFileName::IsFolder(LPCTSTR path)
{
    const DWORD attributes = path ? ::GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool QCFileName::DeleteFolderTree(LPCTSTR folder)
{
    if (!folder || !*folder)
        return false;
    std::error_code error;
    std::filesystem::remove_all(VnToNativePath(folder), error);
    // A folder that was not there counts as deleted, since remove_all reports no error for it.
    return !error && !Exists(folder) && !IsFolder(folder);
}
