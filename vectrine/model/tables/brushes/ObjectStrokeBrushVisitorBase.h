// The base of the visitors that find brush strokes: every object the walk
// reaches is opened when it holds others, then handed on when it is a
// filled object whose line style is a brush stroke.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CFilledDo;

class CObjectStrokeBrushVisitorBase : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

protected:
    virtual void VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle) = 0;
};
