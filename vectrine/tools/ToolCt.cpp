/*
 * Holds the tools of one view and turns toolbar and menu commands into changes of the current
 * tool. CreateTools builds the tools from two tables; after that the command handlers look a tool
 * up by its runtime class and give it to Switch, which makes it current in the view and records
 * where OnRevert and OnNext lead. The current tool itself is kept by the view, while
 * m_pRevertTool, m_pNextTool and m_pLineFlyoutTool point at tools in the two lists. The update
 * handlers that check tool buttons read the view's current tool, so the buttons also follow a
 * switch made elsewhere.
 */
#include "tools/ToolCt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "tools/DefNodeMt.h"
#include "Vectrine/FillToolsRes.h"
#include "tools/fill/FillMt.h"
#include "tools/fill/TransMt.h"
#include "tools/BitmapSelectMt.h"
#include "tools/LineSelectMt.h"
#include "tools/PanMt.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/SelectMt.h"
#include "tools/TextSelectMt.h"
#include "tools/ZoomMt.h"
#include "tools/line/CurveMt.h"
#include "tools/line/CurveNodeMt.h"
#include "tools/line/PaintbrushMt.h"
#include "tools/line/PencilMt.h"
#include "tools/line/StraightLineMt.h"
#include "tools/quickshape/QShapeMt.h"
#include "tools/quickshape/QsNodeMt.h"
#include "tools/rotate/RotateMt.h"
#include "tools/ruler/RulerMt.h"
#include "tools/text/TextMt.h"
#include "tools/text/TextNodeMt.h"
#include "tools/effects/BlendMt.h"
#include "tools/effects/ConnectorMt.h"
#include "tools/effects/ConnectorNodeMt.h"
#include "tools/place/PlaceMt.h"
#include "Vectrine/EditToolsRes.h"
#include "tools/effects/ConnectorPointMt.h"
#include "tools/effects/DistanceDimensionLineMt.h"
#include "tools/effects/EnvelopeMt.h"
#include "tools/effects/FormatMt.h"
#include "tools/web/ImageMapCircleMt.h"
#include "tools/web/ImageMapPolygonMt.h"
#include "tools/web/ImageSliceMt.h"
#include "tools/effects/PerspectiveMt.h"
#include "model/commands/CmdPerspective.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "tools/effects/RoughenMt.h"
#include "Vectrine/ShapeEditRes.h"
#include "model/commands/CmdEnvelope.h"
#include "model/document/Spread.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "tools/effects/ShadowMt.h"
#include "Vectrine/EffectToolsRes.h"
#include "model/document/VectrineDoc.h"
#include "model/document/DrawingScale.h"
#include "model/units/Measure.h"
#include "view/RulerMan.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <QUI/FlyoutBar.h>

#include <QUI/ToolBar.h>

#include <iterator>

IMPLEMENT_DYNAMIC(CToolCt, CBaseCt)

