// The base of every recorder. A recorder turns each call of its interface into a
// record of the one list that its root holds; a call that opens a level makes a
// child recorder, whose records go into the same list under the child's tree id.
//
// Tree ids: the root has 0; a child takes its parent's next id, and the parent's
// next id becomes the child's id + 1 when the child is entered and again when it
// finishes, so ids that a finished child handed on are handed out again.
#pragma once

#include "records/RecordsForward.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV::Rec {

class CRecTree
{
public:
    CRecTree(const CRecTree&) = delete;
    CRecTree& operator=(const CRecTree&) = delete;
    // Deletes the children still open, then lets go of the list.
    virtual ~CRecTree();

    // Takes the record and appends it to the root's list under this recorder's id
    // and the child's (0 without a child).
    void AddRecord(CRecord* record, CRecTree* child);
    // The root's list, with a new reference.
    void GetRecList(Kernel::CPtr<CRecList>& list) const;
    CRecList* GetRecList() const;

    void AddChild(CRecTree* child);
    // Only a child among the children counts; it is not deleted.
    void RemoveChild(CRecTree* child);
    // Ends a child: it leaves its parent and deletes itself. A root stays.
    void Finish();

    LONG GetTreeID() const { return m_treeID; }
    LONG GetNextID() const { return m_nextID; }
    CRecTree* GetParent() const { return m_parent; }

protected:
    // A root: id 0, next id 1, and a new empty list.
    CRecTree();
    // A child: the parent's next id; not yet among the parent's children.
    explicit CRecTree(CRecTree* parent);

    // Makes sure a child can be entered without a failure after its record is in.
    void ReserveChild() { m_children.reserve(m_children.size() + 1); }
    // The children opened and not yet finished.
    const std::vector<CRecTree*>& GetChildren() const { return m_children; }

private:
    std::vector<CRecTree*> m_children;
    CRecTree* m_parent { nullptr };
    Kernel::CPtr<CRecList> m_list;
    LONG m_treeID { 0 };
    LONG m_nextID { 1 };
};

} // namespace QuarnAV::Rec
