/*
 * Walks the document's objects and swaps combinations and older pictures for curve objects in the
 * same parent. For each swap the replacement is built first, connectors glued to the old object
 * are moved to it, and the parent then exchanges the two. A second visitor fits the fills of
 * objects marked as coming from an older file to their real bounds.
 */
#include "model/tables/legacy/ConvertOldObjects.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmapHq.h"
#include "model/objects/CombineDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/pictures/DIBitmap.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/Fill.h>

#include <cstring>
#include <memory>

namespace {

// Must run while the old object can still list its observers. The visitor takes the new object
// first and the old one second.
void MoveConnectors(CBaseDo* pOld, CBaseDo* pNew)
{
    CConvertOldObjectsVisitor::CObserverVisitor observers(pNew, pOld);
    pOld->VisitObservers(observers);
}

// The picture of an older picture object as a bitmap of the rendering library.
Kernel::CPtr<QuarnGDI::CLtBitmap> PictureBitmap(const CDIBitmap& picture)
{
    // A null result means that the picture could not be read; the caller then falls back on the
    // default bitmap.
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    if (!picture.IsValid() || picture.GetDibSize() == 0)
        return bitmap;
    // The block belongs to this function and is freed on the way out, whether or not the bitmap
    // could be made from it.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, picture.GetDibSize());
    if (block == nullptr)
        return bitmap;
    if (void* pBytes = ::GlobalLock(block)) {
        std::memcpy(pBytes, picture.GetDib(), picture.GetDibSize());
        ::GlobalUnlock(block);
        bitmap = new QuarnGDI::CLtBitmap;
        if (!bitmap->CreateFromHglobal(block) || !bitmap->IsValid())
            bitmap = nullptr;
    }
    ::GlobalFree(block);
    return bitmap;
}

void ConvertCombination(CCombineDo* pCombine)
{
    CDoContainer* pParent = pCombine->GetParent();
    if (pParent == nullptr)
        return;
    // This reference keeps the combination alive while its parent lets go of it.
    const CBaseDoPtr keep(pCombine);
    CBaseDoVector curves;
    pCombine->ConvertToCurves(curves);
    // A combination without curves leaves nothing to glue connectors to.
    if (!curves.empty())
        MoveConnectors(pCombine, curves.back().Get());
    pParent->ReplaceWithList(pCombine, curves);
}

void ConvertPicture(CBitmapDo* pPicture)
{
    CDoContainer* pParent = pPicture->GetParent();
    if (pParent == nullptr)
        return;
    const CBaseDoPtr keep(pPicture);
    // The same rectangle serves the curve, the fill and the fill's controls, which keeps the
    // picture in register with its outline.
    const CRect bounds = pPicture->GetBoundsRect(0);
    Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(pPicture->GetOutline()));
    curve->SetBounds(bounds);
    // Equal pictures share one entry of the bitmap table; a picture that
    // cannot be read shows the table's default.
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = PictureBitmap(pPicture->GetPicture());
    CSharedBitmap* pShared = CBitmapTableVn::Instance().AddPicture(bitmap.Get());
    CFillSharedBitmapHq fill(pShared != nullptr ? pShared : CBitmapTableVn::Instance().GetDefault(), bounds);
    // The picture covers the bounds exactly; the fill stays untouched, so it
    // draws from the full picture.
    const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
    // The controls are the centre, the middle of the right side and the middle of the top. Bounds
    // of (0, 0, 100, 60) give (50, 30), (100, 30) and (50, 0).
    fill.SetControlsForTiling(Q2DDblPoint(cx, cy), Q2DDblPoint(bounds.right, cy), Q2DDblPoint(cx, bounds.top));
    curve->SetFill(fill, false, true);
    MoveConnectors(pPicture, curve.Get());
    pParent->Replace(pPicture, curve.Get());
}

} // namespace

void CConvertOldObjectsVisitor::VisitObject(CBaseDo* pObject)
{
    // A converted object is not descended into, since it has just been replaced; other objects
    // pass the visit on to their children.
    if (auto* pCombine = dynamic_cast<CCombineDo*>(pObject))
        ConvertCombination(pCombine);
    else if (auto* pPicture = dynamic_cast<CBitmapDo*>(pObject))
        ConvertPicture(pPicture);
    else
        VisitChildrenOf(pObject);
}

void CConvertOldObjectsVisitor::CObserverVisitor::VisitObject(CBaseDo* pObject)
{
    auto* pConnector = dynamic_cast<CConnectorDo*>(pObject);
    if (pConnector == nullptr)
        return;
    // The loop goes on after a match because both ends may be glued to the same object. The
    // connection point is read before Connect changes the end.
    for (int end = 0; end < pConnector->GetEndCount(); ++end)
        if (pConnector->GetConnectedObject(end) == m_pOld)
            pConnector->Connect(end, m_pNew, pConnector->GetConnectionPoint(end));
}

void CFinaliseConvertFsBaseVisitor::VisitObject(CBaseDo* pObject)
{
    VisitChildrenOf(pObject);
    auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
    if (pFilled == nullptr || !pFilled->IsOlderFile())
        return;
    // The fill is changed on a copy and then set again, so the object is told of the change.
    const std::unique_ptr<QuarnGDI::CFill> fill(pFilled->GetFill(false, false).Clone());
    fill->Transform(QuarnGDI::CFill::GetDefaultControlRect(), pFilled->GetBoundsRect(2));
    pFilled->SetFill(*fill, false, true);
}
