/*
 * Draws new dimension lines by a gesture of several clicks, and hands work on the nodes of a
 * selected line to CConnectorNodeMt. A prepared line, m_line, exists before the press: HitTest
 * moves its end 0 with the pointer, OnPress fixes that end, and OnDragUpdate then moves whatever
 * the current phase in m_nHitCode stands for. OnDragClick advances the phase, OnDragEnd puts the
 * line into the document, and OnDragFinished prepares the next one. The toolbar's style boxes
 * change either the single selected dimension line or the defaults that the next lines take.
 */
#include "tools/effects/DistanceDimensionLineMt.h"

#include "Vectrine/EditToolsRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/AttributesRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/ObjectPlacing.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "tools/effects/DimensionStyleBoxes.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <cmath>
#include <memory>

IMPLEMENT_DYNCREATE(CDistanceDimensionLineMt, CBaseMt)

BEGIN_MESSAGE_MAP(CDistanceDimensionLineMt, CConnectorNodeMt)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_ALIGN, &CDistanceDimensionLineMt::OnUpdateStyleBox)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_UNITS, &CDistanceDimensionLineMt::OnUpdateStyleBox)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_PRECISION, &CDistanceDimensionLineMt::OnUpdateStyleBox)
    ON_CBN_SELENDOK(ID_DIMENSION_ALIGN, &CDistanceDimensionLineMt::OnAlignChanged)
    ON_CBN_SELENDOK(ID_DIMENSION_UNITS, &CDistanceDimensionLineMt::OnUnitsChanged)
    ON_CBN_SELENDOK(ID_DIMENSION_PRECISION, &CDistanceDimensionLineMt::OnPrecisionChanged)
END_MESSAGE_MAP()

CDistanceDimensionLineMt::CDistanceDimensionLineMt() = default;

CDistanceDimensionLineMt::~CDistanceDimensionLineMt() = default;

// Dropping the line makes the next Prepare build one with the router of the new kind; Prepare
// would otherwise keep the existing line and its old router.
void CDistanceDimensionLineMt::SetKind(int kind)
{
    m_nKind = kind;
    m_line = nullptr;
}

// Makes sure there is a line to draw with. It does nothing while one exists, so it can be called
// from hit tests and toolbar updates without losing the ends already set. Without a document there
// is still no line afterwards, which is why the other methods test m_line.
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
    // The defaults come last, when the line already has its router.
    m_pDoc->GetObjectDefaults().ApplyTo(m_line.Get(), false);
}

void CDistanceDimensionLineMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // Connection points are collected again when the hint is 0 or reports a layer change or the
    // end of a change. During a drag this is skipped, so the spread index that converts the
    // pointer position stays the same for the whole gesture.
    if ((hint == 0 || (hint & (DocHint::CurrentLayer | DocHint::LayersChanged | DocHint::EndChange)) != 0) &&
        m_pDoc != nullptr && m_pView != nullptr && !m_bDragging) {
        m_nSpreadIndex = m_pView->GetCurrentSpreadIndex();
        m_pDoc->GetConnectorMan().CollectConPoints(m_nSpreadIndex, true);
    }
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CDistanceDimensionLineMt::Activate(CVectrineView* pView)
{
    // The line is ready before the base class activates, and the spread index is taken afterwards
    // from the view, if there is one.
    Prepare();
    CConnectorNodeMt::Activate(pView);
    if (pView != nullptr)
        m_nSpreadIndex = pView->GetCurrentSpreadIndex();
}

// --- ends and text ----------------------------------------------------------------------

