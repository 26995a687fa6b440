/*
 * Turns the line, brush, opacity and dimension controls, and the studio's notifications, into
 * changes to the current document. Update handlers fill a control and refresh it from the
 * selection or the defaults; the matching change handlers read the control back and apply its
 * value. With objects selected, a change usually runs as a command or inside an edit scope; with
 * none, it usually goes to the document's defaults. A line style travels with a mask naming the
 * parts of it that count. Choices from the style lists first go round through the main window,
 * with a mask in the studio's own bits that is translated on arrival.
 */
#include "commands/targets/styles/LinesCT.h"

#include "model/stdobj/StudioNotify.h"
#include "dialogs/TipMan.h"
#include "studio/BrushPreviewWnd.h"
#include "studio/lines/LineStyleComboBox.h"
#include "tools/effects/DimensionStyleBoxes.h"
#include "studio/brushes/BrushPane.h"
#include "studio/brushes/StrokeBrushEditDlg.h"
#include "studio/brushes/VectorBrushMaker.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "studio/lines/DisplayListPropSheet.h"
#include "model/tables/gallery/DisplayList.h"
#include "tools/line/PaintbrushMt.h"
#include "view/VectrineView.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/EditToolsRes.h"
#include "Vectrine/BrushesRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "app/MainFrame.h"
#include "model/commands/CmdSetLineStyle.h"
#include "model/commands/CmdTransparency.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "model/undo/DocEditScope.h"

#include <Common/ResString.h>
#include <Kernel/ProcessorFeatures.h>
#include <QUI/SpinEditSlider.h>
#include <QUI/ToolBarButtonWnd.h>
#include <QuarnGDI/lines/Chain.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>

// The range entries in the map below depend on the numeric order of the resource IDs:
// ID_CONTEXT_LINE_END must not be greater than ID_CONTEXT_LINE_START, and both brush command
// ranges must run upwards. An unrelated ID numbered inside one of these ranges would land in the
// same handlers. The ON_NOTIFY entries share the single control ID StudioNotifyId and are told
// apart by their code alone. Slider, spin and edit notifications of a brush control share one
// handler, because it reads the value from the control itself.
IMPLEMENT_DYNAMIC(CLinesCT, CBaseCt)

BEGIN_MESSAGE_MAP(CLinesCT, CBaseCt)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BRUSH, &CLinesCT::OnUpdateEditCurrentBrush)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_LINE_WIDTH, &CLinesCT::OnUpdateLineWidth)
    ON_CONTROL(0x201, ID_CONTEXT_LINE_WIDTH, &CLinesCT::OnLineWidthTyped)
    ON_CONTROL(0x202, ID_CONTEXT_LINE_WIDTH, &CLinesCT::OnLineWidthTyped)
    ON_CBN_SELENDOK(ID_CONTEXT_LINE_WIDTH, &CLinesCT::OnLineWidthPicked)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_LINE_STYLE, &CLinesCT::OnUpdateLineStyleBox)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CONTEXT_LINE_END, ID_CONTEXT_LINE_START, &CLinesCT::OnUpdateLineStyleBox)
    ON_CONTROL_RANGE(QUI_TBBN_CLOSEUP, ID_CONTEXT_LINE_STYLE, ID_CONTEXT_LINE_STYLE, &CLinesCT::OnLineStyleBoxChosen)
    ON_CONTROL_RANGE(QUI_TBBN_CLOSEUP, ID_CONTEXT_LINE_END, ID_CONTEXT_LINE_START, &CLinesCT::OnLineStyleBoxChosen)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_ALIGN, &CLinesCT::OnUpdateDimensionBox)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_UNITS, &CLinesCT::OnUpdateDimensionBox)
    ON_UPDATE_COMMAND_UI(ID_DIMENSION_PRECISION, &CLinesCT::OnUpdateDimensionBox)
    ON_CONTROL_RANGE(CBN_SELENDOK, ID_DIMENSION_ALIGN, ID_DIMENSION_ALIGN, &CLinesCT::OnDimensionBoxChosen)
    ON_CONTROL_RANGE(CBN_SELENDOK, ID_DIMENSION_UNITS, ID_DIMENSION_UNITS, &CLinesCT::OnDimensionBoxChosen)
    ON_CONTROL_RANGE(CBN_SELENDOK, ID_DIMENSION_PRECISION, ID_DIMENSION_PRECISION, &CLinesCT::OnDimensionBoxChosen)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BRUSH_WIDTH, &CLinesCT::OnUpdateBrushWidth)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_BRUSH_WIDTH, &CLinesCT::OnBrushWidthChanged)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_BRUSH_WIDTH, &CLinesCT::OnBrushWidthChanged)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_BRUSH_WIDTH, &CLinesCT::OnBrushWidthChanged)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BRUSH_OPACITY, &CLinesCT::OnUpdateBrushOpacity)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_BRUSH_OPACITY, &CLinesCT::OnBrushOpacityChanged)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_BRUSH_OPACITY, &CLinesCT::OnBrushOpacityChanged)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_BRUSH_OPACITY, &CLinesCT::OnBrushOpacityChanged)
    ON_NOTIFY(4, StudioNotifyId, &CLinesCT::OnLineDragFeedback)
    ON_NOTIFY(5, StudioNotifyId, &CLinesCT::OnLineStyleDrop)
    ON_NOTIFY(6, StudioNotifyId, &CLinesCT::OnChainDrop)
    ON_NOTIFY(14, StudioNotifyId, &CLinesCT::OnChosenLineStyle)
    ON_NOTIFY(15, StudioNotifyId, &CLinesCT::OnMaskedLineStyle)
    ON_NOTIFY(16, StudioNotifyId, &CLinesCT::OnApplyChain)
    ON_NOTIFY(26, StudioNotifyId, &CLinesCT::OnToggleBehindFill)
    ON_NOTIFY(27, StudioNotifyId, &CLinesCT::OnToggleScaleWithObject)
    ON_NOTIFY(28, StudioNotifyId, &CLinesCT::OnLineWeight)
    ON_NOTIFY(29, StudioNotifyId, &CLinesCT::OnApplyDimensionStyle)
    ON_NOTIFY(45, StudioNotifyId, &CLinesCT::OnApplyBrush)
    ON_COMMAND(ID_CONTEXT_BRUSH, &CLinesCT::OnEditCurrentBrush)
    ON_COMMAND(ID_TOOLS_CREATE_VECTOR_BRUSH, &CLinesCT::OnCreateVectorBrush)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_CREATE_VECTOR_BRUSH, &CLinesCT::OnUpdateCreateVectorBrush)
    ON_COMMAND(ID_FORMAT_CHAIN_LINE, &CLinesCT::OnEditChainLine)
    ON_UPDATE_COMMAND_UI(ID_FORMAT_CHAIN_LINE, &CLinesCT::OnUpdateEditChainLine)
    ON_COMMAND_RANGE(ID_BRUSH_EDIT, ID_BRUSH_ADD, &CLinesCT::OnBrushCommand)
    ON_COMMAND_RANGE(ID_BRUSH_CATEGORY_ADD, ID_BRUSH_CATEGORY_DELETE, &CLinesCT::OnBrushCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_BRUSH_EDIT, ID_BRUSH_ADD, &CLinesCT::OnUpdateBrushCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_BRUSH_CATEGORY_ADD, ID_BRUSH_CATEGORY_DELETE, &CLinesCT::OnUpdateBrushCommand)
