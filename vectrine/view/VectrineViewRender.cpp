// The drawing view's rendering: the visible tiles drawn into the screen
// buffer, paint, and what parts of the window and buffer are invalidated.
#include "view/VectrineView.h"

#include "model/document/DocHint.h"
#include "model/document/GuideVisitor.h"
#include "model/document/Layer.h"
#include "model/document/Guides.h"
#include "model/document/PageHint.h"
#include "model/document/PageHints.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextRuns.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StdObjects.h"
#include "model/tiles/TileModel.h"
#include "tools/BaseMt.h"
#include "view/QGdiDrawContext.h"
#include "view/snap/SnapGrid.h"

#include <Q2DDblSize.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

DWORD CVectrineView::GetScreenDrawFlags()
{
    DWORD flags = CQGdiDrawContext::DrawBackdrop | CQGdiDrawContext::DrawObjects;
    if (CPreferences::View().IsShowGuides())
        flags |= CQGdiDrawContext::DrawGuides;
    if (CPreferences::View().IsPageHints())
        flags |= CQGdiDrawContext::DrawPageHints;
    return flags;
}

void CVectrineView::Render(QuarnGDI::CRenderContextStack* pStack)
{
    RenderPasses(pStack, true, true);
}

void CVectrineView::RenderPass(QuarnGDI::CRenderContextStack* pStack, int pass)
{
    RenderPasses(pStack, pass == 0, pass == 1);
}

void CVectrineView::RenderPasses(QuarnGDI::CRenderContextStack* pStack, bool drawing, bool overlays)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pStack == nullptr || pDoc == nullptr || !m_pTiles)
        return;
    CKArrayB<CTile> tiles;
    m_pTiles->TilesInRect(tiles, m_rcVisible, m_nCurrentSpread);
    const bool gridBehind = CPreferences::View().IsGridBehind();
    for (int i = tiles.GetSize() - 1; i >= 0; --i) {
        const CTile& tile = tiles[i];
        const int index = m_pTiles->GetTileSpread(tile);
        CSpread* pSpread = pDoc->GetSpread(index);
        if (pSpread == nullptr)
            continue;
        CQGdiDrawContext context(pStack, GetScreenDrawFlags());
        QuarnGDI::CTransformSession transform(pStack, TileSpreadToLayout(tile));
        // The grid covers the pages, not the pasteboard around them.
        const CRect spreadRect = pSpread->GetBounds();
        const DWORD flags = context.GetPaintFlags();
        if (drawing) {
            pSpread->DrawBackdrop(*pStack, flags);
            if (gridBehind)
                m_pSnapGrid->Draw(pStack, spreadRect);
            pSpread->RenderLayers(*pStack, flags);
        }
        if (overlays) {
            pSpread->RenderOverlays(*pStack, flags);
            if (!gridBehind)
                m_pSnapGrid->Draw(pStack, spreadRect);
        }
    }
}