BEGIN_MESSAGE_MAP(CToolCt, CBaseCt)
    ON_COMMAND(ID_TOOL_POINTER, &CToolCt::OnPointerTool)
    ON_COMMAND(ID_TOOL_ZOOM, &CToolCt::OnZoomTool)
    ON_COMMAND(ID_TOOL_PAN, &CToolCt::OnPanTool)
    ON_COMMAND(ID_TOOL_REVERT, &CToolCt::OnRevert)
    ON_COMMAND(ID_TOOL_NEXT, &CToolCt::OnNext)
    ON_COMMAND(ID_TOOL_NODE, &CToolCt::OnNodeTool)
    ON_COMMAND(ID_TOOL_SELECT_ON_CREATE, &CToolCt::OnSelectOnCreate)
    ON_COMMAND(ID_TOOL_PENCIL, &CToolCt::OnPencilTool)
    ON_COMMAND(ID_TOOL_PEN, &CToolCt::OnPenTool)
    ON_COMMAND(ID_TOOL_PAINTBRUSH, &CToolCt::OnPaintbrushTool)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_OBJECT_NAME, &CToolCt::OnUpdatePointerPosition)
    ON_UPDATE_COMMAND_UI(ID_TOOL_PAINTBRUSH, &CToolCt::OnUpdatePaintbrushTool)
    ON_COMMAND(ID_LINE_FLYOUT, &CToolCt::OnLineFlyoutTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_PENCIL, &CToolCt::OnUpdatePencilTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_PEN, &CToolCt::OnUpdatePenTool)
    ON_UPDATE_COMMAND_UI(ID_LINE_FLYOUT, &CToolCt::OnUpdateLineFlyoutTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_POINTER, &CToolCt::OnUpdatePointerTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_ZOOM, &CToolCt::OnUpdateZoomTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_PAN, &CToolCt::OnUpdatePanTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_NODE, &CToolCt::OnUpdateNodeTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_SELECT_ON_CREATE, &CToolCt::OnUpdateSelectOnCreate)
    ON_COMMAND(ID_TOOL_ROTATE, &CToolCt::OnRotateTool)
    ON_COMMAND(ID_TOOL_RULER, &CToolCt::OnRulerTool)
    ON_COMMAND(ID_TOOL_TEXT, &CToolCt::OnTextTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_TEXT, &CToolCt::OnUpdateTextTool)
    ON_COMMAND(ID_QUICKSHAPE_FLYOUT, &CToolCt::OnQuickShapeTool)
    ON_NOTIFY(QUI_TBN_FLYOUT, ID_QUICKSHAPE_FLYOUT, &CToolCt::OnQuickShapeFlyout)
    ON_NOTIFY(QUI_TBN_FLYOUT, ID_QUICKSHAPE_FLYOUT_NOTIFY, &CToolCt::OnQuickShapeEntry)
    ON_NOTIFY(QUI_TBN_FLYOUT, ID_LINE_FLYOUT_NOTIFY, &CToolCt::OnLineFlyoutEntry)
    ON_UPDATE_COMMAND_UI(ID_TOOL_ROTATE, &CToolCt::OnUpdateRotateTool)
    ON_UPDATE_COMMAND_UI(ID_QUICKSHAPE_FLYOUT, &CToolCt::OnUpdateQuickShapeTool)
    ON_COMMAND_RANGE(ID_TOOL_FILL, ID_TOOL_TRANSPARENCY, &CToolCt::OnFillTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_FILL, ID_TOOL_TRANSPARENCY, &CToolCt::OnUpdateFillTool)
    ON_COMMAND(ID_TOOL_SHADOW, &CToolCt::OnShadowTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_SHADOW, &CToolCt::OnUpdateShadowTool)
    ON_COMMAND(ID_TOOL_ROUGHEN, &CToolCt::OnRoughenTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_ROUGHEN, &CToolCt::OnUpdateRoughenTool)
    ON_COMMAND(ID_ENVELOPE_TOOL, &CToolCt::OnEnvelopeTool)
    ON_COMMAND(ID_TOOL_BLEND, &CToolCt::OnBlendTool)
    ON_COMMAND(ID_TOOL_CONNECTOR, &CToolCt::OnConnectorTool)
    ON_COMMAND(ID_TOOL_CONNECTION_POINT, &CToolCt::OnConnectionPointTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_CONNECTION_POINT, &CToolCt::OnUpdateConnectionPointTool)
    ON_COMMAND(ID_TOOL_DIMENSION, &CToolCt::OnDimensionTool)
    ON_COMMAND(ID_TOOL_FORMAT_PAINTER, &CToolCt::OnFormatPainter)
    ON_COMMAND(ID_TOOL_IMAGE_SLICE, &CToolCt::OnImageSliceTool)
    ON_COMMAND(ID_TOOL_HOTSPOT_RECT, &CToolCt::OnHotspotRectTool)
    ON_COMMAND(ID_TOOL_HOTSPOT_CIRCLE, &CToolCt::OnHotspotCircleTool)
    ON_COMMAND(ID_TOOL_HOTSPOT_POLYGON, &CToolCt::OnHotspotPolygonTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_IMAGE_SLICE, &CToolCt::OnUpdateWebTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_HOTSPOT_RECT, &CToolCt::OnUpdateWebTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_HOTSPOT_CIRCLE, &CToolCt::OnUpdateWebTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_HOTSPOT_POLYGON, &CToolCt::OnUpdateWebTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_FORMAT_PAINTER, &CToolCt::OnUpdateFormatPainter)
    ON_UPDATE_COMMAND_UI(ID_TOOL_DIMENSION, &CToolCt::OnUpdateDimensionTool)
    ON_COMMAND_RANGE(ID_TOOL_VERTICAL_DIMENSION, ID_TOOL_ANGULAR_DIMENSION, &CToolCt::OnDimensionKind)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_VERTICAL_DIMENSION, ID_TOOL_ANGULAR_DIMENSION, &CToolCt::OnUpdateDimensionKind)
    ON_UPDATE_COMMAND_UI(ID_TOOL_CONNECTOR, &CToolCt::OnUpdateConnectorTool)
    ON_COMMAND_RANGE(ID_TOOL_DIRECT_CONNECTOR, ID_TOOL_AUTO_CONNECTOR, &CToolCt::OnConnectorKind)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_DIRECT_CONNECTOR, ID_TOOL_AUTO_CONNECTOR, &CToolCt::OnUpdateConnectorKind)
    ON_UPDATE_COMMAND_UI(ID_TOOL_BLEND, &CToolCt::OnUpdateBlendTool)
    ON_COMMAND(ID_PERSPECTIVE_TOOL, &CToolCt::OnPerspectiveTool)
    ON_COMMAND(ID_TOOL_OLE, &CToolCt::OnPlaceTool)
    ON_UPDATE_COMMAND_UI(ID_TOOL_OLE, &CToolCt::OnUpdatePlaceTool)
    ON_UPDATE_COMMAND_UI(ID_PERSPECTIVE_TOOL, &CToolCt::OnUpdatePerspectiveTool)
END_MESSAGE_MAP()