END_MESSAGE_MAP()

namespace {

// Null without a document, and also when the default brush line is not a stroke style. The result
// points at the style held by the defaults, not at a copy, so ApplyBrush copies it before changing
// the brush.
const QuarnGDI::CLineStyleStroke* DefaultBrushStyle(CVectrineDoc* pDoc)
{
    return pDoc != nullptr
               ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&pDoc->GetObjectDefaults().GetBrushLineStyle())
               : nullptr;
}

// Null when the main window is missing or is not a CMainFrame, since dynamic_cast passes a null
// pointer through. Callers test the result before reading a value.
QUISpinEditSlider* ContextSlider(UINT id)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame != nullptr ? pFrame->GetContextSlider(id) : nullptr;
}

// The brush preview of the context toolbar follows the selection.
void RefreshBrushPreview(CSelection* pSelection)
{
    if (CBrushPreviewWnd* pPreview = CBrushPreviewWnd::FromContextToolBar()) {
        pPreview->UpdateFromSelection(pSelection);
        pPreview->Invalidate();
    }
}

} // namespace

// --- line styles ---------------------------------------------------------------------------------

bool CLinesCT::IsPaintbrushCurrent() const
{
    // The tool is recognised by its type. A view without a tool counts as no paintbrush, because
    // the cast of a null pointer gives null.
    return m_pView != nullptr && dynamic_cast<CPaintbrushMt*>(m_pView->GetTool()) != nullptr;
}

// The style that the toggles start from. With a selection it is the first object's style, whatever
// the others have, and it may be null; it does not fall back to the defaults then. With nothing
// selected it is the brush default while the paintbrush is current, otherwise line default 0.
const QuarnGDI::CLineStyle* CLinesCT::CurrentLineStyle() const
{
    if (m_pDoc == nullptr)
        return nullptr;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() > 0) {
        const CBaseDo* pFirst = selection.GetItem(0);
        return pFirst != nullptr ? pFirst->GetLineStyle() : nullptr;
    }
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    return IsPaintbrushCurrent() ? &defaults.GetBrushLineStyle() : &defaults.GetLineStyle(0);
}

// Sends the masked parts of the style to one of three places: the selected objects through a
// command, the brush defaults while the paintbrush is current, or the general line defaults. A
// selection takes precedence over the tool. True means that the style was sent on, not that
// something changed; false means there was no document or no view.
bool CLinesCT::ApplyLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return false;
    if (m_pDoc->GetSelection().GetCount() > 0)
        DoCmd(Kernel::CPtr<QCCmd>(new CCmdSetLineStyle(style, mask)));
    else if (IsPaintbrushCurrent())
        m_pDoc->GetObjectDefaults().SetBrushLineStyle(style, mask);
    else
        m_pDoc->GetObjectDefaults().SetLineStyleAll(style, mask);
    return true;
}

// Unlike ApplyLineStyle, this ignores the current tool: with nothing selected, the general line
// defaults change even while the paintbrush is active. It needs a document but no view.
void CLinesCT::ApplyMaskedStyle(const QuarnGDI::CLineStyle& style, DWORD mask)
{
    if (m_pDoc == nullptr)
        return;
    if (m_pDoc->GetSelection().GetCount() > 0)
        DoCmd(Kernel::CPtr<QCCmd>(new CCmdSetLineStyle(style, mask)));
    else
        m_pDoc->GetObjectDefaults().SetLineStyleAll(style, mask);
}

void CLinesCT::OnLineDragFeedback(NMHDR*, LRESULT* pResult)
{
    SetDropCursor(pResult, IDC_DROP_LINE_STYLE, true);
}

void CLinesCT::OnLineStyleDrop(NMHDR* pHeader, LRESULT* pResult)
{
    // The selection has to be made at the drop point before the style is handed on, because the
    // style goes to whatever is selected when it is applied. In the other order it would reach the
    // earlier selection.
    SelectAtPoint(GetCursorScreenPos());
    OnChosenLineStyle(pHeader, pResult);
}

void CLinesCT::OnChainDrop(NMHDR* pHeader, LRESULT* pResult)
{
    // Selecting first matters twice here: OnApplyChain also looks at the selected object to decide
    // whether its width is kept.
    SelectAtPoint(GetCursorScreenPos());
    OnApplyChain(pHeader, pResult);
}

