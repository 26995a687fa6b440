// CVObjectFlat: the leaf objects of a group, first to last, with every
// nested group opened. Tab walks a group's members through this list.
#pragma once

#include "model/objects/ObjectVisitor.h"

class CVObjectFlat : public CObjectVisitor
{
public:
    // Collects the leaves of the object (the object itself when it is no group).
    void Flatten(CBaseDo& object);
    const CBaseDoVector& GetObjects() const { return m_objects; }

    void VisitChildrenOf(CBaseDo* pObject) override;

private:
    CBaseDoVector m_objects;
};