namespace {

using ToolFactory = CBaseMt* (*)();
using NodeToolFactory = CNodeMt* (*)();

// The tools in their creation order. A tool not built into this program
// keeps its place with no factory, so that the order of those that are
// stays the same.
const struct {
    const char* name;
    // A lambda without captures converts to this pointer only if its return type matches exactly,
    // which is why each entry casts its new tool to CBaseMt.
    ToolFactory create;
} kTools[] = {
    { "CSelectMt", [] { return static_cast<CBaseMt*>(new CSelectMt); } },
    { "CRotateMt", [] { return static_cast<CBaseMt*>(new CRotateMt); } },
    { "CZoomMt", [] { return static_cast<CBaseMt*>(new CZoomMt); } },
    { "CPencilMt", [] { return static_cast<CBaseMt*>(new CPencilMt); } },
    { "CPaintbrushMt", [] { return static_cast<CBaseMt*>(new CPaintbrushMt); } },
    { "CStraightLineMt", [] { return static_cast<CBaseMt*>(new CStraightLineMt); } },
    { "CCurveMt", [] { return static_cast<CBaseMt*>(new CCurveMt); } },
    { "CPlaceMt", [] { return static_cast<CBaseMt*>(new CPlaceMt); } },
    { "CQShapeMt", [] { return static_cast<CBaseMt*>(new CQShapeMt); } },
    { "CTextMt", [] { return static_cast<CBaseMt*>(new CTextMt); } },
    { "CBlendMt", [] { return static_cast<CBaseMt*>(new CBlendMt); } },
    { "CFormatMt", [] { return static_cast<CBaseMt*>(new CFormatMt); } },
    { "CRulerMt", [] { return static_cast<CBaseMt*>(new CRulerMt); } },
    { "CFillMt", [] { return static_cast<CBaseMt*>(new CFillMt); } },
    { "CTransMt", [] { return static_cast<CBaseMt*>(new CTransMt); } },
    { "CConnectorMt", [] { return static_cast<CBaseMt*>(new CConnectorMt); } },
    { "CDistanceDimensionLineMt", [] { return static_cast<CBaseMt*>(new CDistanceDimensionLineMt); } },
    { "CConnectorPointMt", [] { return static_cast<CBaseMt*>(new CConnectorPointMt); } },
    { "CImageSliceMt", [] { return static_cast<CBaseMt*>(new CImageSliceMt); } },
    { "CImageMapRectMt", [] { return static_cast<CBaseMt*>(new CImageMapRectMt); } },
    { "CImageMapCircleMt", [] { return static_cast<CBaseMt*>(new CImageMapCircleMt); } },
    { "CImageMapPolygonMt", [] { return static_cast<CBaseMt*>(new CImageMapPolygonMt); } },
    { "CShadowMt", [] { return static_cast<CBaseMt*>(new CShadowMt); } },
    { "CRoughenMt", [] { return static_cast<CBaseMt*>(new CRoughenMt); } },
    { "CPanMt", [] { return static_cast<CBaseMt*>(new CPanMt); } },
    { "CBitmapSelectMt", [] { return static_cast<CBaseMt*>(new CBitmapSelectMt); } },
    { "CTextSelectMt", [] { return static_cast<CBaseMt*>(new CTextSelectMt); } },
    { "CLineSelectMt", [] { return static_cast<CBaseMt*>(new CLineSelectMt); } },
    { "CQuickShapeSelectMt", [] { return static_cast<CBaseMt*>(new CQuickShapeSelectMt); } },
};

// The node tools: the Node Tool command takes the first that can edit the
// selection, so the default one comes last.
const struct {
    const char* name;
    // Returns CNodeMt and not just CBaseMt, because OnNodeTool asks the tools in this list whether
    // they can edit the selection.
    NodeToolFactory create;
} kNodeTools[] = {
    { "CQsNodeMt", [] { return static_cast<CNodeMt*>(new CQsNodeMt); } },
    { "CTextNodeMt", [] { return static_cast<CNodeMt*>(new CTextNodeMt); } },
    { "CConnectorNodeMt", [] { return static_cast<CNodeMt*>(new CConnectorNodeMt); } },
    { "CEnvelopeMt", [] { return static_cast<CNodeMt*>(new CEnvelopeMt); } },
    { "CPerspectiveMt", [] { return static_cast<CNodeMt*>(new CPerspectiveMt); } },
    { "CRotate3dMt", [] { return static_cast<CNodeMt*>(new CRotate3dMt); } },
    { "CCurveNodeMt", [] { return static_cast<CNodeMt*>(new CCurveNodeMt); } },
    { "CDefNodeMt", [] { return static_cast<CNodeMt*>(new CDefNodeMt); } },
};

// The high bit says that the key is down; the low bit would only be its toggle state. GetKeyState
// reports the keyboard as of the message being handled, so the answer belongs to the click that
// chose the tool.
bool IsShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

} // namespace

// Made here, where the tools are complete types, like the destructor.
CToolCt::CToolCt() = default;

// The view has to let go of its current tool before the lists are emptied, or it would be left
// pointing at a tool that is gone. The test on GetToolCt leaves a view alone that has since been
// given another tool target.
CToolCt::~CToolCt()
{
    if (m_pView != nullptr && m_pView->GetToolCt() == this) {
        m_pView->SetToolCt(nullptr);
        m_pView->ForgetTool();
    }
    m_nodeTools.RemoveAll();
    m_tools.RemoveAll();
}

