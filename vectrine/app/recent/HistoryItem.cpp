/*
 * Stores one path with its time and reads it back in the same field order, and offers the time as
 * a single number for comparing.
 */
#include "app/recent/HistoryItem.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CHistoryItem, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kItemSchema = 1;

} // namespace

CHistoryItem::CHistoryItem() : m_time { 0, 0 } {}

CHistoryItem::CHistoryItem(const CString& path, const FILETIME& time) : m_strPath(path), m_time(time) {}

CHistoryItem::~CHistoryItem() = default;

ULONGLONG CHistoryItem::GetTicks() const
{
    return (static_cast<ULONGLONG>(m_time.dwHighDateTime) << 32) | m_time.dwLowDateTime;
}

void CHistoryItem::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kItemSchema, kItemSchema);
    Kernel::CRefCount::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strPath;
        ar << m_time.dwLowDateTime << m_time.dwHighDateTime;
    } else {
        // Reads into locals first, so an exception part-way through the archive leaves the item's
        // path and time as they were.
        CString path;
        FILETIME time {};
        ar >> path;
        ar >> time.dwLowDateTime >> time.dwHighDateTime;
        m_strPath = path;
        m_time = time;
    }
}
