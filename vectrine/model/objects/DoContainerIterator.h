// CDoContainerIterator: depth-first pre-order walk over a child list and
// every child list below it: each child, then everything under it, then the
// next sibling; null at the end.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <memory>

class CDoContainerIterator
{
public:
    explicit CDoContainerIterator(CDoContainer* pList) : m_pList(pList) {}
    CDoContainerIterator(const CDoContainerIterator&) = delete;
    CDoContainerIterator& operator=(const CDoContainerIterator&) = delete;

    CBaseDo* Next();

private:
    CDoContainer* m_pList;
    int m_next { 0 };
    // The walk under the child last returned; freed as soon as it ends.
    std::unique_ptr<CDoContainerIterator> m_pInner;
};