namespace {

// What drawing an object on the tile threads asks first.
enum class Readiness {
    Refused,  // its drawing writes or needs one thread (effects, chain lines, other kinds)
    Threads,  // its bounds and curves may be filled in on a thread of its own
    Calling,  // a text to lay out, or a group holding one: on the calling thread
};

// Reads only: plain curves (without text inside), connectors, free texts and
// groups of them, without effects or chain lines, may draw on the tile
// threads.
Readiness ReadinessOf(const CBaseDo& object)
{
    if (object.Has3dEffects() || object.HasLayerEffects())
        return Readiness::Refused;
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    if (dynamic_cast<const QuarnGDI::CLineStyleChain*>(object.GetLineStyle()) != nullptr)
        return Readiness::Refused;
    if (pClass == RUNTIME_CLASS(CArtTextDo)) {
        // Its drawing reads the layout and the story's glyphs and
        // attributes; the glyphs' faces and masks are each thread's own.
        const CTextAtt* pFrame = object.GetTextAtt();
        return object.HasCurrentBounds() && (pFrame == nullptr || pFrame->IsLayoutCurrent()) ? Readiness::Threads
                                                                                             : Readiness::Calling;
    }
    if (pClass == RUNTIME_CLASS(CGroupDo)) {
        const CDoContainer* pChildren = object.GetContainer();
        if (pChildren == nullptr)
            return Readiness::Refused;
        Readiness readiness = Readiness::Threads;
        for (int i = 0; i < pChildren->GetCount(); ++i) {
            const CBaseDo* pChild = pChildren->GetAt(i);
            const Readiness child = pChild != nullptr ? ReadinessOf(*pChild) : Readiness::Threads;
            if (child == Readiness::Refused)
                return child;
            if (child == Readiness::Calling)
                readiness = child;
        }
        return readiness;
    }
    // A curve with text inside it is drawn on one thread. A connector draws
    // the route it holds (routes are worked out on the calling thread before
    // any paint, never while drawing).
    const bool curve = pClass == RUNTIME_CLASS(CPolyCurveDo) || pClass == RUNTIME_CLASS(CConnectorDo);
    return curve && object.GetTextAtt() == nullptr ? Readiness::Threads : Readiness::Refused;
}

// Fills in what drawing an object ReadinessOf accepts would fill in lazily:
// the bounds, a curve's edit curves, a text's layout. It writes only the
// object and its children: objects apart may be filled in on threads at
// once, but for texts still to lay out (the story's root is shared).
void FillInForDrawing(CBaseDo& object)
{
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    if (pClass == RUNTIME_CLASS(CGroupDo)) {
        if (const CDoContainer* pChildren = object.GetContainer())
            for (int i = 0; i < pChildren->GetCount(); ++i)
                if (CBaseDo* pChild = pChildren->GetAt(i))
                    FillInForDrawing(*pChild);
    } else if (pClass == RUNTIME_CLASS(CPolyCurveDo)) {
        static_cast<CPolyCurveDo&>(object).GetEditCurves();
    } else if (CTextAtt* pFrame = object.GetTextAtt()) {
        pFrame->Compose();
    }
    object.GetBoundsRect(2);
}

} // namespace

bool CVectrineView::BeginConcurrentRender()
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !m_pTiles)
        return false;
    // One spread: the passes of overlapping spreads would interleave.
    CKArrayB<CTile> tiles;
    m_pTiles->TilesInRect(tiles, m_rcVisible, m_nCurrentSpread);
    if (tiles.GetSize() != 1)
        return false;
    CSpread* pSpread = pDoc->GetSpread(m_pTiles->GetTileSpread(tiles[0]));
    if (pSpread == nullptr || pSpread->IsAnimation())
        return false;
    // The grid measures the screen once, on first use; text reads its
    // preferences once.
    StdObj::GetScreenDpi();
    CTextRunRenderer::ReadPreferences();
    std::vector<const CDoContainer*> lists;
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        lists.push_back(pSpread->GetLayer(i));
    if (pSpread->GetWebLayer() != nullptr)
        lists.push_back(pSpread->GetWebLayer());
    // The objects are looked at, and those of a drawing just made or opened
    // filled in, on the tile threads, a share of a list each; all stop at
    // the first refused. Texts to lay out wait for the calling thread, in
    // order.
    constexpr int kShare = 2048;
    struct CShare {
        const CDoContainer* pList;
        int first;
    };
    std::vector<CShare> shares;
    for (const CDoContainer* pList : lists)
        for (int first = 0; first < pList->GetCount(); first += kShare)
            shares.push_back({ pList, first });
    std::atomic<bool> refused { false };
    std::vector<std::vector<CBaseDo*>> calling(shares.size());
    m_pScreen->RunOnRenderThreads(static_cast<int>(shares.size()), [&](int index) {
        const CShare& share = shares[static_cast<size_t>(index)];
        const int last = std::min(share.pList->GetCount(), share.first + kShare);
        for (int i = share.first; i < last; ++i) {
            if (refused.load(std::memory_order_relaxed))
                return;
            CBaseDo* pObject = share.pList->GetAt(i);
            if (pObject == nullptr)
                continue;
            switch (ReadinessOf(*pObject)) {
            case Readiness::Refused:
                refused = true;
                return;
            case Readiness::Threads:
                FillInForDrawing(*pObject);
                break;
            case Readiness::Calling:
                calling[static_cast<size_t>(index)].push_back(pObject);
                break;
            }
        }
    });
    if (refused)
        return false;
    for (const std::vector<CBaseDo*>& share : calling)
        for (CBaseDo* pObject : share)
            FillInForDrawing(*pObject);
    // The first question after an edit brings the layer's index up to date
    // (it reads the bounds); brought up to date here, the workers find it
    // current and only share it. Every object's bounds are worked out now,
    // so that a build anew reads them on the tile threads.
    const CLayerIndex::Runner run = [&](int count, const std::function<void(int)>& job) {
        m_pScreen->RunOnRenderThreads(count, job);
    };
    const int threads = m_pScreen->GetRenderThreads();
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        pSpread->GetLayer(i)->PrepareIndex(threads, run);
    return true;
}

