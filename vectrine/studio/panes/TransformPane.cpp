/*
 * Shows the selection's position, size and rotation in edit boxes and turns edits into document
 * commands. ShowFeedback fills the boxes from a selection box, with positions taken at the chosen
 * anchor and counted from the rulers' origin. Leaving a box runs its handler, which works out the
 * difference from the present selection and issues a command inside a command group. The return
 * key and most spinners apply a value by moving the focus to the view. m_bApplying stops a handler
 * from starting inside another, and m_bRotationGroup marks a group left open between spinner
 * steps.
 */
#include "studio/panes/TransformPane.h"

#include "model/commands/CmdRotate.h"
#include "model/commands/CmdShear.h"
#include "model/commands/CmdTransform.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/DoRect.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "model/selection/SelectionQueries.h"
#include "view/VectrineView.h"
#include "Vectrine/StudioRes.h"


#include <cmath>

IMPLEMENT_DYNCREATE(TransformPane, VNDockPane)

BEGIN_MESSAGE_MAP(TransformPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_VSCROLL()
    ON_BN_CLICKED(TransformPane::IdAnchor, &TransformPane::OnAnchorChosen)
    ON_CONTROL_RANGE(EN_SETFOCUS, TransformPane::IdY, TransformPane::IdShear, &TransformPane::OnEditFocus)
    ON_EN_KILLFOCUS(TransformPane::IdX, &TransformPane::OnMoveDone)
    ON_EN_KILLFOCUS(TransformPane::IdY, &TransformPane::OnMoveDone)
    ON_EN_KILLFOCUS(TransformPane::IdW, &TransformPane::OnWidthDone)
    ON_EN_KILLFOCUS(TransformPane::IdH, &TransformPane::OnHeightDone)
    ON_EN_KILLFOCUS(TransformPane::IdRotation, &TransformPane::OnRotationDone)
    ON_EN_KILLFOCUS(TransformPane::IdShear, &TransformPane::OnShearDone)
    ON_CONTROL_RANGE(QUI_UE_RETURN, TransformPane::IdY, TransformPane::IdShear, &TransformPane::OnEditReturn)
END_MESSAGE_MAP()

namespace {

// A document update concerns the pane when its hint is 0 or shares at least one bit with this
// mask.
constexpr LPARAM kTransformHints = 0x844;

// By anchor: the rotate pivot code of the rotate command.
constexpr int kPivot[9] = { 6, 9, 7, 8, 2, 3, 4, 5, 1 };

// Raises the flag for the length of a scope and clears it on every way out, so an early return
// can't leave the edit boxes ignored.
struct ApplyGuard {
    explicit ApplyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ApplyGuard() { m_flag = false; }
    bool& m_flag;
};

CFont* TransformFont()
{
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

} // namespace

TransformPane::TransformPane() : VNDockPane(IDS_PANE_TRANSFORM, CSize(250, 92), CSize(250, 92), CSize(250, 92)) {}

TransformPane::~TransformPane()
{
    // The window is destroyed here, while the member controls that are its children still exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT TransformPane::GetTabCommandID() const { return ID_TAB_TRANSFORM; }

QUIUnitSpinningEdit& TransformPane::GetEdit(UINT id)
{
    // An id that is not listed yields the shear box, so callers with an uncertain id must check it
    // first.
    switch (id) {
    case IdX: return m_x;
    case IdY: return m_y;
    case IdW: return m_w;
    case IdH: return m_h;
    case IdRotation: return m_rotation;
    default: return m_shear;
    }
}

int TransformPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    const CRect none(0, 0, 0, 0);
    for (UINT id : { IdX, IdY, IdW, IdH }) {
        QUIUnitSpinningEdit& edit = GetEdit(id);
        edit.CreateEx(WS_EX_CLIENTEDGE, style, none, this, id);
        edit.SetFont(TransformFont());
        // Inches at a ratio of 1 hold until SetDrawingScale gives the document's own unit. The
        // limits are those of a 32-bit integer until SetRanges narrows them.
        edit.SetDisplayUnit(QCUnit::UnitId(QCUnit::Inches, 1.0));
        edit.Setup(QCUnit(-2147483648.0, QCUnit::DocUnits), QCUnit(2147483647.0, QCUnit::DocUnits), QCUnit(720, QCUnit::DocUnits));
    }
    m_rotation.CreateEx(WS_EX_CLIENTEDGE, style, none, this, IdRotation);
    m_rotation.SetFont(TransformFont());
    m_rotation.SetOutputUnit(QCUnit::Degrees);
    m_rotation.SetRange(0, 359);
    m_rotation.SetValue(QCUnit(0, QCUnit::Degrees), true);
    m_shear.CreateEx(WS_EX_CLIENTEDGE, style, none, this, IdShear);
    m_shear.SetFont(TransformFont());
    m_shear.SetOutputUnit(QCUnit::Degrees);
    m_shear.SetRange(-500, 500);
    m_shear.SetValue(QCUnit(0, QCUnit::Degrees), true);
    m_anchor.Create(none, this, IdAnchor);
    // Anchor 8 is the centre of the box, as numbered in AnchorPoint.
    m_anchor.SetSelectedAnchor(8);
    m_divider.Create(none, this, 0);
    return 0;
}

void TransformPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    if (m_x.GetSafeHwnd() == nullptr)
        return;
    const auto place = [](CWnd& w, int x, int y, int width, int height) {
        w.SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // These positions are fixed and match the labels, the bracket and the lock drawn in OnPaint,
    // so they have to change together. The divider alone follows the pane's width.
    place(m_anchor, 3, 6, 47, 47);
    place(m_x, 62, 5, 70, 20);
    place(m_y, 62, 28, 70, 20);
    place(m_rotation, 62, 62, 70, 20);
    place(m_w, 152, 5, 70, 20);
    place(m_h, 152, 28, 70, 20);
    place(m_shear, 152, 62, 70, 20);
    place(m_divider, 5, 51, cx - 10, 8);
}

void TransformPane::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(TransformFont());
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const struct {
        int x, y;
        const wchar_t* text;
    } labels[] = { { 46, 6, L"X" }, { 46, 29, L"Y" }, { 45, 63, L"\u21BB" }, { 135, 6, L"W" }, { 135, 29, L"H" }, { 135, 63, L"\u2225" } };
    for (const auto& label : labels)
        dc.TextOut(label.x + 3, label.y + 2, label.text);
    if (m_bLocked) {
        // The bracket joins the width and height rows while the lock is on. Its right side is left
        // open from y 15 to 36, where the lock is drawn.
        CPen bracket(PS_SOLID, 2, GetSysColor(COLOR_BTNSHADOW));
        CPen* pOld = dc.SelectObject(&bracket);
        dc.MoveTo(214, 11), dc.LineTo(230, 11), dc.LineTo(230, 15);
        dc.MoveTo(230, 36), dc.LineTo(230, 41), dc.LineTo(214, 41);
        // The old pen is put back before the local one is destroyed, since a pen must not be
        // deleted while selected.
        dc.SelectObject(pOld);
    }
    // The lock: a shackle over a body, open when the lock is off.
    const COLORREF ink = GetSysColor(m_bLocked ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    dc.FillSolidRect(222, 25, 12, 9, ink);
    // Closed, the shackle spans rows 18 to 25 and meets the body at 25. Open, it ends at row 23
    // and leaves a gap of one row.
    dc.Draw3dRect(224, m_bLocked ? 18 : 16, 8, 8, ink, ink);
}

void TransformPane::SetLocked(bool locked)
{
    m_bLocked = locked;
    // The lock can be set before the window exists; the state is then kept for the first painting.
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(GetLockRect(), TRUE);
    UpdateEnable();
}

void TransformPane::OnLButtonUp(UINT, CPoint point)
{
    if (GetLockRect().PtInRect(point))
        SetLocked(!m_bLocked);
}

void TransformPane::OnPaneActivate(int)
{
    RefreshFeedback();
}

// Asks the view to renew its feedback instead of reading the selection here.
void TransformPane::RefreshFeedback()
{
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->UpdateMouseFeedback(0x12);
}

void TransformPane::OnAnchorChosen()
{
    // X and Y describe the anchor's position, so another anchor means other numbers for an unmoved
    // selection.
    RefreshFeedback();
}

void TransformPane::SetDrawingScale(DrawingScaleUnit scale)
{
    for (UINT id : { IdX, IdY, IdW, IdH }) {
        QUIUnitSpinningEdit& edit = GetEdit(id);
        if (edit.GetSafeHwnd() == nullptr)
            continue;
        // The length is read before the unit changes and written back after it, so the box shows
        // the same length in the new unit. The two angle boxes have no part in this.
        const QCUnit value = edit.GetValue();
        edit.SetDisplayUnit(QCUnit::UnitId(scale.unitId, scale.ratio));
        edit.SetValue(value, true);
    }
}

CPoint TransformPane::AnchorPoint(int anchor, const CRect& box)
{
    // Numbers 0 to 3 are the middles of the top, bottom, left and right sides, 4 to 7 the corners
    // from top left to bottom right, and 8 the centre. In a box from (0, 0) to (100, 50), anchor 3
    // is (100, 25). The switches in ScaleSelection and ShearSelection and the kPivot table depend
    // on this numbering.
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    switch (anchor) {
    case 0: return CPoint(l + (r - l) / 2, t);
    case 1: return CPoint(l + (r - l) / 2, b);
    case 2: return CPoint(l, t + (b - t) / 2);
    case 3: return CPoint(r, t + (b - t) / 2);
    case 4: return CPoint(l, t);
    case 5: return CPoint(r, t);
    case 6: return CPoint(l, b);
    case 7: return CPoint(r, b);
    case 8: return CPoint((l + r) / 2, (t + b) / 2);
    default: return CPoint(-1, -1);
    }
}

CPoint TransformPane::GetAnchorPoint(const CRect& box) const
{
    return AnchorPoint(m_anchor.GetSelectedAnchor(), box);
}

void TransformPane::ShowFeedback(const CSelectionBox& feedback)
{
    if (GetSafeHwnd() == nullptr || !IsWindowVisible() || m_pView == nullptr || m_pDoc == nullptr)
        return;
    CRect box = feedback.m_box;
    box.NormalizeRect();
    // Width and height of the box as it stands on the page.
    CRect placed = box;
    feedback.m_transform.ApplyToMaxRect(placed);
    placed.NormalizeRect();
    // A rotated selection shows the size of its own unrotated box, because the upright rectangle
    // around it would grow and shrink with the angle.
    const bool turned = feedback.m_rotation != 0;
    m_w.SetValue(QCUnit(turned ? box.Width() : placed.Width(), QCUnit::DocUnits), true);
    m_h.SetValue(QCUnit(turned ? box.Height() : placed.Height(), QCUnit::DocUnits), true);
    // Positions count from the rulers' origin.
    CPoint anchor = GetAnchorPoint(box);
    feedback.m_transform.ApplyTo(anchor);
    m_pView->GetRulerOriginTransform().ApplyTo(anchor);
    m_x.SetValue(QCUnit(anchor.x, QCUnit::DocUnits), true);
    m_y.SetValue(QCUnit(anchor.y, QCUnit::DocUnits), true);
    // Shear is an amount to apply and not a state read from the selection, so the box returns to
    // zero.
    m_shear.SetValue(QCUnit(0, QCUnit::Degrees), true);
    // Rotation is held in hundredths of a degree: 4500 is shown as 45.
    m_rotation.SetValue(QCUnit(feedback.m_rotation * 0.01, QCUnit::Degrees), true);
    m_anchor.SetAngle(feedback.m_rotation);
    m_bFlatHeight = feedback.m_bAllHorizontalLines;
    m_bFlatWidth = feedback.m_bAllVerticalLines;
    UpdateEnable();
}

void TransformPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == 0 || (hint & kTransformHints) != 0)
        SetRanges();
}

