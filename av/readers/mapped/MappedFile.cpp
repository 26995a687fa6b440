/*
 * Gives one user a moving position in a shared mapping. Open acquires the mapping and the first
 * view, Seek swaps views as the position leaves the current one, and Read copies from view to view
 * through Seek. At most one view is held at a time, and Close hands back both the view and the
 * mapping.
 */
#include "readers/mapped/MappedFile.h"

#include "readers/mapped/FileMapping.h"
#include "readers/mapped/FileMappingCache.h"

#include <algorithm>
#include <cstring>

namespace QuarnAV {

CMappedFile::~CMappedFile()
{
    Close();
}

bool CMappedFile::Open(LPCWSTR path)
{
    if (m_mapping)
        return false;
    m_mapping = CFileMappingCache::Instance().Acquire(path);
    if (!m_mapping)
        return false;
    if (!Seek(0)) {
        CFileMappingCache::Instance().Release(m_mapping);
        m_mapping = nullptr;
        return false;
    }
    return true;
}

void CMappedFile::Close()
{
    if (!m_mapping)
        return;
    // The view goes back before the mapping, because the last release of the mapping destroys it
    // together with its views.
    if (m_view)
        m_mapping->ReleaseView(m_view);
    m_view = nullptr;
    CFileMappingCache::Instance().Release(m_mapping);
    m_mapping = nullptr;
}

bool CMappedFile::Seek(LONGLONG position)
{
    if (!m_mapping)
        return false;
    // A position inside the current view needs no call to the mapping and so no lock.
    if (m_view && m_view->start <= position && position < m_view->end) {
        m_position = position;
        return true;
    }
    if (m_view)
        m_mapping->ReleaseView(m_view);
    m_view = m_mapping->GetView(position);
    if (!m_view)
        return false;
    m_position = position;
    return true;
}

bool CMappedFile::Skip(LONGLONG offset)
{
    return m_view && Seek(m_position + offset);
}

bool CMappedFile::Read(void* buffer, DWORD count, DWORD& got)
{
    got = 0;
    auto* out = static_cast<BYTE*>(buffer);
    while (count > 0) {
        if (!m_view)
            return false;
        // For 100 bytes at position 0xFFFC0 in a view ending at 0x100000, the first chunk is 64
        // bytes and the other 36 come from the next view.
        const DWORD chunk = DWORD(std::min<LONGLONG>(count, m_view->end - m_position));
        std::memcpy(out + got, m_view->address + (m_position - m_view->start), chunk);
        got += chunk;
        count -= chunk;
        m_position += chunk;
        // Tested before the Seek, which would fail at the end of the file and drop the view. The
        // last view stays held, so Tell and a backward Skip still work there.
        if (m_position == m_mapping->GetFileSize())
            return true;
        if (m_position == m_view->end && !Seek(m_position))
            return false;
    }
    return true;
}

bool CMappedFile::Tell(LONGLONG& position) const
{
    if (!m_view)
        return false;
    position = m_position;
    return true;
}

LONGLONG CMappedFile::GetFileSize() const
{
    return m_mapping ? m_mapping->GetFileSize() : 0;
}

} // namespace QuarnAV