void CVectrineView::SetRenderThreads(int threads)
{
    m_pScreen->SetRenderThreads(threads);
}

void CVectrineView::RenderSpread(QuarnGDI::CRenderContextStack* pStack, int index)
{
    CVectrineDoc* pDoc = GetDocument();
    CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(index) : nullptr;
    if (pStack == nullptr || pSpread == nullptr || !m_pTiles)
        return;
    const CRect spreadRect = pSpread->GetBounds();
    const bool gridBehind = CPreferences::View().IsGridBehind();
    if (gridBehind)
        m_pSnapGrid->Draw(pStack, spreadRect);
    if (CPreferences::View().IsShowGuides()) {
        CQGdiDrawContext context(pStack, CQGdiDrawContext::DrawGuides);
        pSpread->Render(*pStack, context.GetPaintFlags());
    }
    if (!gridBehind)
        m_pSnapGrid->Draw(pStack, spreadRect);
}

void CVectrineView::OnDraw(CDC* pDC)
{
    if (pDC == nullptr)
        return;
    HDC hdc = pDC->GetSafeHdc();
    if (m_pTool != nullptr && m_pTool->IsFeedbackShowing())
        m_pTool->ToggleFeedback(this);
    m_pScreen->AttachBitmapDC();
    try {
        PrepareScreen();
        ShapeTiles();
        m_pScreen->UpdateInvalidRegions(this);
        CRect clip;
        pDC->GetClipBox(&clip);
        PaintWithCaret(*pDC, clip);
        m_pScreen->AttachDeviceDC(hdc);
        if (m_nFeedbackSuspend == 0 && m_pTool != nullptr) {
            m_pTool->DrawFeedback(this, m_pScreen.get(), 0);
            if (!m_pTool->IsFeedbackShowing())
                m_pTool->ToggleFeedback(this);
        }
    } catch (CMemoryException* e) {
        e->ReportError(MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
        e->Delete();
    } catch (CUserException* e) {
        e->Delete();
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP);
        e->Delete();
    }
    m_pScreen->DetachDeviceDC();
    m_pScreen->ReleaseBitmapDC();
}

void CVectrineView::RenderWithoutSelection()
{
    CSelection* pSelection = GetSelection();
    if (GetSafeHwnd() != nullptr)
        UpdateWindow();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    {
        QuarnGDI::CTransformSession transform(m_pScreen.get(), GetSpreadToLayoutTransform(pSelection->GetSpreadIndex()));
        pSelection->RecalcBounds();
        m_pScreen->AddInvalidRect(pSelection->GetDisplayBounds(), TRUE);
    }
    pSelection->SetFlagAll(CBaseDo::FlagHidden, true);
    m_pScreen->AttachBitmapDC();
    PrepareScreen();
    ShapeTiles();
    m_pScreen->UpdateInvalidRegions(this);
    m_pScreen->ReleaseBitmapDC();
    pSelection->SetFlagAll(CBaseDo::FlagHidden, false);
}

void CVectrineView::InvalidateClient()
{
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
    m_pScreen->InvalidateAll(TRUE);
}