void TransformPane::UpdateEnable()
{
    if (m_pDoc == nullptr || m_x.GetSafeHwnd() == nullptr)
        return;
    // Horizontal lines have no height to scale and vertical ones no width. With the lock on, one
    // such side disables both boxes, as the two would have to change by the same factor.
    bool allowW = !m_bFlatWidth, allowH = !m_bFlatHeight;
    if (m_bLocked && (m_bFlatWidth || m_bFlatHeight))
        allowW = allowH = false;
    m_w.EnableWindow(allowW);
    m_h.EnableWindow(allowH);
    // The selection is not consulted in a document without spreads; the width and height boxes
    // then keep the state just set.
    if (m_pDoc->GetSpreadCount() == 0)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    const bool editable = selection.GetCount() > 0 && !selection.AnyLocked();
    for (CWnd* pWnd : { static_cast<CWnd*>(&m_x), static_cast<CWnd*>(&m_y), static_cast<CWnd*>(&m_shear),
                        static_cast<CWnd*>(&m_rotation), static_cast<CWnd*>(&m_anchor) })
        pWnd->EnableWindow(editable);
    m_w.EnableWindow(editable && allowW);
    m_h.EnableWindow(editable && allowH);
}

void TransformPane::SetRanges()
{
    if (m_pDoc == nullptr || m_pView == nullptr || m_x.GetSafeHwnd() == nullptr)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() == 0) {
        UpdateEnable();
        return;
    }
    // The spread's page area with open outer edges.
    CRect area(-536870912, -536870912, 536870911, 536870911);
    selection.RecalcBounds();
    CRect bounds = selection.GetOutlineBounds();
    // In ruler coordinates, as the boxes show them.
    CPoint origin(0, 0);
    // The rulers' zero point in document coordinates. Subtracting it turns document positions into
    // ruler ones: with the origin at 1440, a left edge at 2160 becomes 720.
    m_pView->GetDocumentFromRulerTransform().ApplyTo(origin);
    area.OffsetRect(-origin);
    bounds.OffsetRect(-origin);
    const QCUnit::Unit du = QCUnit::DocUnits;
    // The largest position is reduced by the selection's own size, so that its far edge stays
    // within the area too.
    m_x.Setup(QCUnit(area.left, du), QCUnit(static_cast<double>(area.right - DoRect::Width(bounds)), du), QCUnit(720, du));
    m_y.Setup(QCUnit(area.top, du), QCUnit(static_cast<double>(area.bottom - DoRect::Height(bounds)), du), QCUnit(720, du));
    // Sizes are measured from the selection's left or top edge to the limits of the area, which
    // makes the lower limit negative.
    m_w.Setup(QCUnit(area.left - bounds.left, du), QCUnit(static_cast<double>(area.right) - bounds.left, du), QCUnit(720, du));
    m_h.Setup(QCUnit(area.top - bounds.top, du), QCUnit(static_cast<double>(area.bottom) - bounds.top, du), QCUnit(720, du));
    UpdateEnable();
}

