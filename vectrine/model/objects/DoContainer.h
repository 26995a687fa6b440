// CDoContainer: the child list through which layers, the selection, container
// objects and combined curves expose the drawing objects they hold. A second
// base class: holders keep the children themselves and forward to them here.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>

class CDoContainer
{
public:
    virtual ~CDoContainer() = default;

    // The holder's run-time class (null for a bare list).
    virtual CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    // The drawing object that holds the list (a container or combined
    // curves), null for a layer, the selection or a bare list: what a cast
    // across the holder's bases finds, without its search.
    virtual CBaseDo* GetHolderObject() { return nullptr; }
    virtual int GetCount() const { return 0; }
    virtual CBaseDo* GetAt(int index) { return GetItem(index); }
    virtual CBaseDo* GetAt(int index) const { return GetItem(index); }
    // -1 when the object is not a child.
    virtual int IndexOf(const CBaseDo* pObject) const;
    virtual bool CanAccept(CBaseDo*) { return true; }
    virtual bool HasStoryPermission(int type) const;
    virtual bool IsObjectHolder(int) const { return false; }
    virtual CTextAtt* FindTextAtt() const;
    // Appends (InsertAt at the end).
    virtual void Add(CBaseDo* pObject);
    // Accepted children of source are cloned (copy) or moved here; the rest stay.
    virtual void TakeAccepted(CDoContainer& source, bool copy);
    // The same over a vector: moved entries are erased from it.
    virtual void AddAccepted(CBaseDoVector& objects, bool copy);
    virtual void InsertAt(const CBaseDoPtr& object, int index);
    virtual void OnChildrenChanged() {}
    virtual void RemoveAt(int) {}
    // Nothing when the object is not a child.
    virtual void Remove(CBaseDo* pObject);
    // Both change nothing when old is not a child.
    virtual void ReplaceWithList(CBaseDo* pOld, const CBaseDoVector& objects);
    virtual void Replace(CBaseDo* pOld, CBaseDo* pNew);
    virtual void OnRemoved(CBaseDo*) {}
    // The bounds of a child, or of anything inside it, may have changed.
    virtual void OnObjectBoundsInvalid(CBaseDo*) {}
    virtual void RemoveAll();
    // Drops null and degenerate children, last first.
    virtual void RemoveEmpty();
    virtual void Relayout();
    virtual void SetDocumentRoot(Story::CRoot* pRoot);
    virtual CBaseDo* GetItem(int) const { return nullptr; }
    virtual CDoContainer* GetOwnerParent() const { return nullptr; }

    // First child of the class; when no direct child matches, each child
    // list below is searched in order with the same rule.
    CBaseDo* FindFirstOfClass(const CRuntimeClass* pClass);
    const CBaseDo* FindFirstOfClass(const CRuntimeClass* pClass) const;
    // Children of the class; a child of another class counts its own.
    int CountOfClass(const CRuntimeClass* pClass) const;
    void SetFlagAll(int bit, bool on);
    bool AnyChildHasFlag(int bit) const;
    // True for an empty list.
    bool AllChildrenHaveFlag(int bit) const;
    bool AnyChildHas3dEffects() const;
    // Whether the object owns this list or any list above it, so that
    // adding it here would put it inside itself.
    bool IsWithin(const CBaseDo* pObject) const;
    bool IsTextLayoutCurrent() const;
};