void CDistanceDimensionLineMt::SetDimensionEnd(int end, const CPoint& layout)
{
    // Moves one end of the prepared line to the pointer, gluing it to a connection point within 4
    // window units. The ends are 0 for the press, 1 for the first arm and 2 for the third point of
    // an angular dimension.
    if (!m_line || m_pDoc == nullptr || m_pView == nullptr)
        return;
    CPoint point = layout;
    GetLayoutToSpread(m_nSpreadIndex).ApplyTo(point);
    CConnectorMan::conPointInfo found;
    CBaseDo* pObject = nullptr;
    // Null and -1 stand for a free end. They are also passed to Connect, so an end that has left a
    // connection point does not keep the object of the previous move.
    int index = -1;
    // Only the objects' own connection points glue an end.
    if (m_pDoc->GetConnectorMan().HitTestConPoint(found, point, m_pView->WindowToLayoutLength(4), 0) &&
        found.object != nullptr && found.index >= 0) {
        pObject = found.object;
        index = found.index;
        // A glued end sits exactly on the connection point, not at the pointer.
        point = found.point;
    }
    // End 0 shows in the second highlight, the others in the first.
    CBaseDo*& pShown = end == 0 ? m_pSecondObject : m_pFirstObject;
    int& shownIndex = end == 0 ? m_nSecondIndex : m_nFirstIndex;
    // Only end 0 can count as unchanged. While it hovers before the press the line itself is not
    // drawn, so the feedback has to change only when the object or the point index does. Ends 1
    // and 2 move during the gesture, where each move alters the drawn outline.
    const bool same = end == 0 && m_line->GetConnectedObject(0) == pObject && m_line->GetConnectionPoint(0) == index;
    if (!same)
        SuspendFeedback();
    pShown = pObject;
    shownIndex = index;
    // The end is glued and placed first, because the two calls after this work out the route from
    // the ends.
    m_line->Connect(end, pObject, index);
    m_line->SetEndPoint(end, point);
    m_line->UpdateEndPoints();
    m_line->Reroute(true);
    if (!same)
        ResumeFeedback();
}

void CDistanceDimensionLineMt::PlaceText(const CPoint& layout)
{
    if (!m_line || m_line->GetRouter() == nullptr)
        return;
    CPoint point = layout;
    GetLayoutToSpread(m_nSpreadIndex).ApplyTo(point);
    // The text position is a node of the router: node 3 for an angular dimension, node 1 for the
    // other kinds.
    m_line->GetRouter()->SetNode(m_nKind == CDimensionRouter::KindAngular ? 3 : 1, point);
    m_line->UpdateEndPoints();
    m_line->Reroute(true);
}

// --- the gesture ------------------------------------------------------------------------

void CDistanceDimensionLineMt::HitTest(UINT flags, const CPoint& layout)
{
    // During a drag m_nHitCode holds the phase of the gesture, which a hit test would overwrite.
    if (m_bDragging)
        return;
    // The nodes of a selected dimension line are edited here as by the node
    // tool; anywhere else a press starts a new dimension.
    const int remembered = m_nHitCode;
    CConnectorNodeMt::HitTest(flags, layout);
    if (m_nHitCode == HitOtherObject)
        m_nHitCode = remembered;
    // Keeping HitNode here lets OnPress pass the press to the base class.
    if (m_nHitCode == HitNode)
        return;
    Prepare();
    // End 0 of the prepared line waits under the pointer.
    SetDimensionEnd(0, layout);
    // Whatever else the base class found is dropped, so a press there starts a dimension and
    // GetStatusText shows the start prompt.
    m_nHitCode = HitNothing;
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

void CDistanceDimensionLineMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_nHitCode == HitNode) {
        CConnectorNodeMt::OnPress(flags, layout);
        // The base class took the press only if it changed the code to a node or end drag.
        // Otherwise the press goes on to start a new dimension.
        if (m_nHitCode == HitDragNode || m_nHitCode == HitDragEnd)
            return;
    }
    Prepare();
    // End 0 is set again at the press position, since the pointer may have moved after the last
    // hit test.
    SetDimensionEnd(0, layout);
    BeginDrag(HitFirstArm, flags, layout);
}