void CVectrineView::InvalidateWindowRect(const CRect& window)
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&window, FALSE);
    QuarnGDI::CTransformSession transform(m_pScreen.get(), m_ltWindowToLayout);
    m_pScreen->AddInvalidRect(window, TRUE);
}

void CVectrineView::InvalidateBufferRect(const CRect& window, bool clearFirst, bool erase)
{
    PrepareScreen();
    if (clearFirst)
        m_pScreen->RemoveInvalidRegions();
    // The buffer covers the client area pixel for pixel: no rounding through
    // layout units.
    m_pScreen->AddInvalidDeviceRect(window - m_pScreen->GetTarget(), erase ? TRUE : FALSE);
}

void CVectrineView::InvalidateSpreadArea(int index, const CRect& rect)
{
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    CRect visible = client;
    GetDeviceToSpreadTransform(index).ApplyToMaxRect(visible);
    visible.NormalizeRect();
    CRect clipped;
    if (!clipped.IntersectRect(visible, rect))
        return;
    {
        PrepareScreen();
        QuarnGDI::CTransformSession transform(m_pScreen.get(), GetSpreadToLayoutTransform(index));
        m_pScreen->AddInvalidRect(clipped, TRUE);
    }
    CRect window = clipped;
    GetSpreadToDeviceTransform(index).ApplyToMaxRect(window);
    window.NormalizeRect();
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&window, FALSE);
}

void CVectrineView::InvalidateSpreadRect(const CSpreadRect& area)
{
    InvalidateSpreadArea(area.GetSpreadIndex(), area.GetRect());
}

void CVectrineView::InvalidateSelection(CSelection* pSelection)
{
    if (pSelection == nullptr)
        pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    pSelection->RecalcBounds();
    InvalidateSpreadArea(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
}

void CVectrineView::InvalidateGuides()
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    pDoc->OpenCmdGroup();
    CKArrayB<CTile> tiles;
    CRect layout = client;
    m_ltWindowToLayout.ApplyToMaxRect(layout);
    layout.NormalizeRect();
    m_pTiles->TilesInRect(tiles, layout, m_nCurrentSpread);
    for (int i = 0; i < tiles.GetSize(); ++i) {
        CVInvalidateGuides visitor(pDoc, m_pTiles->GetTileSpread(tiles[i]));
        visitor.Run();
    }
    pDoc->CloseCmdGroup();
}

void CVectrineView::InvalidateGuide(int spread, const CGuides& guides, int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    CRect rect = guides.GetGuideRect(index);
    Q2DDblSize pixel(1, 1);
    GetDeviceToSpreadTransform(spread).ApplyTo(pixel);
    rect.InflateRect(static_cast<int>(std::ceil(std::fabs(pixel.cx))), static_cast<int>(std::ceil(std::fabs(pixel.cy))));
    pDoc->OpenCmdGroup();
    CSpreadRect area(spread, rect);
    pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    pDoc->CloseCmdGroup();
}

void CVectrineView::InvalidatePageHint(int spread, const CPageHints& hints, int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || index < 0 || index >= hints.GetCount())
        return;
    Q2DDblSize marker(kPageHintSize, kPageHintSize);
    GetDeviceToSpreadTransform(spread).ApplyTo(marker);
    const CPoint at = hints.GetAt(index)->GetPoint();
    CRect rect(at.x, at.y, at.x + static_cast<int>(std::ceil(std::fabs(marker.cx))),
               at.y + static_cast<int>(std::ceil(std::fabs(marker.cy))));
    pDoc->OpenCmdGroup();
    CSpreadRect area(spread, rect);
    pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    pDoc->CloseCmdGroup();
}

void CVectrineView::InvalidateAllPageHints()
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    for (int spread = 0; spread < pDoc->GetSpreadCount(); ++spread) {
        CPageHints& hints = pDoc->GetSpread(spread)->GetPageHints();
        for (int i = 0; i < hints.GetCount(); ++i)
            InvalidatePageHint(spread, hints, i);
    }
}

void CVectrineView::RedrawNow()
{
    InvalidateClient();
    if (GetSafeHwnd() != nullptr)
        UpdateWindow();
}
