/*
 * Builds the names of temporaries and deletes old ones by matching that same form, so the format
 * and the search pattern must change together.
 */
#include "caches/CacheTemporaries.h"

#include <windows.h>

#include <atomic>

namespace QuarnAV {

CString MakeTemporaryName(const CString& finalPath)
{
    static std::atomic<unsigned> s_count { 0 };
    CString name;
    // The process number separates processes and the count separates calls: process 1234 first
    // turns a.mwf into a.mwf.1234-1.tmp.
    name.Format(_T("%s.%lu-%u.tmp"), finalPath.GetString(), static_cast<unsigned long>(::GetCurrentProcessId()),
                s_count.fetch_add(1) + 1);
    return name;
}

void RemoveStaleTemporaries(const CString& folder, LPCTSTR extension)
{
    CString pattern = folder;
    if (!pattern.IsEmpty() && pattern.Right(1) != _T("/") && pattern.Right(1) != _T("\\"))
        pattern += _T("/");
    // Found names come without their folder, so it is kept for the deletion.
    const CString base = pattern;
    pattern += _T("*");
    pattern += extension;
    pattern += _T(".*.tmp");
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) { return LONGLONG(ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime); };
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // File times count 100-nanosecond units, ten million to a second. The age limit spares
        // files another process may still be writing.
        if ((ticks(now) - ticks(found.ftLastWriteTime)) / 10000000 >= kStaleTemporarySeconds)
            ::DeleteFileW(base + found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace QuarnAV
