// The drawing objects' side of the object visitor's double dispatch.
#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/ObjectVisitor.h"

void CBaseDo::AcceptVisitor(CObjectVisitor& visitor)
{
    visitor.VisitWholeObject(this);
}

void CBaseDo::AcceptVisitorLeaf(CObjectVisitor& visitor)
{
    visitor.VisitObject(this);
}

void CBaseDo::VisitObservers(CObjectVisitor& visitor)
{
    // Visits a copy, since a visitor that adds or removes observers would change the object's own
    // list and invalidate the loop's iterators.
    const CBaseDoVector observers = GetObservers();
    for (const CBaseDoPtr& observer : observers)
        if (observer)
            visitor.VisitObject(observer);
}

// Passes on the children in place of the group itself.
void CGroupDo::AcceptVisitorLeaf(CObjectVisitor& visitor)
{
    visitor.VisitChildren(this);
}