void TransformPane::MoveSelection()
{
    if (m_pDoc == nullptr || m_pDoc->GetSelection().GetCount() == 0)
        return;
    const int x = static_cast<int>(std::lround(m_x.GetValue().GetValue(QCUnit::DocUnits)));
    const int y = static_cast<int>(std::lround(m_y.GetValue().GetValue(QCUnit::DocUnits)));
    CSelection& selection = m_pDoc->GetSelection();
    // Both points end up in document coordinates: the anchor through the selection's transform,
    // the typed position through the ruler's. With the anchor at (720, 720) and 1440 typed for X,
    // the move is (720, 0).
    CPoint current = GetAnchorPoint(selection.GetBox(false));
    selection.GetTransform().ApplyTo(current);
    CPoint target(x, y);
    if (m_pView != nullptr)
        m_pView->GetDocumentFromRulerTransform().ApplyTo(target);
    const CSize move = target - current;
    // Leaving a box whose value still matches the selection issues no command.
    if (move == CSize(0, 0))
        return;
    m_pDoc->OpenCmdGroup();
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdTransform(Q2DLtGeneral(1, 0, move.cx, 0, 1, move.cy), 569)));
    m_pDoc->CloseCmdGroup();
}

void TransformPane::ScaleSelection(bool widthEdited)
{
    if (m_pDoc == nullptr || m_pDoc->GetSelection().GetCount() == 0)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    const CRect box = selection.GetBox(false);
    const double bw = box.Width(), bh = box.Height();
    const double w = m_w.GetValue().GetValue(QCUnit::DocUnits), h = m_h.GetValue().GetValue(QCUnit::DocUnits);
    // A typed zero, or a side shorter than one unit, keeps the factor at 1; this also avoids a
    // division by zero.
    double sx = (w == 0 || bw < 1) ? 1 : w / bw;
    double sy = (h == 0 || bh < 1) ? 1 : h / bh;
    // The edited side sets both factors: a box of 1000 by 500 given the width 1500 scales by 1.5
    // both ways and becomes 750 high.
    if (m_bLocked) {
        if (widthEdited)
            sy = sx;
        else
            sx = sy;
    }
    if (sx == 1 && sy == 1)
        return;
    // Scaling about the top left pushes the other anchors away by all or half of the growth, and
    // tx and ty take that back. If the width grows from 1000 to 1500 with anchor 3, tx is 500: the
    // left edge moves from 0 to -500 and the right one stays at 1000. Anchor 4 is the top left
    // itself and needs no shift.
    const double dw = bw * sx - bw, dh = bh * sy - bh;
    double tx = 0, ty = 0;
    switch (m_anchor.GetSelectedAnchor()) {
    case 0: tx = dw / 2; break;
    case 1: tx = dw / 2, ty = dh; break;
    case 2: ty = dh / 2; break;
    case 3: tx = dw, ty = dh / 2; break;
    case 5: tx = dw; break;
    case 6: ty = dh; break;
    case 7: tx = dw, ty = dh; break;
    case 8: tx = dw / 2, ty = dh / 2; break;
    default: break;
    }
    // In the selection's own frame: scale about the box's top left, shift
    // so that the anchor stays, and back onto the page.
    const Q2DLtGeneral frame = selection.GetTransform();
    Q2DLtGeneral matrix = frame.GetInverse();
    matrix += Q2DLtGeneral(sx, 0, box.left - sx * box.left - tx, 0, sy, box.top - sy * box.top - ty);
    matrix += frame;
    m_pDoc->OpenCmdGroup();
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdTransform(matrix, 391)));
    m_pDoc->CloseCmdGroup();
}

