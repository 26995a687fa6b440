#include "tools/effects/DistanceDimensionLineMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/undo/ObjectPlacing.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <cmath>
#include <memory>

IMPLEMENT_DYNCREATE(CDistanceDimensionLineMt, CBaseMt)

CDistanceDimensionLineMt::CDistanceDimensionLineMt() = default;

CDistanceDimensionLineMt::~CDistanceDimensionLineMt() = default;

void CDistanceDimensionLineMt::SetKind(int kind)
{
    m_nKind = kind;
    m_line = nullptr;
}

void CDistanceDimensionLineMt::Prepare()
{
    if (m_line || m_pDoc == nullptr)
        return;
    m_line = new CDimensionLineDo;
    m_line->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(m_nKind, m_line.Get()));
    if (router) {
        router->SetDocument(m_pDoc);
        m_line->SetRouter(router.get(), true);
    }
    m_pDoc->GetObjectDefaults().ApplyTo(m_line.Get(), false);
}

void CDistanceDimensionLineMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    if ((hint == 0 || (hint & (DocHint::CurrentLayer | DocHint::LayersChanged | DocHint::EndChange)) != 0) &&
        m_pDoc != nullptr && m_pView != nullptr && !m_bDragging) {
        m_nSpread = m_pView->GetCurrentSpreadIndex();
        m_pDoc->GetConnectorMan().CollectConPoints(m_nSpread, true);
    }
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CDistanceDimensionLineMt::Activate(CVectrineView* pView)
{
    Prepare();
    CBaseMt::Activate(pView);
}

// --- ends and text ----------------------------------------------------------------------

void CDistanceDimensionLineMt::SetDimensionEnd(int end, const CPoint& layout)
{
    if (!m_line || m_pDoc == nullptr || m_pView == nullptr)
        return;
    CPoint point = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(point);
    CConnectorMan::conPointInfo found;
    CBaseDo* pObject = nullptr;
    int index = -1;
    // Only the objects' own connection points glue an end.
    if (m_pDoc->GetConnectorMan().HitTestConPoint(found, point, m_pView->WindowToLayoutLength(4), 0) &&
        found.object != nullptr && found.index >= 0) {
        pObject = found.object;
        index = found.index;
        point = found.point;
    }
    m_line->Connect(end, pObject, index);
    m_line->SetEndPoint(end, point);
    m_line->UpdateEndPoints();
    m_line->Reroute(true);
}

void CDistanceDimensionLineMt::PlaceText(const CPoint& layout)
{
    if (!m_line || m_line->GetRouter() == nullptr)
        return;
    CPoint point = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(point);
    m_line->GetRouter()->SetNode(m_nKind == CDimensionRouter::KindAngular ? 3 : 1, point);
    m_line->UpdateEndPoints();
    m_line->Reroute(true);
}

// --- the gesture ------------------------------------------------------------------------

