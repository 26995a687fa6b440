// The drawing objects' side of the object visitor's double dispatch.
#include "objects/BaseDo.h"
#include "objects/GroupDo.h"

#if __has_include("core/ObjectVisitor.h")
#include "core/ObjectVisitor.h"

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
// Until the document's visitor is part of the build there is nothing to
// dispatch to.
void CBaseDo::AcceptVisitor(CObjectVisitor&) {}
void CBaseDo::AcceptVisitorLeaf(CObjectVisitor&) {}
void CBaseDo::VisitObservers(CObjectVisitor&) {}
void CGroupDo::AcceptVisitorLeaf(CObjectVisitor&) {}
#endif
