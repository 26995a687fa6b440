// One read-only mapping of a file, shared by every reader of its path in the
// process, and the views of it those readers hold: 1 MiB windows (rounded up to the
// allocation granularity), each mapped once and counted.
#pragma once

#include <afxmt.h>
#include <windef.h>

#include <list>

namespace QuarnAV {

struct CMappedView {
    LONGLONG start { 0 };
    LONGLONG end { 0 };  // not included
    const BYTE* address { nullptr };
};

class CFileMapping
{
public:
    CFileMapping();
    ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    bool OpenFile(LPCWSTR path);
    // A counted view containing the position; null beyond the file.
    const CMappedView* GetView(LONGLONG position);
    void ReleaseView(const CMappedView* view);

    LONGLONG GetFileSize() const { return m_fileSize; }
    DWORD GetViewSize() const { return m_viewSize; }
    size_t GetViewCount() const;

private:
    struct Entry {
        LONG references;
        CMappedView view;
    };

    std::list<Entry> m_views;
    HANDLE m_mapping { nullptr };
    HANDLE m_file;
    LONGLONG m_fileSize { 0 };
    DWORD m_viewSize;
    mutable CCriticalSection m_lock;
};

} // namespace QuarnAV
