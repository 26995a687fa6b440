// CGetObjectsLineVisitor: turns the pieces a line style generates for an
// object's path into drawing objects in a target group: closed shapes filled
// with the object's line fill and drawn without a line, and for a chain line
// drawn from a display list, the list's objects placed along the path.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <QuarnGDI/lines/ObjectsLineVisitor.h>

class CDoContainer;
class CFilledDo;

class CGetObjectsLineVisitor : public QuarnGDI::CObjectsLineVisitor
{
public:
    CGetObjectsLineVisitor(CDoContainer& target, const CFilledDo& source) : m_target(target), m_source(source) {}

    void VisitChainElement(const QuarnGDI::CChain& chain, int element, const Q2DLtGeneral& placement) override;
    void VisitOutline(const Q2DOutline& outline) override;

protected:
    void OnPiece(const Q2DPolyPolygon& polygons) override;

private:
    CDoContainer& m_target;
    const CFilledDo& m_source;
};