void CLinesCT::OnChosenLineStyle(NMHDR* pHeader, LRESULT*)
{
    // Goes round through the main window, as the toolbar's combos send it,
    // so that the current tool may answer first.
    const LPARAM style = StudioPayload(pHeader);
    // A notification without a style is dropped. The mask is fixed here, so whatever else the
    // header carries has no influence on the parts applied.
    if (style != 0)
        NotifyMainWnd(StudioNotifyId, StudioApplyMaskedLineStyle, style, static_cast<LPARAM>(kChosenStyleMask));
}

// Translates the studio's part bits into CLineStyle mask bits. All bits set means the whole style
// and is answered before the table is used. Otherwise the parts of each matching row are combined:
// 0x3 gives MaskKind with MaskWidth, and 0x110 gives MaskStartEnd with MaskInternalEnds. Bits
// without a row, such as 0x400, add nothing, and a mask of 0 gives 0. A new studio bit has no
// effect until it gets a row.
DWORD CLinesCT::LinePartsOfStudioMask(DWORD studioMask)
{
    using Style = QuarnGDI::CLineStyle;
    if (studioMask == 0xFFFFFFFF)
        return Style::MaskAll;
    // The studio's part bits, as the line pane and the style lists send them.
    static constexpr struct {
        DWORD studio;
        DWORD parts;
    } kParts[] = {
        { 0x1, Style::MaskKind },           { 0x2, Style::MaskWidth },
        { 0x4, Style::MaskKind | Style::MaskStyleId }, { 0x8, Style::MaskJoin },
        { 0x10, Style::MaskStartEnd },      { 0x20, Style::MaskFinishEnd },
        { 0x40, Style::MaskBehind },        { 0x80, Style::MaskScale },
        { 0x100, Style::MaskInternalEnds },
        { 0x200, Style::MaskCap },          { 0x800, Style::MaskMiter },
        { 0x10000, Style::MaskKind },
    };
    DWORD parts = 0;
    for (const auto& part : kParts)
        if (studioMask & part.studio)
            parts |= part.parts;
    return parts;
}

// The payload word is the address of a style and the second word is the mask in studio bits. The
// mask must be translated before use, because the two sets of bits are not interchangeable.
void CLinesCT::OnMaskedLineStyle(NMHDR* pHeader, LRESULT*)
{
    const auto* pStyle = reinterpret_cast<const QuarnGDI::CLineStyle*>(StudioPayload(pHeader));
    if (pStyle != nullptr)
        ApplyMaskedStyle(*pStyle, LinePartsOfStudioMask(static_cast<DWORD>(StudioSecondWord(pHeader))));
}

void CLinesCT::OnApplyChain(NMHDR* pHeader, LRESULT*)
{
    const auto* pRecord = reinterpret_cast<const ChainNotifyRecord*>(StudioPayload(pHeader));
    if (m_pDoc == nullptr || pRecord == nullptr || pRecord->pSource == nullptr)
        return;
    const std::unique_ptr<QuarnGDI::CChain> chain(pRecord->pSource->Clone());
    QuarnGDI::CLineStyleChain style(*chain);
    DWORD mask = QuarnGDI::CLineStyle::MaskAll;
    const CFilledDo* pSingle = GetSingleFilledDo(&m_pDoc->GetSelection());
    if (pSingle != nullptr && dynamic_cast<const QuarnGDI::CLineStyleChain*>(pSingle->GetLineStyle()) != nullptr) {
        // A chain on a chain keeps the object's width.
        mask = ~static_cast<DWORD>(QuarnGDI::CLineStyle::MaskWidth);
    } else {
        // For anything but a single object that already has a chain, the whole style is applied,
        // so the new style needs a width of its own. It comes from the chain parameter in the
        // document's defaults.
        style.SetWidth(m_pDoc->GetObjectDefaults().GetChainParameter());
    }
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdSetLineStyle(style, mask)));
}

// The solid style is only a carrier for the flag: the mask names MaskBehind alone, so its kind and
// width are not meant to reach the objects. The new value is the opposite of what CurrentLineStyle
// reports. If the first of two selected objects is behind its fill and the second is not, the
// command carries "not behind" for both.
void CLinesCT::OnToggleBehindFill(NMHDR*, LRESULT*)
{
    const QuarnGDI::CLineStyle* pCurrent = CurrentLineStyle();
    if (pCurrent == nullptr)
        return;
    QuarnGDI::CLineStyleSolid style(pCurrent->GetWidth());
    style.SetBehindFill(!pCurrent->IsBehindFill());
    ApplyLineStyle(style, QuarnGDI::CLineStyle::MaskBehind);
}

void CLinesCT::OnToggleScaleWithObject(NMHDR*, LRESULT*)
{
    const QuarnGDI::CLineStyle* pCurrent = CurrentLineStyle();
    if (pCurrent == nullptr)
        return;
    // A carrier again, as in OnToggleBehindFill; here MaskScale is the one part that counts.
    QuarnGDI::CLineStyleSolid style(pCurrent->GetWidth());
    style.SetScaleWithObject(!pCurrent->IsScaleWithObject());
    ApplyLineStyle(style, QuarnGDI::CLineStyle::MaskScale);
}

// A positive weight changes the width and leaves the kind of line as it is. Zero or a negative
// number switches to no line instead, which is why that branch masks the kind and not the width.
void CLinesCT::OnLineWeight(NMHDR* pHeader, LRESULT*)
{
    // The weight is a 32-bit number in the payload word.
    const auto width = static_cast<int32_t>(StudioPayload(pHeader));
    if (width > 0)
        ApplyLineStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskWidth);
    else
        ApplyLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskKind);
}

