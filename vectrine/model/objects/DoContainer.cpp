/*
 * Default behaviour of a child list, built on the holder's own GetCount, GetAt, InsertAt and
 * RemoveAt. Searches walk the direct children by index and go deeper through a child's
 * GetContainer. Moving, replacing and clearing share one order: hold the child, RemoveAt,
 * OnRemoved, then insert if there is something to insert.
 */
#include "model/objects/DoContainer.h"

#include "model/objects/BaseDo.h"
#include "model/objects/text/StoryVisitors.h"

int CDoContainer::IndexOf(const CBaseDo* pObject) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetAt(i) == pObject)
            return i;
    return -1;
}

// Types 1, 3 and 4 need exactly one grant and a count of exactly one for type 2, so two grants
// answer false; type 2 itself accepts any count but zero.
bool CDoContainer::HasStoryPermission(int type) const
{
    const int granted = CStoryPermissionCounter::Count(*this, type);
    const int holdingText = granted == 0 ? 0 : CStoryPermissionCounter::Count(*this, 2);
    if (granted == 0)
        return false;
    switch (type) {
    case 0:
        return granted == 1 && holdingText == 0;
    case 1:
    case 3:
    case 4:
        return granted == 1 && holdingText == 1;
    case 2:
        return true;
    default:
        return false;
    }
}

CTextAtt* CDoContainer::FindTextAtt() const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild != nullptr && pChild->GetTextAtt() != nullptr)
            return pChild->GetTextAtt();
    }
    return nullptr;
}

void CDoContainer::Add(CBaseDo* pObject)
{
    InsertAt(CBaseDoPtr(pObject), GetCount());
}

void CDoContainer::TakeAccepted(CDoContainer& source, bool copy)
{
    // Moving a list into itself would append each accepted child again at the end and never
    // finish, since GetCount is read every round.
    if (&source == this)
        return;
    for (int i = 0; i < source.GetCount();) {
        CBaseDoPtr child = source.GetAt(i);
        if (!child || !CanAccept(child)) {
            ++i;
            continue;
        }
        if (copy) {
            CBaseDoPtr clone = child->Clone();
            if (clone)
                Add(clone);
            ++i;
        } else {
            // The next child slides into slot i, so i stays. With A, B, C and B refused, A goes at
            // 0, B is passed at 0, C goes at 1, and B remains.
            source.RemoveAt(i);
            source.OnRemoved(child);
            Add(child);
        }
    }
}

void CDoContainer::AddAccepted(CBaseDoVector& objects, bool copy)
{
    for (size_t i = 0; i < objects.size();) {
        CBaseDoPtr object = objects[i];
        if (!object || !CanAccept(object)) {
            ++i;
            continue;
        }
        if (copy) {
            CBaseDoPtr clone = object->Clone();
            if (clone)
                Add(clone);
            ++i;
        } else {
            // The local reference keeps the object alive once the vector's own is erased, and i
            // then already names the next entry.
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            Add(object);
        }
    }
}

void CDoContainer::InsertAt(const CBaseDoPtr&, int)
{
    // A bare list holds nothing; the reference is simply dropped.
}

void CDoContainer::Remove(CBaseDo* pObject)
{
    const int index = IndexOf(pObject);
    if (index >= 0)
        RemoveAt(index);
}

void CDoContainer::ReplaceWithList(CBaseDo* pOld, const CBaseDoVector& objects)
{
    const int index = IndexOf(pOld);
    if (index < 0)
        return;
    // Keeps the old object alive through OnRemoved, as the list's reference may have been the
    // last.
    const CBaseDoPtr old = pOld;
    RemoveAt(index);
    OnRemoved(old);
    // Replacing index 2 with three objects puts them at 2, 3 and 4 in vector order; an empty
    // vector just removes the old one.
    int at = index;
    for (const CBaseDoPtr& object : objects)
        InsertAt(object, at++);
}

void CDoContainer::Replace(CBaseDo* pOld, CBaseDo* pNew)
{
    const int index = IndexOf(pOld);
    if (index < 0)
        return;
    const CBaseDoPtr old = pOld;
    RemoveAt(index);
    OnRemoved(old);
    InsertAt(CBaseDoPtr(pNew), index);
}

void CDoContainer::RemoveAll()
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CBaseDoPtr child = GetAt(i);
        RemoveAt(i);
        OnRemoved(child);
    }
}

void CDoContainer::RemoveEmpty()
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CBaseDoPtr child = GetAt(i);
        if (!child || child->IsDegenerate()) {
            RemoveAt(i);
            // A null entry reaches OnRemoved as null, so an override has to cope with that.
            OnRemoved(child);
        }
    }
}

// Climbs through GetOwnerParent until an override does the work; a list with no parent ends the
// call with nothing done.
void CDoContainer::Relayout()
{
    if (CDoContainer* pParent = GetOwnerParent())
        pParent->Relayout();
}

void CDoContainer::SetDocumentRoot(Story::CRoot* pRoot)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CBaseDo* pChild = GetAt(i))
            pChild->SetDocumentRoot(pRoot);
}

CBaseDo* CDoContainer::FindFirstOfClass(const CRuntimeClass* pClass)
{
    // The cast picks the const overload; without it this would call itself without end.
    return const_cast<CBaseDo*>(static_cast<const CDoContainer*>(this)->FindFirstOfClass(pClass));
}

const CBaseDo* CDoContainer::FindFirstOfClass(const CRuntimeClass* pClass) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild != nullptr && pChild->IsKindOf(pClass))
            return pChild;
    }
    // Runs only after every direct child failed: if the first child is a container holding a match
    // and the last child matches itself, the last child wins.
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        const CDoContainer* pList = pChild != nullptr ? pChild->GetContainer() : nullptr;
        if (pList != nullptr)
            if (const CBaseDo* pFound = pList->FindFirstOfClass(pClass))
                return pFound;
    }
    return nullptr;
}

int CDoContainer::CountOfClass(const CRuntimeClass* pClass) const
{
    int n = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild == nullptr)
            continue;
        // A match is not looked into: a matching container with two matching children adds 1, not
        // 3.
        if (pChild->IsKindOf(pClass))
            ++n;
        else if (const CDoContainer* pList = pChild->GetContainer())
            n += pList->CountOfClass(pClass);
    }
    return n;
}

void CDoContainer::SetFlagAll(int bit, bool on)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CBaseDo* pChild = GetAt(i))
            pChild->SetFlag(bit, on);
}

bool CDoContainer::AnyChildHasFlag(int bit) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild != nullptr && pChild->HasFlag(bit))
            return true;
    }
    return false;
}

bool CDoContainer::AllChildrenHaveFlag(int bit) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild != nullptr && !pChild->HasFlag(bit))
            return false;
    }
    return true;
}

bool CDoContainer::AnyChildHas3dEffects() const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (pChild != nullptr && pChild->Has3dEffects())
            return true;
    }
    return false;
}

bool CDoContainer::IsTextLayoutCurrent() const
{
    // Text frames lay themselves out with the text engine; without a frame
    // there is no layout to be current.
    return HasStoryPermission(4) && FindTextAtt() != nullptr;
}

bool CDoContainer::IsWithin(const CBaseDo* pObject) const
{
    for (const CDoContainer* p = this; p != nullptr;) {
        // Casts across to the holder's other base. A list whose holder is no drawing object, such
        // as a layer, ends the climb with false.
        const CBaseDo* pOwner = dynamic_cast<const CBaseDo*>(p);
        if (pOwner == nullptr)
            return false;
        if (pOwner == pObject)
            return true;
        p = pOwner->GetParent();
    }
    return false;
}
