// Fills what a pen's line style makes of a path into the drawing context: a
// finished outline at once, the polygons of a piece together with the
// winding rule when the piece ends. Chain elements are not drawn.
#pragma once

#include <QuarnGDI/lines/ObjectsLineVisitor.h>

namespace QuarnAV {

class CGDIContext;

class CLineDrawer : public QuarnGDI::CObjectsLineVisitor
{
public:
    explicit CLineDrawer(CGDIContext& context) : m_context(context) {}

    void VisitOutline(const Q2DOutline& outline) override;

protected:
    void OnPiece(const Q2DPolyPolygon& piece) override;

private:
    CGDIContext& m_context;
};

} // namespace QuarnAV
