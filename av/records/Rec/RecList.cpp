#include "records/Rec/RecList.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/Record.h"

#include "engine/archive/PersistRef.h"
#include <Common/HashArchive.h>

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <algorithm>
#include <memory>

namespace QuarnAV::Rec {

namespace {
constexpr LONG kRecListSchema = 10;
// The least a record takes in an archive: the reference tag, its number, a class
// name of one character, its new number and the 16-byte record head.
constexpr ULONGLONG kMinRecordBytes = 2 + 4 + 2 + 4 + 16;
} // namespace

CRecList::CRecList(const CRecList& other)
    : Kernel::CRefCount(), CPersist(), m_rootTreeID(other.m_rootTreeID),
      m_hash(other.m_hash.load(std::memory_order_relaxed))
{
    m_records.reserve(other.m_records.size());
    try {
        for (const CRecord* record : other.m_records)
            m_records.push_back(record->Clone());
    } catch (...) {
        DeleteRecords();
        throw;
    }
}

CRecList::~CRecList()
{
    DeleteRecords();
}

void CRecList::DeleteRecords()
{
    for (CRecord* record : m_records)
        delete record;
    m_records.clear();
}

void CRecList::Append(LONG treeID, CRecord* record, LONG childTreeID)
{
    std::unique_ptr<CRecord> owned(record);
    owned->SetTreeIDs(treeID, childTreeID);
    m_records.push_back(owned.get());
    owned.release();
}

void CRecList::Play(CRenderBase* user) const
{
    CRecMap map;
    map.Add(m_rootTreeID, user);
    for (const CRecord* record : m_records)
        record->Play(map.Get(record->GetTreeID()), map);
    map.Remove(m_rootTreeID);
}

void CRecList::Serialize(CArchive& ar)
{
    Persist::CPtrMapsSession session(ar);
    SerializeSchema(ar, kRecListSchema);
    Kernel::CRefCount::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_rootTreeID << LONG(m_records.size());
        for (const CRecord* record : m_records)
            ar << record;
        return;
    }

    DeleteRecords();
    m_hash.store(0, std::memory_order_relaxed);
    LONG count = 0;
    ar >> m_rootTreeID >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // A count beyond what the data can hold is damage; it reserves no more than the
    // data could fill, and reading stops at the end of the data.
    m_records.reserve(size_t(std::min<ULONGLONG>(ULONGLONG(count), ar.GetAvailableBound() / kMinRecordBytes)));
    for (LONG i = 0; i < count; ++i) {
        CRecord* record = nullptr;
        try {
            ReadOwnedRef(ar, record);
        } catch (...) {
            // A record that failed half way is not kept; those read before it are.
            delete record;
            throw;
        }
        std::unique_ptr<CRecord> owned(record);
        // Every record is written in full; a null in its place is damage.
        if (!owned)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_records.push_back(owned.get());
        owned.release();
    }
}

DWORD CRecList::GetHash() const
{
    DWORD hash = m_hash.load(std::memory_order_relaxed);
    if (hash != 0)
        return hash;
    CArchive* ar = QCHashArchiveOpen();
    if (!ar)
        return 0;
    try {
        const_cast<CRecList*>(this)->Serialize(*ar);
    } catch (CException* e) {
        // A record that cannot be archived leaves the list without a hash rather
        // than with the hash of part of it.
        e->Delete();
        QCHashArchiveClose(ar);
        return 0;
    }
    hash = QCHashArchiveClose(ar);
    m_hash.store(hash, std::memory_order_relaxed);
    return hash;
}

} // namespace QuarnAV::Rec
