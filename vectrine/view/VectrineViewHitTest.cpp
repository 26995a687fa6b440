// The drawing view's hit tests: layout positions mapped into the spread of
// the tile under them, tolerances of window pixels converted at the zoom.
#include "view/VectrineView.h"

#include "model/document/GuideVisitor.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/settings/Preferences.h"
#include "model/tiles/TileModel.h"
#include "tools/BaseMt.h"
#include "view/ViewHit.h"
#include "view/hittest/HitTester.h"

namespace {

// Read from the preferences for each object test, so a changed setting counts from the next hit
// test without the view caching it.
bool EditAllLayers()
{
    return CPreferences::Layers().IsEditAllLayers();
}

} // namespace

int CVectrineView::HitTestPoint(const CPoint& layout, bool objectItself, CBaseDoVector& hits) const
{
    return HitTestPointAt(layout, objectItself, hits, nullptr);
}

int CVectrineView::HitTestPointUntil(const CPoint& layout, bool objectItself, CBaseDoVector& hits,
                                     const CHitStop& stop) const
{
    return HitTestPointAt(layout, objectItself, hits, &stop);
}

// Returns the spread under the point even when nothing was hit, and -1 only without a document or
// tiles, so callers must look at hits to learn whether an object was found.
int CVectrineView::HitTestPointAt(const CPoint& layout, bool objectItself, CBaseDoVector& hits,
                                  const CHitStop* pStop) const
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return -1;
    // The spread index and the transform below must come from this same tile, or the point would
    // be tested against the wrong spread's objects.
    const CTile tile = m_pTiles->TileAt(layout.x, layout.y, m_nCurrentSpread);
    const int spread = m_pTiles->GetTileSpread(tile);
    CPoint point = layout;
    // The tile transform runs from spread to layout, hence the inverse; it works in place, on a
    // copy because layout is const.
    TileSpreadToLayout(tile).GetInverse().ApplyTo(point);
    if (pDoc->GetSpread(spread) == nullptr)
        return spread;
    // Converting from pixels keeps the reach constant on screen: if a pixel covers 10 layout
    // units, 6 pixels become 60 units.
    const int tolerance = WindowToLayoutLength(kObjectTolerance);
    if (pStop != nullptr)
        CVHitTesterPoint(EditAllLayers(), point, hits, tolerance, objectItself, *pStop).VisitSpreadAt(pDoc, spread);
    else
        CVHitTesterPoint(EditAllLayers(), point, hits, tolerance, objectItself).VisitSpreadAt(pDoc, spread);
    return spread;
}

int CVectrineView::HitTestRect(const CRect& layout, bool objectItself, CBaseDoVector& hits) const
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return -1;
    // The corner held in left and top alone picks the tile, so a rectangle reaching over several
    // tiles is tested against one spread only.
    const CTile tile = m_pTiles->TileAt(layout.left, layout.top, m_nCurrentSpread);
    const int spread = m_pTiles->GetTileSpread(tile);
    CRect rect = layout;
    TileSpreadToLayout(tile).GetInverse().ApplyToMaxRect(rect);
    // Guarantees ordered edges for the tester: left 50 and right 20 become 20 and 50.
    rect.NormalizeRect();
    CVHitTesterRect tester(EditAllLayers(), rect, hits, objectItself);
    if (pDoc->GetSpread(spread) != nullptr)
        tester.VisitSpreadAt(pDoc, spread);
    return spread;
}

int CVectrineView::HitTestGuide(const CPoint& layout, CGuides*& pGuides, int& index) const
{
    // Cleared before the first return, so a caller without a document or a hit gets null and -1,
    // not stale values.
    pGuides = nullptr;
    index = -1;
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return -1;
    const CTile tile = m_pTiles->TileAt(layout.x, layout.y, m_nCurrentSpread);
    const int spread = m_pTiles->GetTileSpread(tile);
    CPoint point = layout;
    TileSpreadToLayout(tile).GetInverse().ApplyTo(point);
    CVHitTesterGuide tester(point, WindowToLayoutLength(kGuideTolerance));
    if (pDoc->GetSpread(spread) != nullptr)
        tester.VisitSpreadAt(pDoc, spread);
    pGuides = tester.GetGuides();
    index = pGuides != nullptr ? tester.GetIndex() : -1;
    return spread;
}

int CVectrineView::HitTestPageHint(const CPoint& layout, CPageHints*& pHints, int& index) const
{
    pHints = nullptr;
    index = -1;
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return -1;
    // The marker's size is fixed in window pixels, so its square in layout units grows as the view
    // zooms out.
    const int marker = WindowToLayoutLength(kPageHintSize);
    const CTile tile = m_pTiles->TileAt(layout.x, layout.y, m_nCurrentSpread);
    const int spread = m_pTiles->GetTileSpread(tile);
    CPoint point = layout;
    TileSpreadToLayout(tile).GetInverse().ApplyTo(point);
    CVHitTesterPageHints tester(point, CSize(marker, marker));
    if (pDoc->GetSpread(spread) != nullptr)
        tester.VisitSpreadAt(pDoc, spread);
    pHints = tester.GetPageHints();
    index = pHints != nullptr ? tester.GetIndex() : -1;
    return spread;
}

// Objects win over tool parts: the current tool is asked only when no object lies under the point,
// and it then starts from a reset hit.
void CVectrineView::GetObjectAtPoint(const CPoint& layout, CViewHit& hit) const
{
    CBaseDoVector hits;
    const int spread = HitTestPointUntil(layout, false, hits, CHitStop());
    if (!hits.empty()) {
        hit.m_nKind = CViewHit::Object;
        hit.m_object = hits.front();
        hit.m_nSpread = spread;
        return;
    }
    hit = CViewHit();
    if (m_pTool != nullptr)
        m_pTool->HitTestToolPart(const_cast<CVectrineView*>(this), layout, hit);
}

// Never asks the tool, and on a miss leaves hit as the caller passed it.
bool CVectrineView::GetObjectAtPointOnly(const CPoint& layout, CViewHit& hit) const
{
    CBaseDoVector hits;
    const int spread = HitTestPointUntil(layout, false, hits, CHitStop());
    if (hits.empty())
        return false;
    hit.m_nKind = CViewHit::Object;
    hit.m_object = hits.front();
    hit.m_nSpread = spread;
    return true;
}

bool CVectrineView::GetObjectAtPointIf(const CPoint& layout, CViewHit& hit) const
{
    CBaseDoVector hits;
    const int spread = HitTestPointUntil(layout, false, hits, CHitStop());
    // Only the first object found is judged; if it lacks the permission the test fails, without
    // trying objects beneath it. The empty check must come first, since front() needs an element.
    if (hits.empty() || !hits.front()->HasStoryPermission(2))
        return false;
    hit.m_nKind = CViewHit::Object;
    hit.m_object = hits.front();
    hit.m_nSpread = spread;
    return true;
}