void TransformPane::RotateStep()
{
    if (m_pDoc == nullptr || m_pDoc->GetSelection().GetCount() == 0)
        return;
    // The group opens at the first step and is left open for the following ones; CommitRotation
    // has to close it.
    if (!m_bRotationGroup) {
        m_pDoc->OpenCmdGroup();
        m_bRotationGroup = true;
    }
    const int angle = static_cast<int>(m_rotation.GetValue().GetValue(QCUnit::Degrees) * 100);
    // The turn is measured from the selection's present rotation, so repeated steps approach the
    // shown angle instead of adding up.
    const int step = AngleDifference(angle, m_pDoc->GetSelection().GetRotation());
    if ((step & 0xFFFF) == 0)
        return;
    const int anchor = m_anchor.GetSelectedAnchor();
    // An anchor outside the table falls back to the centre's pivot.
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdRotate(static_cast<unsigned short>(step), kPivot[anchor >= 0 && anchor < 9 ? anchor : 8])));
}

void TransformPane::CommitRotation()
{
    if (m_pDoc == nullptr)
        return;
    // A typed angle has not been applied yet, whereas spinner steps have and just need their group
    // closed. The flag is tested again because RotateStep opens no group for an empty selection.
    if (!m_bRotationGroup)
        RotateStep();
    if (m_bRotationGroup) {
        m_pDoc->CloseCmdGroup();
        m_bRotationGroup = false;
    }
}

