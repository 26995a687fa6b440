/*
 * Keeps the selected nodes in a sorted vector, so lookups are binary searches by NodeRef's order,
 * while removal compares all three parts exactly. Changes that add, erase or renumber entries end
 * in a sort, which later lookups rely on. Stepping asks the selection for each entry's sub-curve
 * and walks its point types.
 */
#include "model/selection/NodeRefList.h"

#include "model/selection/Selection.h"

#include <Q2DCurve.h>

#include <algorithm>

namespace {

bool IsOnCurve(const Q2DCurve& curve, INT_PTR index)
{
    return (curve.GetType(index) & Q2DPR_MASK) == Q2DPR_ONCURVE;
}

// The nearest on-curve point past the index in that direction; the index
// itself when there is none.
int NeighbourNode(const Q2DCurve& curve, int index, bool backwards)
{
    const INT_PTR count = curve.GetPointCount();
    if (backwards) {
        // An index past the end is clamped, so the search starts at the last point.
        for (INT_PTR i = std::min<INT_PTR>(index, count) - 1; i >= 0; --i)
            if (IsOnCurve(curve, i))
                return static_cast<int>(i);
    } else {
        for (INT_PTR i = std::max(index, -1) + 1; i < count; ++i)
            if (IsOnCurve(curve, i))
                return static_cast<int>(i);
    }
    return index;
}

} // namespace

bool NodeRefList::Contains(const NodeRef& ref) const
{
    return std::binary_search(m_refs.begin(), m_refs.end(), ref);
}

int NodeRefList::CountMatching(const NodeRef& ref) const
{
    // With (0,0,1), (0,0,4) and (1,0,2) listed, (0,-1,-1) spans the first two and gives 2.
    const auto range = std::equal_range(m_refs.begin(), m_refs.end(), ref);
    return static_cast<int>(range.second - range.first);
}

void NodeRefList::Add(const NodeRef& ref)
{
    // Equivalence, not equality: with (0,0,4) listed, (0,-1,-1) is not added.
    if (Contains(ref))
        return;
    m_refs.push_back(ref);
    Sort();
}

void NodeRefList::AddAll(const NodeRefList& other)
{
    for (const NodeRef& ref : other.m_refs)
        Add(ref);
    Sort();
}

void NodeRefList::Remove(const NodeRef& ref)
{
    const auto found = std::find_if(m_refs.begin(), m_refs.end(), [&](const NodeRef& r) { return r.IsSameAs(ref); });
    if (found == m_refs.end())
        return;
    m_refs.erase(found);
    Sort();
}

void NodeRefList::Step(const CSelection& selection, bool backwards)
{
    for (NodeRef& ref : m_refs) {
        const Q2DCurve* pCurve = selection.GetNodeCurve(ref);
        if (pCurve == nullptr)
            continue;
        const int next = NeighbourNode(*pCurve, ref.node, backwards);
        if (next != ref.node)
            ref.node = next;
        else
            ref.node = ref.node != 0 ? 0 : static_cast<int>(pCurve->GetPointCount()) - 1;
    }
    // Nodes were renumbered in place, so the order must be restored.
    Sort();
}

void NodeRefList::Sort()
{
    // The -1 parts make the order a partial one; a merge sort stays inside
    // the list whatever the comparisons answer.
    std::stable_sort(m_refs.begin(), m_refs.end());
}