// Needs m_pDoc and m_pView to be set, because Bind passes both to each tool. The lists are not
// emptied first, so a second call would add a second set of tools.
void CToolCt::CreateTools()
{
    for (const auto& entry : kTools) {
        if (entry.create == nullptr)
            continue;
        CBaseMt* pTool = entry.create();
        m_tools.Add(pTool);
        pTool->Bind(m_pDoc, m_pView);
        pTool->OnAttach();
    }
    for (const auto& entry : kNodeTools)
        if (entry.create != nullptr)
            m_nodeTools.Add(entry.create());
    // The node tools are attached in a loop of their own, so when OnAttach runs for one of them
    // both lists are already complete. The drawing tools above are attached one by one as they are
    // made.
    for (int i = 0; i < m_nodeTools.GetCount(); ++i) {
        m_nodeTools.GetAt(i)->Bind(m_pDoc, m_pView);
        m_nodeTools.GetAt(i)->OnAttach();
    }
    // Both start at the pointer, so OnRevert and OnNext have somewhere to go before the first
    // switch. The lookups here work only after the loops above have filled the lists.
    m_pRevertTool = m_pNextTool = Pointer();
    m_pLineFlyoutTool = m_tools.FindTool(RUNTIME_CLASS(CStraightLineMt));
    if (m_pView != nullptr) {
        m_pView->SetToolCt(this);
        // The pointer becomes current only now, when the tools are bound and attached and the view
        // knows this target.
        m_pView->SetTool(Pointer());
    }
    m_nQuickShapeFlyout = 0;
}

BOOL CToolCt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CBaseCt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The ruler tool serves its commands while other tools are current (the
    // pencil tool would too; it is not built yet). The tools live as long as
    // this target, so the view needs no pointer to them.
    CBaseMt* pRuler = m_tools.FindTool(RUNTIME_CLASS(CRulerMt));
    // Reached only when the normal route has not handled the message. MFC sends button updates the
    // same way as commands, so the ruler tool can also update its buttons from here while another
    // tool is current.
    return pRuler != nullptr && pRuler != Current() && pRuler->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Searches the drawing tools before the node tools, so callers need not know which list holds a
// class. A null class gives null.
CBaseMt* CToolCt::FindTool(const CRuntimeClass* pClass) const
{
    if (pClass == nullptr)
        return nullptr;
    if (CBaseMt* pTool = m_tools.FindTool(pClass))
        return pTool;
    return m_nodeTools.FindTool(pClass);
}

// Asks the view each time and keeps no copy, because the view can change tools without passing
// through Switch, as when CSelectMt::AdaptToSelection calls SetToolByClass. Without a view it is
// null.
CBaseMt* CToolCt::Current() const { return m_pView != nullptr ? m_pView->GetTool() : nullptr; }

// The plain pointer tool, even while a more specific one stands in for it. Code that needs to know
// whether some pointer tool is current has to ask IsSelectTool instead.
CBaseMt* CToolCt::Pointer() const { return m_tools.FindTool(RUNTIME_CLASS(CSelectMt)); }

// With setRevert, a null pRevert or pNext stands for the tool in use before the switch. Choosing
// zoom while the pencil is current therefore makes the pencil both the revert and the next tool,
// while choosing the pencil sets the pointer and the default node tool. Without setRevert both are
// left alone, apart from the sticky case. A null tool, as from a failed lookup, changes nothing.
void CToolCt::Switch(CBaseMt* pTool, bool setRevert, CBaseMt* pRevert, CBaseMt* pNext, bool sticky)
{
    if (pTool == nullptr || m_pView == nullptr)
        return;
    // Read before SetTool, after which the view no longer names the old tool.
    CBaseMt* pBefore = Current();
    if (setRevert) {
        m_pRevertTool = pRevert != nullptr ? pRevert : pBefore;
        m_pNextTool = pNext != nullptr ? pNext : pBefore;
    }
    if (pTool != pBefore)
        m_pView->SetTool(pTool);
    // Shift makes the new tool its own successor, so OnNext stays on it. Current() is asked again
    // instead of using pTool, because the pointer tool may have handed over to another during the
    // switch.
    if (sticky && IsShiftHeld())
        m_pNextTool = Current();
}

void CToolCt::OnPointerTool()
{
    // Activated, the pointer tool hands over to the one the selected objects
    // ask for.
    Switch(Pointer(), true, nullptr, nullptr, true);
}

// Zoom and pan name no revert or next tool, so both commands lead back to the tool that was
// interrupted. Shift keeps the new tool as the next one.
void CToolCt::OnZoomTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CZoomMt)), true, nullptr, nullptr, true); }

void CToolCt::OnPanTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CPanMt)), true, nullptr, nullptr, true); }

// Passes setRevert as false, so the revert tool stays recorded and a repeated command goes to the
// same place instead of back and forth between two tools.
void CToolCt::OnRevert() { Switch(m_pRevertTool != nullptr ? m_pRevertTool : Pointer(), false, nullptr, nullptr, false); }

void CToolCt::OnNext()
{
    CBaseMt* pNext = m_pNextTool != nullptr ? m_pNextTool : Pointer();
    // A successor is used once: on leaving for it the next one becomes the pointer. After the
    // pencil, the first OnNext reaches the default node tool and the second the pointer. If the
    // successor is already current, as after a choice with Shift, it is kept and the tool stays.
    if (pNext != Current())
        m_pNextTool = Pointer();
    Switch(pNext, false, nullptr, nullptr, false);
}

void CToolCt::OnNodeTool()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CBaseMt* pChosen = nullptr;
    // The table order decides: the loop ends at the first tool that accepts the selection, so a
    // more general tool must not be placed before a more specific one.
    for (int i = 0; i < m_nodeTools.GetCount() && pChosen == nullptr; ++i)
        if (pSelection != nullptr && m_nodeTools.GetAt(i)->CanEdit(*pSelection))
            pChosen = m_nodeTools.GetAt(i);
    // Reached with no selection to ask about, or when each node tool has declined it; the default
    // node tool is then taken without asking CanEdit again.
    if (pChosen == nullptr)
        pChosen = m_nodeTools.FindTool(RUNTIME_CLASS(CDefNodeMt));
    Switch(pChosen, true, Pointer(), Pointer(), true);
}

