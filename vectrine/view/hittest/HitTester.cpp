#include "view/hittest/HitTester.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/web/WebLayer.h"
#include "model/objects/BaseDo.h"

#include <algorithm>

namespace {

constexpr int kLocked = 0x1;
constexpr int kVisible = 0x4;

} // namespace

void CVHitTester::VisitSpread(CSpread* pSpread)
{
    m_pSpread = pSpread;
    if (pSpread != nullptr)
        CObjectVisitor::VisitSpread(pSpread);
}

void CVHitTester::VisitLayer(CLayer* pLayer)
{
    if (pLayer == nullptr)
        return;
    const int flags = pLayer->GetFlags();
    if (dynamic_cast<CWebLayer*>(pLayer) != nullptr) {
        if ((flags & kVisible) != 0)
            CObjectVisitor::VisitLayer(pLayer);
        return;
    }
    const bool current = m_pSpread != nullptr && m_pSpread->GetCurrentLayer() == pLayer;
    if ((m_bAllLayers || current) && (flags & kLocked) == 0 && (flags & kVisible) != 0)
        CObjectVisitor::VisitLayer(pLayer);
}

void CVHitTester::Report(CBaseDo* pObject)
{
    if (!m_bReportedFilled) {
        for (const CBaseDoPtr& object : m_results)
            m_reported.insert(object.Get());
        m_bReportedFilled = true;
    }
    if (m_reported.insert(pObject).second)
        m_results.emplace_back(pObject);
}

void CVHitTesterPoint::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr || !pObject->HitTest(m_point, m_nTolerance))
        return;
    if (m_bObjectItself) {
        Report(pObject);
        return;
    }
    CBaseDo* pContainer = pObject->GetOutermostContainer(true);
    if (pContainer == nullptr)
        Report(pObject);
    else if (pContainer->HitTest(m_point, m_nTolerance))
        Report(pContainer);
}

void CVHitTesterRect::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr)
        return;
    const CRect& bounds = pObject->GetBoundsRect(0);
    if (!m_rect.PtInRect(bounds.TopLeft()) || !m_rect.PtInRect(bounds.BottomRight()))
        return;
    CBaseDo* pContainer = m_bObjectItself ? nullptr : pObject->GetOutermostContainer(true);
    Report(pContainer != nullptr ? pContainer : pObject);
}
