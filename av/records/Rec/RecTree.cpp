#include "records/Rec/RecTree.h"

#include "records/Rec/RecList.h"
#include "records/Rec/Record.h"

#include <algorithm>
#include <memory>

namespace QuarnAV::Rec {

CRecTree::CRecTree() : m_list(new CRecList(0)) {}

CRecTree::CRecTree(CRecTree* parent)
    : m_parent(parent), m_treeID(parent ? parent->m_nextID : 0), m_nextID(m_treeID + 1)
{
}

CRecTree::~CRecTree()
{
    // Each child takes itself out of the children as it is deleted only through
    // Finish; here they are simply deleted, grandchildren with them.
    std::vector<CRecTree*> children;
    children.swap(m_children);
    for (CRecTree* child : children)
        delete child;
}

CRecList* CRecTree::GetRecList() const
{
    const CRecTree* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_list.Get();
}

void CRecTree::GetRecList(Kernel::CPtr<CRecList>& list) const
{
    list = GetRecList();
}

void CRecTree::AddRecord(CRecord* record, CRecTree* child)
{
    std::unique_ptr<CRecord> owned(record);
    CRecList* list = GetRecList();
    // A child whose root was never made has nowhere to record.
    if (!list)
        return;
    list->Append(m_treeID, owned.release(), child ? child->m_treeID : 0);
}

void CRecTree::AddChild(CRecTree* child)
{
    m_children.push_back(child);
    m_nextID = child->m_treeID + 1;
}

void CRecTree::RemoveChild(CRecTree* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_nextID = child->m_treeID + 1;
    m_children.erase(found);
}

void CRecTree::Finish()
{
    // A root is closed by whoever made it; ending it here would delete it under
    // its owner.
    if (!m_parent)
        return;
    m_parent->RemoveChild(this);
    delete this;
}

} // namespace QuarnAV::Rec
