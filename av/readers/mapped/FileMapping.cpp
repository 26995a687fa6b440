/*
 * Opens one file for reading and lends out counted views of it. OpenFile must succeed first, since
 * it sets the file size and mapping that GetView works from. GetView finds or maps the aligned
 * window around a position, and each view it returns has to come back through one ReleaseView. The
 * list of views and their counts are shared between threads under m_lock.
 */
#include "readers/mapped/FileMapping.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

namespace {

constexpr DWORD WantedViewSize = 0x100000;

DWORD ViewSize()
{
    SYSTEM_INFO info {};
    GetSystemInfo(&info);
    const DWORD granularity = info.dwAllocationGranularity ? info.dwAllocationGranularity : 0x10000;
    // MapViewOfFile accepts only offsets that are multiples of the granularity, so the view size
    // is rounded up to one: 0x100000 with a granularity of 0x10000 stays as it is, 16 units.
    return (WantedViewSize + granularity - 1) / granularity * granularity;
}

} // namespace

CFileMapping::CFileMapping() : m_file(INVALID_HANDLE_VALUE), m_viewSize(ViewSize()) {}

CFileMapping::~CFileMapping()
{
    // Views still held are unmapped too, so no reader may outlive this object.
    for (Entry& entry : m_views)
        UnmapViewOfFile(entry.view.address);
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

bool CFileMapping::OpenFile(LPCWSTR path)
{
    m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size {};
    // CreateFileMappingW cannot map an empty file, so size 0 fails here, with the handle closed
    // and reset.
    if (!GetFileSizeEx(m_file, &size) || size.QuadPart <= 0) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        return false;
    }
    m_fileSize = size.QuadPart;
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, DWORD(ULONGLONG(m_fileSize) >> 32),
                                   DWORD(m_fileSize), nullptr);
    if (!m_mapping) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

const CMappedView* CFileMapping::GetView(LONGLONG position)
{
    CLockNow lock(&m_lock);
    for (Entry& entry : m_views) {
        if (entry.view.start <= position && position < entry.view.end) {
            InterlockedIncrement(&entry.references);
            return &entry.view;
        }
    }
    // A view at the end of the file would hold nothing.
    if (position < 0 || position >= m_fileSize)
        return nullptr;
    // With 1 MiB views, position 0x180000 gives start 0x100000; in a file of 0x1C0000 bytes the
    // count is then 0xC0000, so the last view stops at the end of the file.
    const LONGLONG start = position / m_viewSize * m_viewSize;
    const LONGLONG count = std::min<LONGLONG>(m_viewSize, m_fileSize - start);
    void* address = MapViewOfFile(m_mapping, FILE_MAP_READ, DWORD(ULONGLONG(start) >> 32), DWORD(start), SIZE_T(count));
    if (!address)
        return nullptr;
    m_views.push_back({ 1, { start, start + count, static_cast<const BYTE*>(address) } });
    // A list never moves its elements, so this pointer holds while other views are added and
    // erased.
    return &m_views.back().view;
}

void CFileMapping::ReleaseView(const CMappedView* view)
{
    CLockNow lock(&m_lock);
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (&it->view != view)
            continue;
        if (InterlockedDecrement(&it->references) == 0) {
            UnmapViewOfFile(it->view.address);
            m_views.erase(it);
        }
        return;
    }
}

size_t CFileMapping::GetViewCount() const
{
    CLockNow lock(&m_lock);
    return m_views.size();
}

} // namespace QuarnAV
