/*
 * Collects the objects of a spread that lie under a point or inside a rectangle. A spread's visit
 * first notes what the caller's result vector already holds, then each eligible layer offers the
 * objects its index finds near the search rectangle, last position first. The subclasses make the
 * exact test and hand their hits to Report, which drops duplicates and, in a walk with a stop,
 * raises the flag that ends the loops.
 */
#include "view/hittest/HitTester.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/web/WebLayer.h"
#include "model/objects/BaseDo.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int kLocked = 0x1;
constexpr int kVisible = 0x4;

} // namespace

CVHitTester::CVHitTester(bool allLayers, CBaseDoVector& results, bool objectItself)
    : m_bAllLayers(allLayers), m_results(results), m_bObjectItself(objectItself)
{
    NoteListedBefore();
}

// Adds only the entries appended since the last call, so one tester can walk several spreads into
// the same vector. It relies on the vector only growing in between.
void CVHitTester::NoteListedBefore()
{
    for (size_t i = m_nKnown; i < m_results.size(); ++i)
        m_listedBefore.Insert(m_results[i].Get());
    m_nKnown = m_results.size();
    StartVisit();
}

void CVHitTester::StartVisit()
{
    m_nVisitFirst = m_nVisitSetEnd = m_results.size();
    if (!m_visitSet.IsEmpty())
        m_visitSet = CAddressSet();
}

void CVHitTester::VisitSpread(CSpread* pSpread)
{
    m_pSpread = pSpread;
    NoteListedBefore();
    if (pSpread != nullptr)
        CObjectVisitor::VisitSpread(pSpread);
}

void CVHitTester::VisitLayer(CLayer* pLayer)
{
    if (pLayer == nullptr || m_bDone)
        return;
    const int flags = pLayer->GetFlags();
    // A web layer is judged by its visible flag alone; neither the lock nor the current layer
    // counts here.
    if (dynamic_cast<CWebLayer*>(pLayer) != nullptr) {
        if ((flags & kVisible) != 0)
            VisitObjectsNear(pLayer);
        return;
    }
    const bool current = m_pSpread != nullptr && m_pSpread->GetCurrentLayer() == pLayer;
    if ((m_bAllLayers || current) && (flags & kLocked) == 0 && (flags & kVisible) != 0)
        VisitObjectsNear(pLayer);
}

void CVHitTester::VisitObjectsNear(CLayer* pLayer)
{
    std::vector<int> positions;
    pLayer->FindObjectsNear(GetSearchRect(), positions);
    if (!m_bStops)
        m_results.reserve(m_results.size() + positions.size());
    for (auto it = positions.rbegin(); it != positions.rend() && !m_bDone; ++it)
        if (CBaseDo* pChild = pLayer->GetAt(*it)) {
            StartVisit();
            pChild->AcceptVisitorLeaf(*this);
        }
}

bool CVHitTester::IsListed(const CBaseDo* pObject)
{
    if (!m_listedBefore.IsEmpty() && m_listedBefore.Contains(pObject))
        return true;
    // Within the visit of one of the layer's objects: a few are looked over,
    // many (a big group's children) are kept in a set.
    constexpr size_t kScanned = 16;
    const auto first = m_results.begin() + static_cast<std::ptrdiff_t>(m_nVisitFirst);
    if (m_results.size() - m_nVisitFirst <= kScanned)
        return std::find_if(first, m_results.end(), [&](const CBaseDoPtr& o) { return o.Get() == pObject; }) !=
               m_results.end();
    // The set catches up only with entries added since the last look. With 17 entries in this
    // visit all 17 go in; at the next call with 18 only the new one does.
    for (; m_nVisitSetEnd < m_results.size(); ++m_nVisitSetEnd)
        m_visitSet.Insert(m_results[m_nVisitSetEnd].Get());
    return m_visitSet.Contains(pObject);
}

void CVHitTester::Report(CBaseDo* pObject)
{
    if (IsListed(pObject))
        return;
    m_results.emplace_back(pObject);
    if (!m_bStops)
        return;
    // With A, B and C under the point and `pAfter` at A, listing A only clears the pointer. B then
    // ends the walk if it is accepted, and the results hold A and B.
    if (m_stop.pAfter != nullptr) {
        // The objects up to the one the stop waits for are listed as they come.
        if (pObject == m_stop.pAfter)
            m_stop.pAfter = nullptr;
        return;
    }
    if (!m_stop.accept || m_stop.accept(*pObject))
        m_bDone = true;
}

CVHitTesterPoint::CVHitTesterPoint(bool allLayers, const CPoint& point, CBaseDoVector& results, int tolerance,
                                   bool objectItself, const CHitStop& stop)
    : CVHitTesterPoint(allLayers, point, results, tolerance, objectItself)
{
    m_bStops = true;
    m_stop = stop;
    // An object is listed only where its own test hits it: one that is not
    // under the point is never met, so the walk need not wait for it.
    if (m_stop.pAfter != nullptr && !m_stop.pAfter->HitTest(point, tolerance))
        m_stop.pAfter = nullptr;
}

CRect CVHitTesterPoint::GetSearchRect() const
{
    // A hit lies within the bounds grown by the tolerance; a unit to spare.
    const long long grow = std::max(m_nTolerance, 0) + 1LL;
    // The sums are made in 64 bits and then clamped, so a point near the end of the int range
    // cannot wrap round and turn the rectangle inside out.
    const auto clamp = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return CRect(clamp(m_point.x - grow), clamp(m_point.y - grow), clamp(m_point.x + grow), clamp(m_point.y + grow));
}

void CVHitTesterPoint::VisitObject(CBaseDo* pObject)
{
    if (pObject == nullptr || IsDone() || !pObject->HitTest(m_point, m_nTolerance))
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
    // One child inside the marquee is enough to report its container; the container's own bounds
    // are not tested, unlike in the point tester.
    CBaseDo* pContainer = m_bObjectItself ? nullptr : pObject->GetOutermostContainer(true);
    Report(pContainer != nullptr ? pContainer : pObject);
}
