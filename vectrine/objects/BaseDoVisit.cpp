// The drawing objects' side of the object visitor's double dispatch. The
// visitor belongs to the document's core; until it is part of the build the
// accept operations have nothing to dispatch to.
#include "objects/BaseDo.h"
#include "objects/GroupDo.h"

#define VN_OBJECT_VISITOR_HEADER "core/ObjectVisitor.h"
#if __has_include(VN_OBJECT_VISITOR_HEADER)
#include VN_OBJECT_VISITOR_HEADER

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
    const CBaseDoVector observers = m_observers;
    for (const CBaseDoPtr& observer : observers)
        if (observer)
            visitor.VisitObject(observer);
}

void CGroupDo::AcceptVisitorLeaf(CObjectVisitor& visitor)
{
    visitor.VisitChildren(this);
}

#else
void CBaseDo::AcceptVisitor(CObjectVisitor&) {}
void CBaseDo::AcceptVisitorLeaf(CObjectVisitor&) {}
void CBaseDo::VisitObservers(CObjectVisitor&) {}
void CGroupDo::AcceptVisitorLeaf(CObjectVisitor&) {}
#endif
