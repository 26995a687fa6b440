// The one walk over the document's structure: spreads first to last; in each
// spread the web layer, then the layers from last to first; in each list the
// children from the last index to the first, depth first. Concrete visitors
// override the one or two operations where they do their work.
//
// The leaf walk opens groups (and portholes) and hands every other object to
// VisitObject; the whole-object walk hands each object of a list to
// VisitWholeObject unopened.
#pragma once

#include "model/objects/ObjectsForward.h"

class CVectrineDoc;
class CSpread;
class CLayer;
class CWebLayer;
class CSelection;

class CObjectVisitor
{
public:
    virtual ~CObjectVisitor() = default;

    virtual void VisitDocument(CVectrineDoc* pDoc);
    virtual void VisitSpread(CSpread* pSpread);
    virtual void VisitSpreadAt(CVectrineDoc* pDoc, int index);
    virtual void VisitLayer(CLayer* pLayer);
    virtual void VisitSelection(CSelection* pSelection);
    virtual void VisitWebLayer(CWebLayer* pWebLayer);
    virtual void VisitWholeChildrenOf(CBaseDo* pObject);
    virtual void VisitChildrenOf(CBaseDo* pObject);
    virtual void VisitWholeObjects(CDoContainer* pList);
    virtual void VisitChildren(CDoContainer* pList);
    virtual void VisitWholeObject(CBaseDo*) {}
    virtual void VisitObject(CBaseDo*) {}
};
