// The pointer map of one archive. Storing, it numbers each persistent object the
// first time it is written; loading, it finds objects by those numbers, and keeps
// the load list of objects and classes read in MFC's own object format.
#pragma once

#include "KernelForward.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Persist {

class CPtrMap
{
public:
    CPtrMap() = default;
    CPtrMap(const CPtrMap&) = delete;
    CPtrMap& operator=(const CPtrMap&) = delete;

    // Storing. Numbers start at 1; 0 stands for a null reference.
    // The object's number, or -1 when it has none yet.
    LONG GetStoreID(const CPersist* object) const;
    void AddStoreID(const CPersist* object, LONG id);
    LONG GetNextStoreID() const { return m_nextStoreID; }
    // Hands out the next number and advances the counter; raises the archive's
    // bad-index exception when the numbers run out.
    LONG TakeNextStoreID(CArchive& ar);

    // Loading: objects by the numbers the file gave them.
    void AddPtr(LONG id, CPersist* object);
    // Null when nothing is recorded under the number.
    CPersist* GetPtr(LONG id) const;

    // The load list of MFC's object format: objects and the factories of the
    // classes met, in one sequence of indexes. Index 0 stands for null. Each entry
    // keeps its kind, so an object index never yields a factory or the reverse.
    enum LoadEntryKind { LoadNull, LoadObject, LoadFactory, LoadNone };
    void AppendLoadMapPtr(CPersist* object);
    void AppendLoadMapPtr(Dynamic::CAbstractFactory* factory);
    // The number of entries, the null one at index 0 included.
    INT_PTR GetLoadMapPtrCount() const { return INT_PTR(m_loadList.size()); }
    // LoadNone for an index outside the list.
    LoadEntryKind GetLoadMapKind(INT_PTR index) const;
    // The object at the index; null for index 0 and for an entry that is not an object.
    CPersist* GetLoadMapPtr(INT_PTR index) const;
    // The factory at the index; null for an entry that is not a factory.
    Dynamic::CAbstractFactory* GetLoadMapFactory(INT_PTR index) const;

    // How deeply references are being read inside each other; the readers stop a
    // damaged file that nests without end before the stack does.
    int EnterLoad() { return ++m_loadDepth; }
    void LeaveLoad() { --m_loadDepth; }

    // Loading: keeps something alive until the maps close, for a reader that
    // names an object its owner may only take later in the same load. What
    // nobody took by then goes when the maps close.
    void KeepUntilClosed(std::shared_ptr<void> keeper) { m_kept.push_back(std::move(keeper)); }

private:
    struct LoadEntry
    {
        LoadEntryKind kind;
        void* p;
    };

    std::unordered_map<const CPersist*, LONG> m_storeIDs;
    LONG m_nextStoreID { 1 };
    std::unordered_map<LONG, CPersist*> m_loaded;
    std::vector<LoadEntry> m_loadList { LoadEntry { LoadNull, nullptr } };
    int m_loadDepth { 0 };
    // Last, so it goes first: what it frees may still be in the lists above.
    std::vector<std::shared_ptr<void>> m_kept;
};

} // namespace Persist
