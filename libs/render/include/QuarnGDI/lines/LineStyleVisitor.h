// CLineStyleVisitor: receives what a line style generates for a path
// (CLineStyle::Generate). A stroke comes as pieces: the polygons of a piece
// (VisitPolygon, closed rings in document units) are to be filled together
// with the winding rule, and Flush ends the piece. Chain styles place
// elements instead (VisitChainElement). VisitOutline hands a finished
// outline at once; the library's own styles do not use it. Every visit does
// nothing unless overridden.
#pragma once
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CLineStyleVisitor {
public:
    virtual ~CLineStyleVisitor() = default;

    virtual void VisitOutline(const Q2DOutline &) {}
    virtual void VisitPolygon(const Q2DArrayPoint &) {}
    // Element index of the chain placed by placement (element space -> document).
    virtual void VisitChainElement(const CChain &, int, const Q2DLtGeneral &) {}
    virtual void Flush() {}
};

}  // namespace QuarnGDI
