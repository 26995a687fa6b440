// A recorded timeline: the records of every recorder of one recording, in the
// order of the calls. Finished lists are shared by reference count between the
// engine, the manufacture threads and the poster service, which only read them;
// each replays it onto its own render tree as often as it likes, also at once.
#pragma once

#include "records/RecordsForward.h"

#include <Kernel/Persist.h>
#include <Kernel/RefCount.h>

#include <atomic>
#include <vector>

namespace QuarnAV::Rec {

class CRecList : public Kernel::CRefCount, public CPersist
{
public:
    explicit CRecList(LONG rootTreeID = 0) : m_rootTreeID(rootTreeID) {}
    // Clones every record; carries the cached hash.
    CRecList(const CRecList& other);
    CRecList& operator=(const CRecList&) = delete;
    ~CRecList() override;

    virtual CRecList* Clone() const { return new CRecList(*this); }

    // Takes the record, tags it with the ids and puts it at the end. The cached
    // hash stays as it is: a list is not added to once it is hashed.
    void Append(LONG treeID, CRecord* record, LONG childTreeID);
    // Replays every record onto the user of its tree.
    void Play(CRenderBase* user) const;

    // Schema, the reference-count part, root tree id, record count, and each
    // record as a shared-object reference. Loading replaces what the list held.
    void Serialize(CArchive& ar) override;
    // The hash of the archive form, computed once; 0 when the list cannot be
    // archived, and then computed again at the next call.
    DWORD GetHash() const;

    LONG GetRootTreeID() const { return m_rootTreeID; }
    INT_PTR GetCount() const { return INT_PTR(m_records.size()); }
    const CRecord* GetRecord(INT_PTR index) const { return m_records[size_t(index)]; }

private:
    void DeleteRecords();

    std::vector<CRecord*> m_records;
    LONG m_rootTreeID { 0 };
    // Threads that hash one list at once store the same value.
    mutable std::atomic<DWORD> m_hash { 0 };
};

} // namespace QuarnAV::Rec