// --- the width box of the context toolbar ------------------------------------------------------

namespace {

// The box shows and takes widths in points (1000 document units each).
constexpr double kUnitsPerPoint = 1000.0;

CComboBox* LineWidthBox()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame != nullptr ? pFrame->GetContextCombo(ID_CONTEXT_LINE_WIDTH) : nullptr;
}

CString FormatPoints(double width)
{
    CString text;
    text.Format(L"%g pt", width / kUnitsPerPoint);
    return text;
}

// A number of points, "pt" after it or not; false for anything else.
bool ParsePoints(const CString& text, int& units)
{
    CString number = text;
    number.Trim();
    // The unit is optional and its case does not matter. What remains is trimmed again so that "2
    // pt" leaves "2"; a lone "pt" leaves nothing and is refused below.
    if (number.Right(2).CompareNoCase(L"pt") == 0)
        number = number.Left(number.GetLength() - 2).Trim();
    if (number.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    const double points = std::wcstod(number, &end);
    // The whole text must be a number, so "2 mm" fails on what follows the 2. Infinities and NaN
    // are refused, and the upper limit, about 2147483 points, keeps the product within an int.
    if (end == nullptr || *end != L'\0' || !std::isfinite(points) || points > INT_MAX / kUnitsPerPoint)
        return false;
    // Negative numbers become 0 and are accepted, not refused. "0.5 pt" gives 500; anything under
    // 0.0005 points rounds to 0, which ApplyLineWidth takes as no line.
    units = static_cast<int>(std::lround(std::max(points, 0.0) * kUnitsPerPoint));
    return true;
}

} // namespace

void CLinesCT::OnUpdateLineWidth(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    CComboBox* pBox = LineWidthBox();
    if (pBox == nullptr || pBox->GetSafeHwnd() == nullptr || m_pDoc == nullptr)
        return;
    // The list is filled on the first update that finds the box empty, not on creation. The sizes
    // are in document units, so the entries run from "0.1 pt" to "64 pt".
    if (pBox->GetCount() == 0)
        for (const int size : { 100, 500, 1000, 1500, 2000, 2500, 5000, 7500, 10000, 15000, 20000, 25000, 32000, 48000,
                                64000 })
            pBox->AddString(FormatPoints(size));
    // What the user is typing is left alone.
    CWnd* pFocus = CWnd::GetFocus();
    // In an editable combo box the focus sits in a child edit window, so the children are tested
    // as well as the box. Without this check an update would overwrite a half-typed width.
    if (pFocus != nullptr && (pFocus == pBox || pBox->IsChild(pFocus)))
        return;
    // Without a single filled object, the box shows line default 0. An object without a line
    // style, or with the style of no line, leaves the box blank.
    const CFilledDo* pSingle = GetSingleFilledDo(&m_pDoc->GetSelection());
    const QuarnGDI::CLineStyle* pStyle =
        pSingle != nullptr ? pSingle->GetLineStyle() : &m_pDoc->GetObjectDefaults().GetLineStyle(0);
    const CString shown = pStyle == nullptr || pStyle->IsNone() ? CString() : FormatPoints(pStyle->GetWidth());
    CString present;
    pBox->GetWindowText(present);
    // Update handlers run again and again while the program is idle, so the text is written only
    // when it differs. This avoids needless repainting of the box.
    if (present != shown)
        pBox->SetWindowText(shown);
}

// Text that is not a width changes nothing, and the next update without the focus restores the
// box. A width of 0 removes the line by its kind: setting a zero width would leave the old kind in
// place.
void CLinesCT::ApplyLineWidth(const CString& text)
{
    int width = 0;
    if (m_pDoc == nullptr || !ParsePoints(text, width))
        return;
    if (width > 0)
        ApplyMaskedStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskWidth);
    else
        ApplyMaskedStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskKind);
}

void CLinesCT::OnLineWidthTyped()
{
    if (CComboBox* pBox = LineWidthBox()) {
        CString text;
        pBox->GetWindowText(text);
        ApplyLineWidth(text);
    }
}

void CLinesCT::OnLineWidthPicked()
{
    // A width picked from the list is not in the edit field yet.
    CComboBox* pBox = LineWidthBox();
    // GetCurSel is negative when no list entry is selected, and the text of such an entry cannot
    // be fetched.
    if (pBox == nullptr || pBox->GetCurSel() < 0)
        return;
    CString text;
    pBox->GetLBText(pBox->GetCurSel(), text);
    ApplyLineWidth(text);
}

// --- the style, start and end boxes -----------------------------------------------------------

namespace {

CLineStyleComboBox* LineStyleBox(UINT id)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame != nullptr ? dynamic_cast<CLineStyleComboBox*>(pFrame->GetContextCombo(id)) : nullptr;
}

} // namespace

void CLinesCT::OnUpdateLineStyleBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    const UINT id = pCmdUI->m_nID;
    CLineStyleComboBox* pBox = LineStyleBox(id);
    if (pBox == nullptr || pBox->GetSafeHwnd() == nullptr || m_pDoc == nullptr)
        return;
    // Filled once, like the width box. The mask tells the combo which part of a style its entries
    // stand for: the kind for the style box, the start or the end for the other two.
    if (pBox->GetCount() == 0) {
        using Combo = QuarnUiGdi::CLineStylesCombo;
        if (id == ID_CONTEXT_LINE_STYLE) {
            pBox->SetMask(0x1);  // the kind, in the studio's part bits
            pBox->AddStyles();
        } else {
            pBox->SetMask(id == ID_CONTEXT_LINE_START ? Combo::PartStart : Combo::PartEnd);
            pBox->AddLineEnds();
        }
    }
    // A list the user has open is left alone.
    if (pBox->GetDroppedState() || pBox->GetCount() == 0)
        return;
    const CFilledDo* pSingle = GetSingleFilledDo(&m_pDoc->GetSelection());
    // The same source as the width box: the single filled object if there is one, otherwise line
    // default 0. A null style leaves the box showing its previous entry.
    const QuarnGDI::CLineStyle* pStyle =
        pSingle != nullptr ? pSingle->GetLineStyle() : &m_pDoc->GetObjectDefaults().GetLineStyle(0);
    if (pStyle != nullptr)
        pBox->SetCurStyle(*pStyle);
}

