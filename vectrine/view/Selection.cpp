/*
 * Keeps a list of selected objects without nulls or duplicates, with a cached bounding rectangle
 * beside it. Edits to the list only set m_dirty; the rectangle stays as it was until RecalcBounds
 * runs, so a caller has to run that before relying on GetBounds. Sorting takes each object's place
 * from its real parents, which selecting leaves untouched.
 */
#include "view/Selection.h"

#include "objects/BaseDo.h"
#include "view/SerializePtrVector.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSelection, CObject)

namespace {

// Indices from the outermost list down to the object.
std::vector<int> StackingPath(const CBaseDo* pObject)
{
    // Climbs from the object through its parent lists, noting the index in each. The climb ends at
    // a list that is not itself an object, where the cast gives null. An object at 2 in a group at
    // 5 collects 2, 5, which is reversed to 5, 2.
    std::vector<int> path;
    while (pObject != nullptr && pObject->GetParent() != nullptr) {
        const CDoContainer* pList = pObject->GetParent();
        path.push_back(pList->IndexOf(pObject));
        pObject = dynamic_cast<const CBaseDo*>(pList);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

CSelection::CSelection(CVectrineDoc* pDoc) : m_pDoc(pDoc) {}

CSelection::CSelection(const CSelection& other)
    : CObject(), CDoContainer(), m_pDoc(other.m_pDoc), m_spread(other.m_spread), m_objects(other.m_objects),
      m_bounds(other.m_bounds), m_dirty(other.m_dirty)
{
}

CSelection& CSelection::operator=(const CSelection& other)
{
    m_pDoc = other.m_pDoc;
    m_spread = other.m_spread;
    m_objects = other.m_objects;
    m_bounds = other.m_bounds;
    m_dirty = other.m_dirty;
    return *this;
}

CSelection::~CSelection() = default;

int CSelection::IndexOf(const CBaseDo* pObject) const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].Get() == pObject)
            return static_cast<int>(i);
    return -1;
}

void CSelection::Add(CBaseDo* pObject)
{
    if (pObject != nullptr && IndexOf(pObject) < 0) {
        m_objects.emplace_back(pObject);
        m_dirty = true;
    }
}

void CSelection::InsertAt(const CBaseDoPtr& object, int index)
{
    if (!object || IndexOf(object.Get()) >= 0)
        return;
    index = std::clamp(index, 0, GetCount());
    m_objects.insert(m_objects.begin() + index, object);
    m_dirty = true;
}

void CSelection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_objects.erase(m_objects.begin() + index);
    m_dirty = true;
}

CBaseDo* CSelection::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_objects[index].Get() : nullptr;
}

void CSelection::SetSingle(CBaseDo* pObject)
{
    m_objects.clear();
    Add(pObject);
    m_dirty = true;
}

void CSelection::SetObjects(const CBaseDoVector& objects)
{
    m_objects.clear();
    for (const CBaseDoPtr& object : objects)
        Add(object.Get());
    m_dirty = true;
}

void CSelection::Sort()
{
    std::vector<std::pair<std::vector<int>, CBaseDoPtr>> keyed;
    keyed.reserve(m_objects.size());
    for (const CBaseDoPtr& object : m_objects)
        keyed.emplace_back(StackingPath(object.Get()), object);
    // Vectors compare element by element, so 5, 2 comes before 5, 3 and after 5 alone. Objects
    // without a parent have an empty path and go first, in their old order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_objects[i] = keyed[i].second;
}

void CSelection::RecalcBounds()
{
    CRect bounds(0, 0, 0, 0);
    bool first = true;
    for (const CBaseDoPtr& object : m_objects) {
        const CRect& r = object->GetBoundsRect(2);
        // The first rectangle is copied because UnionRect ignores empty ones, and a lone flat line
        // would otherwise yield no bounds.
        if (first)
            bounds = r;
        else
            bounds.UnionRect(bounds, r);
        first = false;
    }
    m_bounds = bounds;
    m_dirty = false;
}

void CSelection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_spread;
        SerializePtrVector(ar, m_objects);
    } else {
        int spread = 0;
        ar >> spread;
        CBaseDoVector objects;
        SerializePtrVector(ar, objects);
        m_spread = spread;
        // Going through SetObjects drops nulls and duplicates from the archive and marks the
        // bounds for recalculation.
        SetObjects(objects);
    }
}