void CToolCt::OnUpdatePointerTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // Asks IsSelectTool and not for the class CSelectMt, so the button stays down when the text or
    // QuickShape pointer tool has taken over.
    pCmdUI->SetCheck(Current() != nullptr && Current()->IsSelectTool());
}

void CToolCt::OnUpdateZoomTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CZoomMt)));
}

void CToolCt::OnUpdatePanTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CPanMt)));
}

void CToolCt::OnUpdateNodeTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // One button stands for the whole list of node tools, whichever of them OnNodeTool chose.
    pCmdUI->SetCheck(Current() != nullptr && Current()->IsNodeTool());
}

void CToolCt::OnSelectOnCreate()
{
    // The setting is read and written on the plain pointer tool, here and in the update handler,
    // whichever tool is current. Changing only one of the two would let the check mark differ from
    // the setting.
    if (CBaseMt* pTool = Pointer())
        pTool->SetSelectOnCreate(!pTool->GetSelectOnCreate());
}

void CToolCt::OnUpdateSelectOnCreate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    CBaseMt* pTool = Pointer();
    pCmdUI->SetCheck(pTool != nullptr && pTool->GetSelectOnCreate());
}

// --- the line-drawing tools ------------------------------------------------------------------

CBaseMt* CToolCt::DefaultNodeTool() const { return m_nodeTools.FindTool(RUNTIME_CLASS(CDefNodeMt)); }

// The next tool is the default node tool and not the pointer, so OnNext leads from drawing a line
// straight to editing nodes. The paintbrush does the same.
void CToolCt::OnPencilTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CPencilMt)), true, Pointer(), DefaultNodeTool(), true); }

void CToolCt::OnPaintbrushTool()
{
    Switch(m_tools.FindTool(RUNTIME_CLASS(CPaintbrushMt)), true, Pointer(), DefaultNodeTool(), true);
}

void CToolCt::OnUpdatePaintbrushTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CPaintbrushMt)));
}

void CToolCt::OnPenTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CLineMt)), true, Pointer(), DefaultNodeTool(), true); }

void CToolCt::OnLineFlyoutTool()
{
    // m_pLineFlyoutTool is the tool last taken from the flyout, and the straight line until one
    // has been chosen.
    if (m_pView != nullptr)
        Switch(m_pLineFlyoutTool, true, Pointer(), DefaultNodeTool(), true);
}

void CToolCt::OnUpdatePencilTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CPencilMt)));
}

void CToolCt::OnUpdatePenTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CLineMt)));
}

void CToolCt::OnUpdateLineFlyoutTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CStraightLineMt)));
}

// --- shape tools --------------------------------------------------------------------------

void CToolCt::OnRotateTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CRotateMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnUpdateRotateTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CRotateMt)));
}

// The fill and transparency tools edit the selected object's fill in place.
void CToolCt::OnFillTool(UINT id)
{
    // One handler serves the whole id range: ID_TOOL_FILL picks the fill tool and anything else in
    // the range the transparency tool. As no revert or next tool is named, both lead back to the
    // tool in use before.
    CRuntimeClass* pClass = id == ID_TOOL_FILL ? RUNTIME_CLASS(CFillMt) : RUNTIME_CLASS(CTransMt);
    Switch(m_tools.FindTool(pClass), true, nullptr, nullptr, false);
}

void CToolCt::OnUpdateFillTool(CCmdUI* pCmdUI)
{
    // Has to choose the class by the same test as OnFillTool, or the wrong one of the two buttons
    // would appear pressed.
    CRuntimeClass* pClass = pCmdUI->m_nID == ID_TOOL_FILL ? RUNTIME_CLASS(CFillMt) : RUNTIME_CLASS(CTransMt);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(pClass));
}

// Like the fill tools it leads back to the tool used before, and as it is not sticky, Shift makes
// no difference.
void CToolCt::OnRulerTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CRulerMt)), true, nullptr, nullptr, false); }

// Both ways out of the text tool lead to the pointer; with Shift held the text tool becomes its
// own next tool.
void CToolCt::OnTextTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CTextMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnUpdateTextTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CTextMt)));
}

void CToolCt::OnQuickShapeTool()
{
    // Neither a next tool nor sticky is passed, so Switch records the previous tool as the next
    // one; the assignment below then replaces it.
    Switch(m_tools.FindTool(RUNTIME_CLASS(CQShapeMt)), true, Pointer(), nullptr, false);
    // The next tool is set after the switch, so that a sticky choice keeps
    // the QuickShape tool for the next shape.
    m_pNextTool = IsShiftHeld() ? Current() : Pointer();
}

void CToolCt::OnQuickShapeFlyout(NMHDR*, LRESULT* pResult)
{
    // The button itself: the kind last chosen stays.
    OnQuickShapeTool();
    if (pResult != nullptr)
        *pResult = 0;
}