void CDistanceDimensionLineMt::OnDragStart()
{
    // The line may have been prepared long before the press, and a style box can have changed the
    // defaults meanwhile. Applying them again gives the new line the current style.
    if (IsOwnCode() && m_line && m_pDoc != nullptr)
        m_pDoc->GetObjectDefaults().ApplyTo(m_line.Get(), false);
    else if (!IsOwnCode())
        CConnectorNodeMt::OnDragStart();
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
    // After the last click the line no longer follows the pointer.
    case HitPlaced:
        return;
    default:
        CConnectorNodeMt::OnDragUpdate(flags);
        return;
    }
}

// True for exactly the phases that OnDragClick moves on from. HitPlaced is not one of them, as
// nothing is left to click.
bool CDistanceDimensionLineMt::IsClickDrag() const
{
    return m_nHitCode == HitFirstArm || m_nHitCode == HitThirdPoint || m_nHitCode == HitText;
}

// Advances the gesture by one phase. A distance dimension goes from HitFirstArm to HitText to
// HitPlaced; an angular one has HitThirdPoint between the first arm and the text, because it needs
// three ends.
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

// In the gesture's own phases SetDimensionEnd suspends and resumes the feedback around each change
// of an end, so only the base class's drags ask for hiding here.
bool CDistanceDimensionLineMt::HidesFeedbackOnMove() const { return !IsOwnCode() && CConnectorNodeMt::HidesFeedbackOnMove(); }

void CDistanceDimensionLineMt::OnDragEnd(UINT flags)
{
    if (!IsOwnCode()) {
        CConnectorNodeMt::OnDragEnd(flags);
        return;
    }
    if (!m_line || m_pDoc == nullptr)
        return;
    m_line->UpdateEndPoints();
    // The reroutes during the gesture pass true; this last one, before the line enters the
    // document, passes false.
    m_line->Reroute(false);
    AddNewObject(m_pDoc, m_line.Get(), m_nSpreadIndex, LoadToolText(IDS_CONNECTOR_CREATE));
    // The document has the line now. Letting go of it here keeps the next gesture from moving the
    // object just added.
    m_line = nullptr;
    // The highlights are plain pointers to objects of the document, so they are cleared with the
    // line they belonged to.
    m_pFirstObject = m_pSecondObject = nullptr;
    m_nFirstIndex = m_nSecondIndex = -1;
}

bool CDistanceDimensionLineMt::OnDragFinished()
{
    if (IsOwnCode()) {
        // Any line still held is replaced, so no end or glued object carries over into the next
        // dimension. The hit code is reset before the base class runs its own finish.
        m_line = nullptr;
        Prepare();
        m_nHitCode = HitNothing;
    }
    return CConnectorNodeMt::OnDragFinished();
}

void CDistanceDimensionLineMt::FillContextToolbarIds()
{
    // The ids are added in list order, the three style boxes ahead of the four dimension tools.
    for (UINT id : std::initializer_list<UINT> { 1199u, 183u, 0u, 1748u, 0u, 184u, 0u, 1747u, 0u, ID_DIMENSION_ALIGN, 0u,
                                                 ID_DIMENSION_UNITS, 0u, ID_DIMENSION_PRECISION, 0u,
                                                 ID_TOOL_VERTICAL_DIMENSION, ID_TOOL_HORIZONTAL_DIMENSION,
                                                 ID_TOOL_SLANTED_DIMENSION, ID_TOOL_ANGULAR_DIMENSION })
        AddContextToolbarId(id);
}

// --- feedback ---------------------------------------------------------------------------

void CDistanceDimensionLineMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // The base class draws its own drags, except for codes from HitDragSegment to HitPressText.
    // Those go on below and get the connection points as well as the node feedback.
    if (m_bDragging && !IsOwnCode() && (m_nHitCode < HitDragSegment || m_nHitCode > HitPressText)) {
        CConnectorNodeMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    // The two transforms are chained, spread to layout and then layout to window, so each point is
    // converted in one step.
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpreadIndex);
    toWindow += pView->m_ltLayoutToWindow;
    CDC& dc = *CDC::FromHandle(hdc);
    DrawConnectionPoints(dc, toWindow, m_pFirstObject, true);
    // When both ends are on one object, its points are drawn only once.
    if (m_pSecondObject != m_pFirstObject)
        DrawConnectionPoints(dc, toWindow, m_pSecondObject, true);
    DrawConnectionHighlights(dc, toWindow);
    if (!(m_bDragging && IsOwnCode())) {
        // The selected dimension line's route and handles.
        if (GetSelectedConnector() != nullptr)
            DrawNodeFeedback(pView, dc);
        return;
    }
    if (!m_line)
        return;
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // With an XOR pen, drawing the same outline a second time removes it. The line must therefore
    // have the same shape when it is erased as when it was drawn.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // With only the first arm set, an angular dimension has no third point to make an angle with,
    // so a straight line between ends 0 and 1 stands in for the outline.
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
    // The old objects go back into the device context before pen is destroyed, as GDI must not
    // delete a pen that is still selected.
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CDistanceDimensionLineMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode == HitNode)
        return CConnectorNodeMt::GetCursor(cursor);
    if (m_nKind < CDimensionRouter::KindHorizontal || m_nKind > CDimensionRouter::KindAngular)
        return CBaseMt::GetCursor(cursor);
    // The cursor ids follow the order of the kinds: KindHorizontal gives 441, the next kind 442. A
    // cursor that cannot be loaded is replaced by the system cross below.
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(441 + m_nKind - CDimensionRouter::KindHorizontal) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

// Gives the end's position, preceded by the type name of the object it is glued to, as in "Name at
// (position)". It reads m_line without a test, so callers must have checked it, as GetStatusText
// does.
CString CDistanceDimensionLineMt::DescribeEnd(int end) const
{
    CPoint point = m_line->GetEndPoint(end);
    CString at;
    // Here %p is a FormatUnits code that takes the address of a point, not the printf pointer
    // format.
    FormatUnits(at, L"(%p)", &point);
    const CBaseDo* pObject = m_line->GetConnectedObject(end);
    const CString name = pObject != nullptr ? pObject->GetTypeName() : CString();
    if (name.IsEmpty())
        return at;
    CString text;
    text.Format(L"%s at %s", name.GetString(), at.GetString());
    return text;
}

bool CDistanceDimensionLineMt::GetStatusText(CString& text, CSelectionBox& box)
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
            // The length is the straight distance between the two ends: offsets of 30000 and 40000
            // give 50000. Converting to double before subtracting avoids integer overflow for ends
            // far apart.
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
    case HitDragSegment:
    case HitDragNode:
    case HitDragEnd:
        return CConnectorNodeMt::GetStatusText(text, box);
    // HitPlaced and the remaining codes have no text of their own.
    default:
        return false;
    }
}

// --- the dimension-style boxes ----------------------------------------------------------

const CDsBase& CDistanceDimensionLineMt::ShownStyle() const
{
    // The single selected dimension line wins over the defaults, the same choice OnStyleBoxChanged
    // makes, so a box shows the style that a change in it would alter. The defaults are read
    // through m_pDoc, which the caller must have checked.
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (CDimensionLineDo* pLine = pSelection != nullptr ? GetSingleDimensionLineDo(pSelection) : nullptr)
        return pLine->GetStyle();
    return m_pDoc->GetObjectDefaults().GetDimensionStyle(1);
}

CComboBox* CDistanceDimensionLineMt::FindStyleBox(UINT id) const
{
    return DimensionStyleBoxes::Find(id);
}