void TransformPane::ShearSelection()
{
    if (m_pDoc == nullptr || m_pDoc->GetSelection().GetCount() == 0)
        return;
    // The command receives a hundredth of the number in the box, so 50 is passed on as 0.5.
    const double value = m_shear.GetValue().GetValue(QCUnit::Degrees) * 0.01;
    m_pDoc->OpenCmdGroup();
    switch (m_anchor.GetSelectedAnchor()) {
    case 0: case 4: case 5:
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(value, 3)));
        break;
    case 1: case 6: case 7:
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(value, 0)));
        break;
    default:
        // An anchor at middle height splits the shear into two halves, one with each of the codes
        // used for the top and bottom anchors. The common group keeps them together.
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(value * 0.5, 0)));
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShear(value * 0.5, 3)));
        break;
    }
    m_pDoc->CloseCmdGroup();
}

void TransformPane::OnEditFocus(UINT id)
{
    // The message map covers a range of ids, and GetEdit would answer an unknown one with the
    // shear box.
    if (id == IdX || id == IdY || id == IdW || id == IdH || id == IdRotation || id == IdShear)
        GetEdit(id).SetSel(0, -1);
}

void TransformPane::OnMoveDone()
{
    if (m_bApplying)
        return;
    // Held while the command runs, so a box that loses focus meanwhile does not apply its value as
    // well.
    const ApplyGuard guard(m_bApplying);
    MoveSelection();
}