void CLinesCT::OnLineStyleBoxChosen(UINT id)
{
    CLineStyleComboBox* pBox = LineStyleBox(id);
    const QuarnGDI::CLineStyle* pStyle = pBox != nullptr ? pBox->GetCurStyle() : nullptr;
    if (pStyle == nullptr)
        return;
    // These masks are in studio bits, not CLineStyle bits. In the table of LinePartsOfStudioMask,
    // 0x110 stands for the start end with the internal ends, and 0x120 for the finish end with the
    // internal ends. Choosing an arrowhead therefore leaves the kind and width alone.
    const DWORD mask = id == ID_CONTEXT_LINE_STYLE ? kChosenStyleMask : id == ID_CONTEXT_LINE_START ? 0x110 : 0x120;
    // Round through the main window, as the studio's lists send it, so that the current tool may answer first.
    std::unique_ptr<QuarnGDI::CLineStyle> chosen(pStyle->Clone());
    // The notification carries a bare pointer to the clone, which is freed when this method
    // returns. A receiver that needs the style for longer must take its own copy.
    NotifyMainWnd(StudioNotifyId, StudioApplyMaskedLineStyle, reinterpret_cast<LPARAM>(chosen.get()),
                  static_cast<LPARAM>(mask));
}

// --- the dimension-line boxes ----------------------------------------------------------------

void CLinesCT::OnUpdateDimensionBox(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    CDimensionLineDo* pLine = m_pDoc != nullptr ? GetSingleDimensionLineDo(&m_pDoc->GetSelection()) : nullptr;
    const CDimensionRouter* pRouter = pLine != nullptr ? pLine->GetDimensionRouter() : nullptr;
    const bool angular = pRouter != nullptr && pRouter->IsAngular();
    // The boxes are active only for a single dimension line, and the alignment box is also off
    // when that line measures an angle. This is set before the box is looked up, so it holds even
    // if the box is not found.
    pCmdUI->Enable(pLine != nullptr && !(id == ID_DIMENSION_ALIGN && angular));
    CComboBox* pBox = DimensionStyleBoxes::Find(id);
    if (pLine == nullptr || pBox == nullptr || pBox->GetSafeHwnd() == nullptr)
        return;
    // The units of lengths or of angles, as the line measures.
    if (id == ID_DIMENSION_UNITS && pBox->GetCount() > 0 && m_unitsAngular != int(angular))
        pBox->ResetContent();
    // Emptying the units box above leads straight into this refill. If the list was filled for
    // lengths (m_unitsAngular is 0) and an angular line is now selected, the list is cleared,
    // filled from the new router and marked 1, and later updates leave it alone until the kind
    // changes again.
    if (pBox->GetCount() == 0) {
        DimensionStyleBoxes::Fill(id, *pBox, pRouter);
        if (id == ID_DIMENSION_UNITS)
            m_unitsAngular = int(angular);
    }
    if (!pBox->GetDroppedState())
        DimensionStyleBoxes::Show(id, *pBox, pLine->GetStyle());
}

// Read fills both the style and the mask of the parts that the box sets; when it fails, nothing is
// applied. The single dimension line is only a condition here, as ApplyDimensionStyle finds its
// targets itself.
void CLinesCT::OnDimensionBoxChosen(UINT id)
{
    CComboBox* pBox = DimensionStyleBoxes::Find(id);
    CDsBase style;
    int mask = 0;
    if (m_pDoc == nullptr || pBox == nullptr || GetSingleDimensionLineDo(&m_pDoc->GetSelection()) == nullptr ||
        !DimensionStyleBoxes::Read(id, *pBox, style, mask))
        return;
    ApplyDimensionStyle(style, mask);
}

void CLinesCT::OnApplyDimensionStyle(NMHDR* pHeader, LRESULT*)
{
    const auto* pStyle = reinterpret_cast<const CDsBase*>(StudioPayload(pHeader));
    if (pStyle != nullptr)
        ApplyDimensionStyle(*pStyle, static_cast<int>(StudioSecondWord(pHeader)));
}

// Styles are set directly on the objects, not through a command, so the edit scope has to be open
// before the loop and stay open until it ends. Selected objects of other types are passed over.
// The mask is given to SetStyle as received, with no translation from studio bits.
void CLinesCT::ApplyDimensionStyle(const CDsBase& style, int mask)
{
    if (m_pDoc == nullptr)
        return;
    const CString description = QCResString(IDS_CMD_DIMENSION_STYLE);
    CDocEditScope scope(*m_pDoc, &description);
    CSelection& selection = m_pDoc->GetSelection();
    for (int i = 0; i < selection.GetCount(); ++i)
        if (auto* pDimension = dynamic_cast<CDimensionLineDo*>(selection.GetItem(i)))
            pDimension->SetStyle(style, mask);
}

// --- stroke brushes ------------------------------------------------------------------------------