void CDistanceDimensionLineMt::UpdateStyleBox(UINT id, CComboBox& box, CCmdUI* pCmdUI)
{
    // A change of kind dropped the line the units come from.
    Prepare();
    // Align is off for angular dimensions, units need a prepared line to ask for its choices, and
    // precision is always available.
    if (pCmdUI != nullptr)
        pCmdUI->Enable(id == ID_DIMENSION_ALIGN ? m_nKind != CDimensionRouter::KindAngular
                       : id == ID_DIMENSION_UNITS ? m_line.Get() != nullptr
                                                  : TRUE);
    if (m_pDoc == nullptr || box.GetSafeHwnd() == nullptr)
        return;
    // m_nUnitsKind is the kind the units box was last filled for. Fill skips a box with entries,
    // so the old ones must go before the new kind's units can appear.
    if (id == ID_DIMENSION_UNITS && m_nUnitsKind != m_nKind) {
        // The units the kind measures in: distances or angles.
        box.ResetContent();
        m_nUnitsKind = -1;
    }
    if (box.GetCount() == 0) {
        DimensionStyleBoxes::Fill(id, box, m_line ? m_line->GetDimensionRouter() : nullptr);
        // The kind is recorded only if entries were added; an empty box is tried again at the next
        // update.
        if (id == ID_DIMENSION_UNITS && box.GetCount() > 0)
            m_nUnitsKind = m_nKind;
    }
    // While the list is open, selecting the current style would take away the entry the user is
    // pointing at.
    if (box.GetDroppedState())
        return;
    DimensionStyleBoxes::Show(id, box, ShownStyle());
}

// Applies the chosen entry and returns its index, or -1 when there is no document or no choice.
// Only the part named by mask changes, in the selected line or in the defaults.
int CDistanceDimensionLineMt::OnStyleBoxChanged(UINT id, CComboBox& box)
{
    CDsBase style;
    int mask = 0;
    if (m_pDoc == nullptr || !DimensionStyleBoxes::Read(id, box, style, mask))
        return -1;
    const int chosen = box.GetCurSel();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CDimensionLineDo* pLine = pSelection != nullptr ? GetSingleDimensionLineDo(pSelection) : nullptr;
    if (pLine == nullptr) {
        // No single line selected: the next lines' style.
        std::unique_ptr<CDsBase> merged(static_cast<CDsBase*>(m_pDoc->GetObjectDefaults().GetDimensionStyle(1).Clone()));
        // The copy starts from the present defaults and takes over just the masked part, so a new
        // precision leaves units and text position as they were.
        merged->CopyFrom(style, mask);
        m_pDoc->GetObjectDefaults().SetDimensionStyle(1, *merged);
        return chosen;
    }
    // Choosing the value the line already has adds no undo step.
    if (pLine->GetStyle().Equals(style, mask))
        return chosen;
    SuspendFeedback();
    m_pDoc->OpenCmdGroup();
    const CString description = LoadToolText(IDS_CMD_DIMENSION_STYLE);
    // The undo event is added before SetStyle, while the selection still has its old style. The
    // command group and the begin and end hints enclose the change in matching pairs.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    pLine->SetStyle(style, mask);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->CloseCmdGroup();
    ResumeFeedback();
    return chosen;
}

void CDistanceDimensionLineMt::OnUpdateStyleBox(CCmdUI* pCmdUI)
{
    CComboBox* pBox = FindStyleBox(pCmdUI->m_nID);
    // With no such box in the main window, the command is disabled.
    if (pBox != nullptr)
        UpdateStyleBox(pCmdUI->m_nID, *pBox, pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

// CBN_SELENDOK arrives when the user accepts an entry, not while moving through the list, so
// browsing changes no style.
void CDistanceDimensionLineMt::OnAlignChanged()
{
    if (CComboBox* pBox = FindStyleBox(ID_DIMENSION_ALIGN))
        OnStyleBoxChanged(ID_DIMENSION_ALIGN, *pBox);
}

void CDistanceDimensionLineMt::OnUnitsChanged()
{
    if (CComboBox* pBox = FindStyleBox(ID_DIMENSION_UNITS))
        OnStyleBoxChanged(ID_DIMENSION_UNITS, *pBox);
}

void CDistanceDimensionLineMt::OnPrecisionChanged()
{
    if (CComboBox* pBox = FindStyleBox(ID_DIMENSION_PRECISION))
        OnStyleBoxChanged(ID_DIMENSION_PRECISION, *pBox);
}
