// CColourVisitor: receives each colour that a fill, line style or table holds
// (Accept). Every visit does nothing unless overridden; a visitor may change
// the colour it is given.
#pragma once
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CColourVisitor {
public:
    virtual ~CColourVisitor() = default;

    virtual void VisitRGBColour(CRGBColour *) {}
    virtual void VisitCMYKColour(CCMYKColour *) {}
    virtual void VisitMonoColour(CMonoColour *) {}
    virtual void VisitRegistrationColour(CRegistrationColour *) {}
    virtual void VisitRefColour(CRefColour *) {}
};

}  // namespace QuarnGDI