void CLinesCT::ApplyBrushToObject(CBaseDo* pObject, StrokeBrushManager_Doc& brushes, QuarnGDI::CStroke_Brush& brush)
{
    // A group takes no brush of its own; the brush goes to its members, and nested groups are
    // handled by the recursion.
    if (auto* pGroup = dynamic_cast<CGroupDo*>(pObject)) {
        for (int i = 0; i < pGroup->GetCount(); ++i)
            ApplyBrushToObject(pGroup->GetAt(i), brushes, brush);
        return;
    }
    auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
    if (pFilled == nullptr || pFilled->GetLineStyle() == nullptr)
        return;
    // A brush can only sit on a stroke style. Another style is first replaced by a stroke style
    // built from it, with the whole mask because the kind changes. An object without a line style
    // was already skipped.
    if (dynamic_cast<QuarnGDI::CLineStyleStroke*>(pFilled->GetLineStyle()) == nullptr)
        pFilled->SetLineStyle(QuarnGDI::CLineStyleStroke(*pFilled->GetLineStyle()), QuarnGDI::CLineStyle::MaskAll);
    // The style is fetched again because SetLineStyle may have replaced the object that the
    // earlier pointer referred to.
    auto* pStroke = dynamic_cast<QuarnGDI::CLineStyleStroke*>(pFilled->GetLineStyle());
    if (pStroke == nullptr)
        return;
    // Objects use the document's brush with this ID if there is one; otherwise a copy is given to
    // the document's collection and the brush it returns is used. The caller's own brush is never
    // attached to an object, so it need not outlive the call.
    QuarnGDI::CStroke_Brush* pKept = brushes.GetBrush(brush.GetID());
    if (pKept == nullptr) {
        Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush(brush));
        pKept = brushes.Share(copy.Get());
    }
    pStroke->GetStroke().SetBrush(pKept);
    pFilled->InvalidateCaches();
}

void CLinesCT::ApplyBrush(QuarnGDI::CStroke_Brush& brush)
{
    if (m_pDoc == nullptr)
        return;
    // Only a flag is set here. The tip itself is shown by the next OnUpdateEditCurrentBrush, after
    // the brush has been applied, and applying several textured brushes before that still gives
    // one tip.
    if (brush.HasTexture() && !Kernel::IsSSEAvailable())
        m_bBrushWarningPending = true;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() > 0) {
        {
            // The inner block ends the edit scope before the preview is refreshed, so the preview
            // reads the selection after the edit is complete.
            const CString description = QCResString(IDS_CMD_APPLY_BRUSH);
            CDocEditScope scope(*m_pDoc, &description);
            for (int i = 0; i < selection.GetCount(); ++i)
                ApplyBrushToObject(selection.GetItem(i), m_pDoc->GetStrokeBrushes(), brush);
        }
        RefreshBrushPreview(&selection);
        return;
    }
    const QuarnGDI::CLineStyleStroke* pDefault = DefaultBrushStyle(m_pDoc);
    if (pDefault == nullptr)
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush(brush));
    // Starting from a copy of the current default keeps its other settings, such as the width,
    // while the brush is exchanged. That is why the whole style can be written back with MaskAll.
    QuarnGDI::CLineStyleStroke style(*pDefault);
    style.GetStroke().SetBrush(copy.Get());
    m_pDoc->GetObjectDefaults().SetBrushLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
    RefreshBrushPreview(&selection);
}

void CLinesCT::OnApplyBrush(NMHDR* pHeader, LRESULT*)
{
    if (auto* pBrush = reinterpret_cast<QuarnGDI::CStroke_Brush*>(StudioPayload(pHeader)))
        ApplyBrush(*pBrush);
}

void CLinesCT::OnUpdateEditCurrentBrush(CCmdUI* pCmdUI)
{
    if (m_bBrushWarningPending) {
        // Once: the textured brush draws untextured on this processor.
        m_bBrushWarningPending = false;
        if (CTipMan* pTips = GetTipMan())
            pTips->ShowTipOnMainWnd(IDS_TIP_BRUSH_NO_SSE);
    }
    // With a selection, one brushed object found by the visitor is enough to enable the command.
    // The default brush counts only when nothing is selected.
    CSelection* pSelection = GetSelection();
    if (pSelection != nullptr && pSelection->GetCount() > 0) {
        CObjectStrokeBrushUIVisitor brushes;
        brushes.VisitSelection(pSelection);
        pCmdUI->Enable(brushes.GetFirst() != nullptr);
        return;
    }
    pCmdUI->Enable(DefaultBrushStyle(m_pDoc) != nullptr);
}

void CLinesCT::OnUpdateBrushWidth(CCmdUI* pCmdUI)
{
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    // The range is set once, and the maximum serves as the sign that it has been done. At 1000
    // units to the point, 1024000 is 1024 points.
    if (pSlider != nullptr && pSlider->GetMaximum() != 1024000)
        pSlider->SetRange(0, 1024000, 100);
    const QuarnGDI::CLineStyle* pStyle = nullptr;
    bool mixed = false;
    CSelection* pSelection = GetSelection();
    if (pSelection != nullptr && pSelection->GetCount() > 0) {
        CObjectStrokeBrushUIVisitor brushes;
        brushes.VisitSelection(pSelection);
        pStyle = brushes.GetFirst() != nullptr ? brushes.GetFirst()->GetLineStyle() : nullptr;
        mixed = brushes.IsMixed();
    } else {
        pStyle = DefaultBrushStyle(m_pDoc);
    }
    // Differing brushes disable the control, though the slider still shows the width of the first
    // one found. A value is not written while the user is editing the number.
    pCmdUI->Enable(pStyle != nullptr && !mixed);
    if (pSlider != nullptr && pStyle != nullptr && !pSlider->HasEditFocus())
        pSlider->SetValue(pStyle->GetWidth());
}

