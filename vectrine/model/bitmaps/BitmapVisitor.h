// An object visitor that looks for the shared bitmaps objects use: each
// object's children first, then a filled object's fill, line fill and
// transparency are offered to AddFill and AddTransparency, which hand the
// shared bitmap of a shared-bitmap fill to AddBitmap.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CSharedBitmap;

class CBitmapVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

    virtual void AddFill(const QuarnGDI::CFill* pFill);
    virtual void AddTransparency(const QuarnGDI::CFill* pFill);
    virtual void AddBitmap(CSharedBitmap*) {}
};