void TransformPane::OnWidthDone()
{
    if (m_bApplying)
        return;
    const ApplyGuard guard(m_bApplying);
    ScaleSelection(true);
}

void TransformPane::OnHeightDone()
{
    if (m_bApplying)
        return;
    const ApplyGuard guard(m_bApplying);
    ScaleSelection(false);
}

void TransformPane::OnRotationDone()
{
    if (m_bApplying)
        return;
    const ApplyGuard guard(m_bApplying);
    CommitRotation();
}

void TransformPane::OnShearDone()
{
    if (m_bApplying)
        return;
    const ApplyGuard guard(m_bApplying);
    ShearSelection();
}

void TransformPane::OnEditReturn(UINT)
{
    // Taking the focus away triggers the box's own kill-focus handler, so the value is applied
    // there and not a second time here.
    if (m_pView != nullptr)
        m_pView->SetFocus();
}

void TransformPane::OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return;
    for (UINT id : { IdX, IdY, IdW, IdH, IdRotation, IdShear }) {
        QUIUnitSpinningEdit& edit = GetEdit(id);
        if (pScrollBar->GetSafeHwnd() != edit.GetSpin().GetSafeHwnd())
            continue;
        if (code == SB_THUMBPOSITION) {
            // The position is a signed step packed into 16 bits: 65535 means -1. The spinner is
            // then set back to 0, so its next position is again a step and not a running total.
            edit.Step(static_cast<int>(static_cast<short>(position)));
            edit.GetSpin().SetPos32(0);
            // The rotation follows its spinner step by step, as one undo step.
            if (id == IdRotation)
                RotateStep();
        } else if (code == SB_ENDSCROLL) {
            // When the button is released, the rotation's group is closed and the shear is applied
            // once for all its steps. For the lengths, a focused box applies its value as the
            // focus moves to the view.
            if (id == IdRotation)
                CommitRotation();
            else if (id == IdShear)
                ShearSelection();
            else if (m_pView != nullptr)
                m_pView->SetFocus();
        }
    }
}