void CDistanceDimensionLineMt::HitTest(UINT, const CPoint& layout)
{
    if (m_bDragging)
        return;
    Prepare();
    // End 0 of the prepared line waits under the pointer.
    SetDimensionEnd(0, layout);
    m_nHitCode = HitNothing;
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

void CDistanceDimensionLineMt::OnPress(UINT flags, const CPoint& layout)
{
    Prepare();
    SetDimensionEnd(0, layout);
    BeginDrag(HitFirstArm, flags, layout);
}

void CDistanceDimensionLineMt::OnDragStart()
{
    if (IsOwnCode() && m_line && m_pDoc != nullptr)
        m_pDoc->GetObjectDefaults().ApplyTo(m_line.Get(), false);
    else if (!IsOwnCode())
        CBaseMt::OnDragStart();
}

void CDistanceDimensionLineMt::OnDragUpdate(UINT flags)
{
    switch (m_nHitCode) {
    case HitFirstArm:
        SetDimensionEnd(1, m_ptDragCurrent);
        return;
    case HitThirdPoint:
        SetDimensionEnd(2, m_ptDragCurrent);
        return;
    case HitText:
        PlaceText(m_ptDragCurrent);
        return;
    case HitPlaced:
        return;
    default:
        CBaseMt::OnDragUpdate(flags);
        return;
    }
}

bool CDistanceDimensionLineMt::IsClickDrag() const
{
    return m_nHitCode == HitFirstArm || m_nHitCode == HitThirdPoint || m_nHitCode == HitText;
}

void CDistanceDimensionLineMt::OnDragClick(UINT)
{
    switch (m_nHitCode) {
    case HitFirstArm:
        if (IsOverSmallDragRect()) {
            // A click without a drag starts nothing.
            CancelDrag();
            return;
        }
        m_nHitCode = m_nKind == CDimensionRouter::KindAngular ? HitThirdPoint : HitText;
        return;
    case HitThirdPoint:
        m_nHitCode = HitText;
        return;
    case HitText:
        m_nHitCode = HitPlaced;
        return;
    default:
        return;
    }
}

bool CDistanceDimensionLineMt::HidesFeedbackOnMove() const { return !IsOwnCode() && CBaseMt::HidesFeedbackOnMove(); }

void CDistanceDimensionLineMt::OnDragEnd(UINT flags)
{
    if (!IsOwnCode()) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    if (!m_line || m_pDoc == nullptr)
        return;
    m_line->UpdateEndPoints();
    m_line->Reroute(false);
    AddNewObject(m_pDoc, m_line.Get(), m_nSpread, LoadToolText(IDS_CONNECTOR_CREATE));
    m_line = nullptr;
}

bool CDistanceDimensionLineMt::OnDragFinished()
{
    if (IsOwnCode()) {
        m_line = nullptr;
        Prepare();
        m_nHitCode = HitNothing;
    }
    return CBaseMt::OnDragFinished();
}

void CDistanceDimensionLineMt::FillContextToolbarIds()
{
    for (UINT id : std::initializer_list<UINT> { 1199u, 183u, 0u, 1748u, 0u, 184u, 0u, 1747u, 0u,
                                                 ID_TOOL_VERTICAL_DIMENSION, ID_TOOL_HORIZONTAL_DIMENSION,
                                                 ID_TOOL_SLANTED_DIMENSION, ID_TOOL_ANGULAR_DIMENSION })
        AddContextToolbarId(id);
}

// --- feedback ---------------------------------------------------------------------------

void CDistanceDimensionLineMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (m_bDragging && !IsOwnCode()) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr || !m_bDragging || !m_line)
        return;
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpread);
    toWindow += pView->m_ltLayoutToWindow;
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    if (m_nHitCode == HitFirstArm && m_nKind == CDimensionRouter::KindAngular) {
        CPoint a = m_line->GetEndPoint(0), b = m_line->GetEndPoint(1);
        toWindow.ApplyTo(a);
        toWindow.ApplyTo(b);
        dc.MoveTo(a);
        dc.LineTo(b);
    } else {
        Q2DPolyPolyCurve outline;
        m_line->AddOutline(outline);
        ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CDistanceDimensionLineMt::GetCursor(HCURSOR& cursor)
{
    if (m_nKind < CDimensionRouter::KindHorizontal || m_nKind > CDimensionRouter::KindAngular)
        return CBaseMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(441 + m_nKind - CDimensionRouter::KindHorizontal) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

CString CDistanceDimensionLineMt::DescribeEnd(int end) const
{
    CPoint point = m_line->GetEndPoint(end);
    CString at;
    FormatUnits(at, L"(%p)", &point);
    const CBaseDo* pObject = m_line->GetConnectedObject(end);
    const CString name = pObject != nullptr ? pObject->GetTypeName() : CString();
    if (name.IsEmpty())
        return at;
    CString text;
    text.Format(L"%s at %s", name.GetString(), at.GetString());
    return text;
}

bool CDistanceDimensionLineMt::GetStatusText(CString& text, CSelectionBox&)
{
    if (!m_line)
        return false;
    switch (m_nHitCode) {
    case HitNothing: {
        const CBaseDo* pObject = m_line->GetConnectedObject(0);
        const CString name = pObject != nullptr ? pObject->GetTypeName() : CString();
        if (name.IsEmpty())
            text = LoadToolText(IDS_DIMENSION_START);
        else
            text.Format(LoadToolText(IDS_DIMENSION_START_AT), name.GetString());
        return true;
    }
    case HitFirstArm:
        text.Format(LoadToolText(IDS_DIMENSION_MEASURE), DescribeEnd(0).GetString(), DescribeEnd(1).GetString());
        if (m_nKind != CDimensionRouter::KindAngular) {
            const CPoint a = m_line->GetEndPoint(0), b = m_line->GetEndPoint(1);
            CString length;
            const double distance = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            // %u takes a 32-bit value or a double as the unit keeps its values.
            if (GetUnitRecord(kUnitHorizontal).m_bInteger)
                FormatUnits(length, LoadToolText(IDS_DIMENSION_LENGTH), kUnitHorizontal,
                            static_cast<int32_t>(std::lround(distance)));
            else
                FormatUnits(length, LoadToolText(IDS_DIMENSION_LENGTH), kUnitHorizontal, distance);
            text += length;
        }
        return true;
    case HitThirdPoint:
        text.Format(LoadToolText(IDS_DIMENSION_VIA), DescribeEnd(0).GetString(), DescribeEnd(1).GetString(),
                    DescribeEnd(2).GetString());
        return true;
    case HitText:
        text = LoadToolText(IDS_DIMENSION_TEXT);
        return true;
    default:
        return false;
    }
}