void CToolCt::OnQuickShapeEntry(NMHDR* pHeader, LRESULT* pResult)
{
    // The header is the start of a larger flyout notification that carries the entry. The number
    // is not checked here, as ChooseQuickShape ignores one out of range.
    ChooseQuickShape(reinterpret_cast<QUIFlyoutNotify*>(pHeader)->entry);
    if (pResult != nullptr)
        *pResult = 0;
}

void CToolCt::OnLineFlyoutEntry(NMHDR* pHeader, LRESULT* pResult)
{
    // The connector, the dimension line, or else the straight line.
    const int entry = reinterpret_cast<QUIFlyoutNotify*>(pHeader)->entry;
    const CRuntimeClass* pClass = entry == 1   ? RUNTIME_CLASS(CConnectorMt)
                                  : entry == 2 ? RUNTIME_CLASS(CDistanceDimensionLineMt)
                                               : RUNTIME_CLASS(CStraightLineMt);
    // The choice is stored before OnLineFlyoutTool runs, because that method activates whatever is
    // stored. The flyout button then repeats it later. If the tool is not found, the earlier
    // choice stays and is activated instead.
    if (CBaseMt* pTool = m_tools.FindTool(pClass))
        m_pLineFlyoutTool = pTool;
    OnLineFlyoutTool();
    if (pResult != nullptr)
        *pResult = 0;
}

void CToolCt::ChooseQuickShape(int entry)
{
    // Flyout entries in order; the kinds are numbered as the shapes keep them.
    static constexpr int kKinds[] = { 0, 1, 2, 3, 4, 5, 10, 28, 29, 13, 6, 30, 7, 8, 14, 9,
                                      11, 12, 24, 22, 16, 15, 20, 21, 27, 17, 18, 19, 23, 26, 25 };
    // Entries 0 to 30 are valid; any other leaves the kind and the current tool as they are. The
    // table holds each kind from 0 to 30 once, in flyout order: entry 6 sets kind 10, and entry 10
    // sets kind 6. An entry added to the flyout needs its place here too.
    if (entry < 0 || entry >= static_cast<int>(std::size(kKinds)))
        return;
    m_nQuickShapeFlyout = entry;
    // The kind is set before the tool is activated, so the tool starts with the new shape.
    if (auto* pTool = static_cast<CQShapeMt*>(m_tools.FindTool(RUNTIME_CLASS(CQShapeMt))))
        pTool->SetShapeKind(0, kKinds[entry]);
    OnQuickShapeTool();
}

void CToolCt::OnUpdateQuickShapeTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CQShapeMt)));
}

CString CToolCt::FormatPointerPosition(const CPoint& spreadPoint, const CDrawingScale* pScale)
{
    // The drawing's own measure: the position scaled to the world it shows,
    // in the scale's world unit (the current horizontal and vertical units
    // without a scale).
    const double scale = pScale != nullptr ? pScale->GetScale() : 1.0;
    const int unitX = pScale != nullptr ? pScale->GetWorldUnit() : kUnitHorizontal;
    const int unitY = pScale != nullptr ? pScale->GetWorldUnit() : kUnitVertical;
    CString x, y;
    // The scale is applied before formatting: with a scale of 50, an x of 200 is formatted as
    // 10000 in the unit chosen above.
    FormatMeasurement(x, spreadPoint.x * scale, unitX);
    const CString suffix = GetUnitAbbreviation(unitX);
    // The unit is cut from x, so that it appears once, after y: 10mm and 20mm become 10, 20mm. The
    // comparison makes sure that only the abbreviation is removed and never digits, should the
    // formatted text not end in it.
    if (!suffix.IsEmpty() && x.Right(suffix.GetLength()) == suffix)
        x = x.Left(x.GetLength() - suffix.GetLength());
    FormatMeasurement(y, spreadPoint.y * scale, unitY);
    CString text;
    text.Format(L"%s, %s", x.GetString(), y.GetString());
    return text;
}

// The text stays empty unless the view has a window and the pointer is inside its client area. At
// the end an empty text both clears the status bar pane and disables it, so an old position does
// not remain after the pointer has left.
void CToolCt::OnUpdatePointerPosition(CCmdUI* pCmdUI)
{
    CString text;
    CVectrineView* pView = GetView();
    if (pView != nullptr && pView->GetSafeHwnd() != nullptr) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // The pointer is read in screen coordinates, and both the client rectangle test and
        // WindowToLayout need it relative to the view.
        pView->ScreenToClient(&cursor);
        CRect client;
        pView->GetClientRect(&client);
        if (client.PtInRect(cursor)) {
            CPoint point = pView->WindowToLayout(cursor);
            // With a current spread the point becomes relative to that spread and then to the
            // origin of the rulers, so the status bar agrees with them. The origin is subtracted
            // after the transform because it is taken in spread coordinates. Without a spread the
            // layout position is shown.
            if (const int spread = pView->GetCurrentSpreadIndex(); spread >= 0) {
                pView->GetLayoutToSpreadTransform(spread).ApplyTo(point);
                if (const RulerMan* pRulers = pView->GetRulers())
                    point -= pRulers->GetOrigin();
            }
            CVectrineDoc* pDoc = pView->GetDocument();
            text = FormatPointerPosition(point, pDoc != nullptr ? &pDoc->GetDrawingScale() : nullptr);
        }
    }
    pCmdUI->SetText(text);
    pCmdUI->Enable(!text.IsEmpty());
}

// --- the effect tools -------------------------------------------------------------------

void CToolCt::OnPlaceTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CPlaceMt)), true, Pointer(), Pointer(), false); }

