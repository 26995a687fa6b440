/*
 * Walks document, spreads, layers and lists through virtual steps, each calling the next, so an
 * override that does not call its base version ends the walk below that point. At a list the child
 * takes over: its AcceptVisitor or AcceptVisitorLeaf decides what is called next.
 */
#include "model/objects/ObjectVisitor.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/web/WebLayer.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/selection/Selection.h"

void CObjectVisitor::VisitDocument(CVectrineDoc* pDoc)
{
    // The count is read again after each spread: a visitor may add spreads.
    for (int i = 0; i < pDoc->GetSpreadCount(); ++i)
        VisitSpread(pDoc->GetSpread(i));
}

void CObjectVisitor::VisitSpread(CSpread* pSpread)
{
    if (CWebLayer* pWeb = pSpread->GetWebLayer())
        pWeb->Accept(*this);
    // The count is read once, so a layer appended during the walk is not visited.
    const int count = pSpread->GetLayerCount();
    for (int i = count - 1; i >= 0; --i)
        pSpread->GetLayer(i)->Accept(*this);
}

void CObjectVisitor::VisitSpreadAt(CVectrineDoc* pDoc, int index)
{
    VisitSpread(pDoc->GetSpread(index));
}

void CObjectVisitor::VisitLayer(CLayer* pLayer)
{
    VisitChildren(pLayer);
}

void CObjectVisitor::VisitSelection(CSelection* pSelection)
{
    VisitChildren(pSelection);
}

void CObjectVisitor::VisitWebLayer(CWebLayer* pWebLayer)
{
    VisitLayer(pWebLayer);
}

void CObjectVisitor::VisitWholeChildrenOf(CBaseDo* pObject)
{
    // A null object, or one without a list, has nothing below it to visit.
    if (CDoContainer* pList = pObject ? pObject->GetDoContainer() : nullptr)
        VisitWholeObjects(pList);
}

void CObjectVisitor::VisitChildrenOf(CBaseDo* pObject)
{
    if (CDoContainer* pList = pObject ? pObject->GetDoContainer() : nullptr)
        VisitChildren(pList);
}

void CObjectVisitor::VisitWholeObjects(CDoContainer* pList)
{
    if (!pList)
        return;
    const int count = pList->GetCount();
    for (int i = count - 1; i >= 0; --i)
        if (CBaseDo* pChild = pList->GetAt(i))
            pChild->AcceptVisitor(*this);
}

void CObjectVisitor::VisitChildren(CDoContainer* pList)
{
    if (!pList)
        return;
    const int count = pList->GetCount();
    // Going down lets a visitor remove the child it is at without another being skipped: with 3
    // children, removing index 2 leaves 1 and 0 in place.
    for (int i = count - 1; i >= 0; --i)
        if (CBaseDo* pChild = pList->GetAt(i))
            pChild->AcceptVisitorLeaf(*this);
}
