// The conversion of objects that documents of older versions hold and the
// current model keeps otherwise: a combination becomes its curves, an older
// picture object a curve with a bitmap fill. The document runs it over
// itself after reading such a file; connectors follow the new objects.
#pragma once

#include "model/objects/ObjectVisitor.h"

class CConvertOldObjectsVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

    // Moves the connector ends glued to one object to another, at the same
    // connection points.
    class CObserverVisitor : public CObjectVisitor
    {
    public:
        CObserverVisitor(CBaseDo* pNew, CBaseDo* pOld) : m_pNew(pNew), m_pOld(pOld) {}
        void VisitObject(CBaseDo* pObject) override;

    private:
        CBaseDo* m_pNew;
        CBaseDo* m_pOld;
    };
};

// Fits the fills of objects read from the oldest records (laid out for the
// rendering library's default control rectangle) to the objects' bounds with
// effects. Children first.
class CFinaliseConvertFsBaseVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;
};