// With nothing selected this changes the brush defaults whether or not the paintbrush is current,
// while ApplyMaskedStyle would change the general line defaults. UpdateWindow paints pending areas
// at once instead of waiting for the message queue, so the drawing can keep up with a moving
// slider.
void CLinesCT::ApplyBrushWidth(int width)
{
    if (m_pDoc == nullptr)
        return;
    const QuarnGDI::CLineStyleSolid style(width);
    if (m_pDoc->GetSelection().GetCount() > 0)
        DoCmd(Kernel::CPtr<QCCmd>(new CCmdSetLineStyle(style, QuarnGDI::CLineStyle::MaskWidth)));
    else
        m_pDoc->GetObjectDefaults().SetBrushLineStyle(style, QuarnGDI::CLineStyle::MaskWidth);
    RefreshBrushPreview(&m_pDoc->GetSelection());
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->UpdateWindow();
}

void CLinesCT::OnBrushWidthChanged()
{
    if (const QUISpinEditSlider* pSlider = ContextSlider(ID_CONTEXT_BRUSH_WIDTH))
        ApplyBrushWidth(static_cast<int>(std::lround(pSlider->GetValue())));
}

void CLinesCT::OnUpdateBrushOpacity(CCmdUI* pCmdUI)
{
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    if (m_pDoc == nullptr) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const CFilledDo* pSingle = GetSingleFilledDo(&m_pDoc->GetSelection());
    // Stays null when several objects are selected, or one that is not a filled object. Both casts
    // below then fail, the percentage stays at -1 and the control is disabled.
    const QuarnGDI::CFill* pTransparency = nullptr;
    if (pSingle != nullptr)
        pTransparency = &pSingle->GetTransparency();
    else if (m_pDoc->GetSelection().GetCount() == 0)
        pTransparency = &m_pDoc->GetObjectDefaults().GetTransparency(0);
    // No transparency reads as 100 percent opacity, and a flat one is scaled from 0..255: level
    // 127 is 49.8 and shows as 50. Other kinds of transparency have no single percentage and leave
    // -1.
    int percent = -1;
    if (dynamic_cast<const QuarnGDI::CTransparencyNone*>(pTransparency) != nullptr)
        percent = 100;
    else if (const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pTransparency))
        percent = static_cast<int>(std::lround(pFlat->GetLevel() * 100.0 / 255.0));
    pCmdUI->Enable(percent >= 0);
    if (pSlider != nullptr && percent >= 0 && !pSlider->HasEditFocus()) {
        pSlider->SetRange(0, 100);
        pSlider->SetValue(percent);
    }
}

void CLinesCT::ApplyBrushOpacity(int percent)
{
    if (m_pDoc == nullptr)
        return;
    // The product in double precision, then rounded: 50 gives 127.
    const double product = percent * 2.55;
    const int level = static_cast<int>(std::lround(product));
    std::unique_ptr<QuarnGDI::CFill> transparency;
    // Full opacity is stored as no transparency at all: 100 percent rounds to level 255 and takes
    // this branch. The update handler reads that back as 100, while 0 percent becomes a flat
    // transparency of level 0.
    if (level == 255)
        transparency = std::make_unique<QuarnGDI::CTransparencyNone>();
    else
        transparency = std::make_unique<QuarnGDI::CTransparencyFlat>(level);
    if (m_pDoc->GetSelection().GetCount() > 0)
        DoCmd(Kernel::CPtr<QCCmd>(new CCmdTransparency(*transparency, QCResString(IDS_CMD_TRANSPARENCY))));
    else
        m_pDoc->GetObjectDefaults().SetTransparencyAll(*transparency);
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->UpdateWindow();
}

void CLinesCT::OnBrushOpacityChanged()
{
    // The value is read from the control, whichever of its parts sent the notification, and
    // rounded to a whole percentage.
    if (const QUISpinEditSlider* pSlider = ContextSlider(ID_CONTEXT_BRUSH_OPACITY))
        ApplyBrushOpacity(static_cast<int>(std::lround(pSlider->GetValue())));
}

// --- the brushes of the Brushes pane -------------------------------------------------------------

void CLinesCT::OnBrushCommand(UINT id)
{
    BrushPane* pPane = GetBrushPane();
    if (pPane == nullptr)
        return;
    // The pane does the work and decides which brush or category is meant. Other IDs that fall
    // inside the mapped ranges are ignored.
    switch (id) {
    case ID_BRUSH_EDIT: pPane->EditCurrentBrush(); break;
    case ID_BRUSH_COPY: pPane->CopyBrush(); break;
    case ID_BRUSH_DELETE: pPane->DeleteBrush(); break;
    case ID_BRUSH_ADD: pPane->AddBrush(); break;
    case ID_BRUSH_CATEGORY_ADD: pPane->AddCategory(); break;
    case ID_BRUSH_CATEGORY_RENAME: pPane->RenameCategory(); break;
    case ID_BRUSH_CATEGORY_DELETE: pPane->DeleteCategory(); break;
    default: break;
    }
}

void CLinesCT::OnUpdateBrushCommand(CCmdUI* pCmdUI)
{
    const BrushPane* pPane = GetBrushPane();
    bool on = false;
    if (pPane != nullptr) {
        switch (pCmdUI->m_nID) {
        case ID_BRUSH_EDIT:
        case ID_BRUSH_COPY: on = pPane->CanEditBrush(); break;
        case ID_BRUSH_DELETE: on = pPane->CanDeleteBrush(); break;
        case ID_BRUSH_ADD: on = pPane->CanAddBrush(); break;
        case ID_BRUSH_CATEGORY_ADD: on = pPane->CanAddCategory(); break;
        // Covers renaming and deleting a category, and also any other ID that falls inside the two
        // mapped ranges.
        default: on = pPane->CanChangeCategory(); break;
        }
    }
    pCmdUI->Enable(on);
}