void CToolCt::OnUpdatePlaceTool(CCmdUI* pCmdUI)
{
    // The cast is used instead of IsCurrentTool because the command id has to be read as well. The
    // button is down only for a placing tool with command id 0; the same tool with another id
    // leaves it up.
    const auto* pPlace = m_pView != nullptr ? dynamic_cast<const CPlaceMt*>(m_pView->GetTool()) : nullptr;
    pCmdUI->SetCheck(pPlace != nullptr && pPlace->GetCommandId() == 0);
}

void CToolCt::OnShadowTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CShadowMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnUpdateShadowTool(CCmdUI* pCmdUI)
{
    // The document's selection decides whether the button is enabled, while the view's current
    // tool decides whether it is checked.
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() > 0);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CShadowMt)));
}

void CToolCt::OnRoughenTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CRoughenMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnUpdateRoughenTool(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = m_pDoc != nullptr ? &m_pDoc->GetSelection() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && !pSelection->AnyInContainer());
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CRoughenMt)));
}

void CToolCt::OnEnvelopeTool()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // With nothing selected the command does nothing at all, and the current tool stays.
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->GetCount() == 0)
        return;
    // Anything but a single envelope object is put into an envelope first.
    const CBaseDo* pSingle = pSelection->GetCount() == 1 ? pSelection->GetItem(0) : nullptr;
    // True if the object is itself an envelope or if its container holds one. A multiple selection
    // leaves pSingle null and so never counts as enveloped, even if each object in it already has
    // an envelope.
    const bool enveloped = pSingle != nullptr && (pSingle->IsKindOf(RUNTIME_CLASS(CEnvelopeDo)) ||
                                                  (pSingle->GetContainer() != nullptr &&
                                                   pSingle->GetContainer()->FindFirstOfClass(RUNTIME_CLASS(CEnvelopeDo)) != nullptr));
    // The command runs before the switch, so that the tool finds an envelope to edit when it
    // starts. Without the test, choosing the tool again on the same object would apply another
    // envelope.
    if (!enveloped)
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdEnvelope(CCmdEnvelope::Apply, 0)));
    // CEnvelopeMt is made from the node tool table, so it has to be looked up in m_nodeTools;
    // m_tools does not hold it.
    Switch(m_nodeTools.FindTool(RUNTIME_CLASS(CEnvelopeMt)), true, Pointer(), Pointer(), true);
}

// Follows the same steps as OnEnvelopeTool: leave on an empty selection, give the objects a
// CRotate3dDo unless a single object already has one, then switch. The perspective tool is also a
// node tool and comes from m_nodeTools.
void CToolCt::OnPerspectiveTool()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->GetCount() == 0)
        return;
    const CBaseDo* pSingle = pSelection->GetCount() == 1 ? pSelection->GetItem(0) : nullptr;
    const bool rotated = pSingle != nullptr && (pSingle->IsKindOf(RUNTIME_CLASS(CRotate3dDo)) ||
                                                (pSingle->GetContainer() != nullptr &&
                                                 pSingle->GetContainer()->FindFirstOfClass(RUNTIME_CLASS(CRotate3dDo)) != nullptr));
    if (!rotated)
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdPerspective(1, 2)));
    Switch(m_nodeTools.FindTool(RUNTIME_CLASS(CPerspectiveMt)), true, Pointer(), Pointer(), true);
}

void CToolCt::OnUpdatePerspectiveTool(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = m_pDoc != nullptr ? &m_pDoc->GetSelection() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && !pSelection->AnyInContainer());
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CPerspectiveMt)));
}

void CToolCt::OnBlendTool()
{
    auto* pBlend = static_cast<CBlendMt*>(m_tools.FindTool(RUNTIME_CLASS(CBlendMt)));
    // Set on each choice of the tool, so an earlier choice with Shift has no lasting effect. Shift
    // counts twice here: the switch is sticky, so it also makes the blend tool its own next tool.
    // Switch ignores a null pBlend.
    if (pBlend != nullptr)
        pBlend->SetExactPoints(IsShiftHeld());
    Switch(pBlend, true, Pointer(), Pointer(), true);
}

void CToolCt::OnUpdateBlendTool(CCmdUI* pCmdUI)
{
    bool any = false;
    // Looks for an object on any spread and not for a selection, so the tool can be chosen with
    // nothing selected. The loop stops at the first spread that has one, and without a document it
    // never runs.
    for (int i = 0; m_pDoc != nullptr && i < m_pDoc->GetSpreadCount() && !any; ++i)
        any = m_pDoc->GetSpread(i)->GetObjectCount() > 0;
    pCmdUI->Enable(any && m_pDoc != nullptr && !m_pDoc->GetSelection().AnyInContainer());
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CBlendMt)));
}

void CToolCt::OnConnectorTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CConnectorMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnUpdateConnectorTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // The connection point tool keeps this button down as well as its own, so both are checked
    // while it is current.
    pCmdUI->SetCheck(m_pView != nullptr && (m_pView->IsCurrentTool(RUNTIME_CLASS(CConnectorMt)) ||
                                            m_pView->IsCurrentTool(RUNTIME_CLASS(CConnectorPointMt))));
}

void CToolCt::OnConnectionPointTool()
{
    Switch(m_tools.FindTool(RUNTIME_CLASS(CConnectorPointMt)), true, Pointer(), Pointer(), true);
}

void CToolCt::OnUpdateConnectionPointTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CConnectorPointMt)));
}

// The kind is the distance of the id from the first in the range, so the direct connector is 0 and
// the ids must stay consecutive. If another tool is current no kind is set, but the connector tool
// is still chosen. The revert tool stays the one recorded when the tool was first picked.
void CToolCt::OnConnectorKind(UINT id)
{
    // The kind buttons sit on the connector tool's own context toolbar.
    if (auto* pCurrent = dynamic_cast<CConnectorMt*>(Current()))
        pCurrent->SetKind(static_cast<int>(id - ID_TOOL_DIRECT_CONNECTOR));
    Switch(m_tools.FindTool(RUNTIME_CLASS(CConnectorMt)), false, nullptr, nullptr, true);
}

void CToolCt::OnUpdateConnectorKind(CCmdUI* pCmdUI)
{
    const auto* pCurrent = dynamic_cast<const CConnectorMt*>(Current());
    pCmdUI->Enable(TRUE);
    // Uses the same subtraction as OnConnectorKind. With another tool current none of the kind
    // buttons is checked.
    pCmdUI->SetCheck(pCurrent != nullptr && pCurrent->GetKind() == static_cast<int>(pCmdUI->m_nID - ID_TOOL_DIRECT_CONNECTOR));
}

namespace {

// The dimension kinds of the vertical, horizontal, slanted and angular
// commands, in command order.
constexpr int kDimensionKinds[] = { 5, 4, 6, 7 };

} // namespace

void CToolCt::OnDimensionTool()
{
    Switch(m_tools.FindTool(RUNTIME_CLASS(CDistanceDimensionLineMt)), true, Pointer(), Pointer(), true);
}

void CToolCt::OnUpdateDimensionTool(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CDistanceDimensionLineMt)));
}

// The id's distance from the vertical command indexes kDimensionKinds: the first id gives kind 5
// and the second kind 4. The command range in the message map keeps the index inside the four
// entries, so the range and the table must grow together. The revert and next tools are left as
// they were.
void CToolCt::OnDimensionKind(UINT id)
{
    // The kind buttons sit on the dimension tool's own context toolbar.
    if (auto* pCurrent = dynamic_cast<CDistanceDimensionLineMt*>(Current()))
        pCurrent->SetKind(kDimensionKinds[id - ID_TOOL_VERTICAL_DIMENSION]);
    Switch(m_tools.FindTool(RUNTIME_CLASS(CDistanceDimensionLineMt)), false, nullptr, nullptr, false);
}

void CToolCt::OnUpdateDimensionKind(CCmdUI* pCmdUI)
{
    const auto* pCurrent = dynamic_cast<const CDistanceDimensionLineMt*>(Current());
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pCurrent != nullptr &&
                     pCurrent->GetKind() == kDimensionKinds[pCmdUI->m_nID - ID_TOOL_VERTICAL_DIMENSION]);
}

void CToolCt::OnFormatPainter() { Switch(m_tools.FindTool(RUNTIME_CLASS(CFormatMt)), true, Pointer(), Pointer(), false); }

void CToolCt::OnUpdateFormatPainter(CCmdUI* pCmdUI)
{
    const bool any = m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() > 0;
    pCmdUI->Enable(any);
    // Checked only while something is selected, so the button comes up when the selection is
    // emptied, even if the tool is still current.
    pCmdUI->SetCheck(any && m_pView != nullptr && m_pView->IsCurrentTool(RUNTIME_CLASS(CFormatMt)));
}

// --- the web tools: never on animation documents ---------------------------------------

void CToolCt::OnImageSliceTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CImageSliceMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnHotspotRectTool() { Switch(m_tools.FindTool(RUNTIME_CLASS(CImageMapRectMt)), true, Pointer(), Pointer(), true); }

void CToolCt::OnHotspotCircleTool()
{
    Switch(m_tools.FindTool(RUNTIME_CLASS(CImageMapCircleMt)), true, Pointer(), Pointer(), true);
}

void CToolCt::OnHotspotPolygonTool()
{
    Switch(m_tools.FindTool(RUNTIME_CLASS(CImageMapPolygonMt)), true, Pointer(), Pointer(), true);
}

// Serves the four web tool buttons. Whether they are enabled depends on the document alone; the
// table only finds the tool class for the check mark. A further web tool needs a row here as well
// as its message map entry, or its button would never be checked.
void CToolCt::OnUpdateWebTool(CCmdUI* pCmdUI)
{
    static const struct {
        UINT id;
        CRuntimeClass* pClass;
    } kWebTools[] = { { ID_TOOL_IMAGE_SLICE, RUNTIME_CLASS(CImageSliceMt) },
                      { ID_TOOL_HOTSPOT_RECT, RUNTIME_CLASS(CImageMapRectMt) },
                      { ID_TOOL_HOTSPOT_CIRCLE, RUNTIME_CLASS(CImageMapCircleMt) },
                      { ID_TOOL_HOTSPOT_POLYGON, RUNTIME_CLASS(CImageMapPolygonMt) } };
    pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->IsAnimation());
    for (const auto& tool : kWebTools)
        if (tool.id == pCmdUI->m_nID)
            pCmdUI->SetCheck(m_pView != nullptr && m_pView->IsCurrentTool(tool.pClass));
}
