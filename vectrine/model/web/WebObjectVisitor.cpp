/*
 * Filters an object walk down to hotspots and image slices, then either answers whether one exists
 * or feeds them to the HTML generator. VisitObject drops null pointers, so the VisitWebObject
 * overrides can count on a real object. The existence visitors keep their answer between walks, so
 * a new question needs a new visitor.
 */
#include "model/web/WebObjectVisitor.h"

#include "model/web/HTMLGenerator.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/selection/Selection.h"

void CWebObjectVisitor::VisitObject(CBaseDo* pObject)
{
    if (pObject != nullptr)
        VisitWebObject(pObject);
}

void CWebExistanceVisitor::VisitWebObject(CBaseDo* pObject)
{
    if (m_bFound)
        return;
    const bool wanted = m_pWanted != nullptr ? pObject->IsKindOf(m_pWanted) != FALSE : pObject->IsKindOf(RUNTIME_CLASS(CWebDo)) != FALSE;
    if (!wanted)
        return;
    CRect common;
    // An empty rectangle sets no limit on place. Otherwise the overlap must have some area: bounds
    // from 0 to 100 and from 100 to 200 only touch and do not count.
    if (m_rect.IsRectEmpty() || common.IntersectRect(m_rect, pObject->GetBoundsRect(1)))
        m_bFound = true;
}

CImageSliceExistanceVisitor::CImageSliceExistanceVisitor() : CWebExistanceVisitor(RUNTIME_CLASS(CImageSliceDo)) {}

CImageMapExistanceVisitor::CImageMapExistanceVisitor() : CWebExistanceVisitor(RUNTIME_CLASS(CImageMapDo)) {}

void CImageSliceAddVisitor::VisitSpread(CSpread* pSpread)
{
    m_pSpread = pSpread;
    CWebObjectVisitor::VisitSpread(pSpread);
}

void CImageSliceAddVisitor::VisitSelection(CSelection* pSelection)
{
    // The selection's spread holds for this walk only; the earlier one is put back for objects
    // visited later.
    CSpread* pSaved = m_pSpread;
    if (CVectrineDoc* pDoc = pSelection != nullptr ? pSelection->GetDocument() : nullptr)
        m_pSpread = pDoc->GetSpread(pSelection->GetSpreadIndex());
    CWebObjectVisitor::VisitSelection(pSelection);
    m_pSpread = pSaved;
}

void CImageSliceAddVisitor::VisitWebObject(CBaseDo* pObject)
{
    if (CImageSliceDo* pSlice = dynamic_cast<CImageSliceDo*>(pObject))
        m_generator.AddSlice(m_pSpread, pSlice);
}

void CImageMapAddVisitor::VisitWebObject(CBaseDo* pObject)
{
    CImageMapDo* pMap = dynamic_cast<CImageMapDo*>(pObject);
    if (pMap == nullptr)
        return;
    // A hotspot without an outline marks no area.
    try {
        m_generator.AddHotspot(pMap);
    } catch (CException* e) {
        e->Delete();
    }
}