void CLinesCT::OnEditCurrentBrush()
{
    if (m_pDoc == nullptr)
        return;
    // The brush the preview shows: the selection's, or the defaults'.
    const QuarnGDI::CLineStyleStroke* pStyle = nullptr;
    if (const CBrushPreviewWnd* pPreview = CBrushPreviewWnd::FromContextToolBar())
        pStyle = pPreview->GetLineStyle();
    // Used when there is no preview or it has no style. The first brushed object of the selection
    // comes next, and the default brush serves both an empty selection and one without brushes.
    if (pStyle == nullptr) {
        CObjectStrokeBrushUIVisitor brushes;
        if (m_pDoc->GetSelection().GetCount() > 0)
            brushes.VisitSelection(&m_pDoc->GetSelection());
        pStyle = brushes.GetFirst() != nullptr
                     ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(brushes.GetFirst()->GetLineStyle())
                     : DefaultBrushStyle(m_pDoc);
    }
    const QuarnGDI::CStroke_Brush* pShown = pStyle != nullptr ? pStyle->GetStroke().GetBrush() : nullptr;
    // The brush shown is looked up by its ID in the document's collection, and that entry is the
    // one edited. A brush the collection does not hold ends the command. The smart pointer holds
    // the original through the dialog, since it is still needed for the comparison and the
    // replacement.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> source(
        pShown != nullptr ? m_pDoc->GetStrokeBrushes().GetBrush(pShown->GetID()) : nullptr);
    if (!source)
        return;
    CStrokeBrushEditDlg dialog(true);
    dialog.SetBrush(source.Get());
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> edited(&dialog.GetBrush());
    PrepareEditedBrush(*edited, dialog.GetName());
    edited->SetFileName(L"");
    // Closing the dialog with OK but without a difference ends here, so the document is not
    // touched.
    if (*edited == *source)
        return;
    // The replacement must come first: the grid and the preview are then redrawn from the new
    // brush and not the old one.
    ReplaceDocumentBrush(m_pDoc, m_pView, *source, *edited);
    if (BrushPane* pPane = GetBrushPane())
        pPane->RefreshGrid();
    RefreshBrushPreview(&m_pDoc->GetSelection());
}

void CLinesCT::OnUpdateCreateVectorBrush(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() > 0);
}

void CLinesCT::OnCreateVectorBrush()
{
    if (m_pDoc == nullptr)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() == 0)
        return;
    // The bounds are recalculated before they are read, because the brush is made relative to this
    // box. An outline without width or without height counts as empty and makes no brush.
    selection.RecalcBounds();
    const CRect box = selection.GetOutlineBounds();
    if (box.IsRectEmpty())
        return;
    std::vector<CBaseDo*> lastFirst;
    // The selection is passed on in reverse: with three objects the order is 2, 1, 0.
    // MakeVectorBrushDesc receives the list in that order, so a change here changes its input.
    for (int i = selection.GetCount() - 1; i >= 0; --i)
        lastFirst.push_back(selection.GetItem(i));
    const QuarnGDI::CStrokeVectorDesc desc = MakeVectorBrushDesc(lastFirst, box);
    if (desc.IsEmpty())
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
    brush->SetVectorDesc(&desc);
    brush->SetLabel(QCResString(IDS_BRUSH_VECTOR));
    NewBrush(*brush);
}

// Lets the user name and file a brush in the dialog, then stores it. The given brush only fills
// the dialog at the start; what is stored is the dialog's brush. Cancelling stores nothing.
void CLinesCT::NewBrush(const QuarnGDI::CStroke_Brush& brush)
{
    CStrokeBrushEditDlg dialog(false);
    dialog.SetBrush(&brush);
    // The category the Brushes pane shows, when it is one of the library's.
    BrushPane* pPane = GetBrushPane();
    const BrushCategoryEntry* pEntry = pPane != nullptr ? pPane->GetSelectedCategory(false) : nullptr;
    // Without a pane, a selected category or a path for it, the dialog starts in the general brush
    // folder.
    dialog.SetCategory(pEntry != nullptr && !pEntry->path.IsEmpty() ? pEntry->path
                                                                     : StrokeBrushManager_App::GetBrushFolder());
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> made(&dialog.GetBrush());
    PrepareEditedBrush(*made, dialog.GetName());
    // The category is read after the dialog closes, since the user may have chosen another one
    // there. The grid is refreshed only if the brush was really stored.
    if (StoreNewBrush(*made, dialog.GetCategoryPath()) && pPane != nullptr)
        pPane->RefreshGrid();
}

// --- the chain line editor -----------------------------------------------------------------------

namespace {

// Null unless the selection gives a single filled object whose line is a chain. The menu update
// and the command both ask here, so they agree on when a chain can be edited.
const QuarnGDI::CLineStyleChain* SingleChainStyle(CVectrineDoc* pDoc)
{
    const CFilledDo* pSingle = pDoc != nullptr ? GetSingleFilledDo(&pDoc->GetSelection()) : nullptr;
    return pSingle != nullptr ? dynamic_cast<const QuarnGDI::CLineStyleChain*>(pSingle->GetLineStyle()) : nullptr;
}

} // namespace

void CLinesCT::OnUpdateEditChainLine(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SingleChainStyle(m_pDoc) != nullptr);
}

void CLinesCT::OnEditChainLine()
{
    const QuarnGDI::CLineStyleChain* pStyle = SingleChainStyle(m_pDoc);
    if (pStyle == nullptr || pStyle->GetChain() == nullptr)
        return;
    // The property sheet works on a list built from the chain and not on the object's style, so
    // Cancel leaves the object as it was.
    CDisplayList list(*pStyle->GetChain());
    CDisplayListPropSheet sheet(list, IDS_LINE_EDIT_CHAIN_CAPTION, m_pView, 0);
    if (sheet.DoModal() != IDOK)
        return;
    // The style is copied so that its width and other settings survive, and only its chain is
    // exchanged. MaskAll then writes back the old values along with the new chain, as one command.
    QuarnGDI::CLineStyleChain edited(*pStyle);
    edited.SetChain(&list);
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdSetLineStyle(edited, QuarnGDI::CLineStyle::MaskAll)));
}
