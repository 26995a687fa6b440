/*
 * Sorts fills by run-time type, so a class derived from the shared-bitmap fill is found too, and a
 * null or other fill is passed over. AddBitmap can receive the same bitmap many times, and null
 * when a fill has none.
 */
#include "model/bitmaps/BitmapVisitor.h"

#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/objects/FilledDo.h"

void CBitmapVisitor::VisitObject(CBaseDo* pObject)
{
    VisitChildrenOf(pObject);
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject)) {
        AddFill(&pFilled->GetFill(false, false));
        AddFill(&pFilled->GetLineFill());
        AddTransparency(&pFilled->GetTransparency());
    }
}

void CBitmapVisitor::AddFill(const QuarnGDI::CFill* pFill)
{
    if (const auto* pShared = dynamic_cast<const CFillSharedBitmap*>(pFill))
        AddBitmap(pShared->GetSharedBitmap());
}

void CBitmapVisitor::AddTransparency(const QuarnGDI::CFill* pFill)
{
    if (const auto* pShared = dynamic_cast<const CTransparencySharedBitmap*>(pFill))
        AddBitmap(pShared->GetSharedBitmap());
}
