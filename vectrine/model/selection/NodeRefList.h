// The selection's selected curve nodes, kept sorted by NodeRef's order so
// that a reference with -1 parts finds every entry it stands for.
#pragma once

#include "model/selection/NodeRef.h"

#include <vector>

class CSelection;

class NodeRefList
{
public:
    int Count() const { return static_cast<int>(m_refs.size()); }
    const NodeRef& operator[](int index) const { return m_refs[index]; }
    void Clear() { m_refs.clear(); }

    bool Contains(const NodeRef& ref) const;
    // Entries equivalent to the reference: with (object, -1, -1) the number of
    // selected nodes of that object.
    int CountMatching(const NodeRef& ref) const;
    // Nothing when an equivalent entry is already there.
    void Add(const NodeRef& ref);
    void AddAll(const NodeRefList& other);
    // Needs an entry equal in all three parts; -1 parts match nothing here.
    void Remove(const NodeRef& ref);
    // Every entry to the next (or previous) on-curve node of its sub-curve,
    // wrapping at the ends; entries whose sub-curve is gone stay.
    void Step(const CSelection& selection, bool backwards);

private:
    void Sort();

    std::vector<NodeRef> m_refs;
};
