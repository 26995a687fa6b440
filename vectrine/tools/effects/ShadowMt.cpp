/*
 * Gives the selected objects a drop shadow, by a drag or from the context toolbar. The drag builds
 * one transform from the first object's anchor and present shadow, which serves both the preview
 * and the effects made at the release. A mode flag decides whether it moves the shadow or slants
 * and scales it; Ctrl flips the flag, and document changes set it again from the selection.
 * Opacity, blur, shear and colour go through a document command, the blend mode is set on the
 * objects directly, and update handlers read the shadows back into the controls.
 */
#include "tools/effects/ShadowMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/commands/CmdShadow.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/effects/ObjectShadow.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/DocEditScope.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <Kernel/Ptr.h>
#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <Raster/DropShadowEffect.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

IMPLEMENT_DYNCREATE(CShadowMt, CBaseMt)

BEGIN_MESSAGE_MAP(CShadowMt, CBaseMt)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_SHADOW_OPACITY, &CShadowMt::OnUpdateShadowControl)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_SHADOW_BLUR, &CShadowMt::OnUpdateShadowControl)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_SHADOW_SHEAR_X, &CShadowMt::OnUpdateShadowControl)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_SHADOW_SHEAR_Y, &CShadowMt::OnUpdateShadowControl)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_SHADOW_OPACITY, &CShadowMt::OnOpacityControl)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_SHADOW_OPACITY, &CShadowMt::OnOpacityControl)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_SHADOW_OPACITY, &CShadowMt::OnOpacityControl)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_SHADOW_BLUR, &CShadowMt::OnBlurControl)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_SHADOW_BLUR, &CShadowMt::OnBlurControl)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_SHADOW_BLUR, &CShadowMt::OnBlurControl)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_SHADOW_SHEAR_X, &CShadowMt::OnShearXControl)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_SHADOW_SHEAR_X, &CShadowMt::OnShearXControl)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_SHADOW_SHEAR_X, &CShadowMt::OnShearXControl)
    ON_CONTROL(QUI_SES_SLIDER, ID_CONTEXT_SHADOW_SHEAR_Y, &CShadowMt::OnShearYControl)
    ON_CONTROL(QUI_SES_SPIN, ID_CONTEXT_SHADOW_SHEAR_Y, &CShadowMt::OnShearYControl)
    ON_CONTROL(QUI_SES_EDIT, ID_CONTEXT_SHADOW_SHEAR_Y, &CShadowMt::OnShearYControl)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_SHADOW_BLEND, &CShadowMt::OnUpdateBlendMode)
    ON_CBN_SELENDOK(ID_CONTEXT_SHADOW_BLEND, &CShadowMt::OnBlendModePicked)
    ON_NOTIFY(StudioApplyColour, StudioNotifyId, &CShadowMt::OnColour)
    ON_NOTIFY(StudioColourDrop, StudioNotifyId, &CShadowMt::OnColour)
END_MESSAGE_MAP()

namespace {

// Gives null for a null object as well as for one without a drop shadow, so callers need a single
// test. The result is const: code that changes a shadow clones it and hands the clone to
// SetObjectShadow.
const Raster::CDropShadowEffect* ShadowOf(const CBaseDo* pObject)
{
    return pObject != nullptr ? pObject->GetEffectsHolder()->GetDropShadow() : nullptr;
}

// The shadow as a transform about the anchor: its slant, then its offset.
Q2DLtGeneral ShadowTransform(const Raster::CShadowEffect& shadow)
{
    // Starts as the identity and is then filled row by row from the slant. With a slant of {1,
    // 0.5, 0, -1} and an offset of (10, 20), the point (0, 100) goes to (0.5 * 100 + 10, -100 +
    // 20) = (60, -80).
    double m[4] { 1.0, 0.0, 0.0, 1.0 };
    shadow.GetSlant(m);
    return Q2DLtGeneral(m[0], m[1], shadow.GetOffsetX(), m[2], m[3], shadow.GetOffsetY());
}

// The effect's blend mode for each of the combo's names, in the combo's order.
constexpr int kBlendModes[] = { 0, 13, 1, 4, 14, 11, 12, 2, 3, 5, 6, 9, 10, 7, 8, 15, 16 };

// The lookup may give a temporary CWnd for a window that has no permanent MFC object. The cast
// then fails and the result is null, as when the toolbar has no such box.
CComboBox* FindBlendBox()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain != nullptr ? dynamic_cast<CComboBox*>(pMain->GetDescendantWindow(ID_CONTEXT_SHADOW_BLEND, FALSE))
                            : nullptr;
}

// Compares the slant with the identity exactly and leaves the offset out, so a shadow that is
// merely moved does not count as slanted.
bool IsSlanted(const Raster::CShadowEffect& shadow)
{
    double m[4] { 1.0, 0.0, 0.0, 1.0 };
    shadow.GetSlant(m);
    return m[0] != 1.0 || m[1] != 0.0 || m[2] != 0.0 || m[3] != 1.0;
}

// The angle of the transform's image of a unit vector, relative to its
// image of the origin, as the shadow command measures its axes.
double AxisAngle(const Q2DLtGeneral& t, double x, double y)
{
    // The translation is left out, which is the same as subtracting the image of the origin.
    const double dx = t.GetM11() * x + t.GetM12() * y;
    const double dy = t.GetM21() * x + t.GetM22() * y;
    return std::atan2(dy, dx);
}

} // namespace

CSelection* CShadowMt::Selection() const { return m_pView != nullptr ? m_pView->GetSelection() : nullptr; }

// --- the drag's transform ---------------------------------------------------------------

Q2DLtGeneral CShadowMt::DragTransform(bool offsetMode, const CPoint& anchor, const CPoint& start, const CPoint& current,
                                      const Raster::CShadowEffect* pShadow)
{
    // Works out the transform about the anchor that carries the held point to the pointer. The
    // anchor is not part of the result, so a caller has to move it to the origin before and back
    // after, as DrawFeedback does.
    double sx = start.x, sy = start.y;
    if (pShadow != nullptr) {
        // Where the drag took hold, in the object's own (unshadowed) terms.
        Q2DLtGeneral about(1, 0, -anchor.x, 0, 1, -anchor.y);
        about += ShadowTransform(*pShadow);
        about += Q2DLtGeneral(1, 0, anchor.x, 0, 1, anchor.y);
        // Undoing the present shadow lets a new drag continue from it. With an offset of (10, 20),
        // a hold at (110, 120) becomes (100, 100), and a move to (115, 120) gives the offset (15,
        // 20): the old one plus the 5 moved. A shadow transform without an inverse leaves the
        // start as it is.
        if (about.HasInverse()) {
            const Q2DLtGeneral back = about.GetInverse();
            const double x = back.GetM11() * sx + back.GetM12() * sy + back.GetM13();
            const double y = back.GetM21() * sx + back.GetM22() * sy + back.GetM23();
            sx = x;
            sy = y;
        }
    }
    if (offsetMode)
        return Q2DLtGeneral(1, 0, current.x - sx, 0, 1, current.y - sy);
    // The vertical ratio gives the scale and the sideways movement per unit of height gives the
    // slant. With the anchor at (0, 0), a hold at (0, -100) dragged to (50, -50) gives scale 0.5
    // and slant -0.5, which takes (0, -100) to (50, -50). At dy 0 neither division is possible, so
    // kFlatScale and 0 are used; kFlatScale also replaces a scale of 0 when the pointer is level
    // with the anchor.
    const double dy = sy - anchor.y;
    const double rise = current.y - anchor.y;
    const double scale = rise == 0.0 || dy == 0.0 ? kFlatScale : rise / dy;
    const double slant = dy == 0.0 ? 0.0 : (current.x - sx) / dy;
    return Q2DLtGeneral(1, slant, 0, 0, scale, 0);
}

// The first selected object alone supplies the anchor and the shadow to continue from; the result
// is then used for the whole selection. The anchor is taken to layout coordinates because the drag
// points are in them.
Q2DLtGeneral CShadowMt::GetDragTransform() const
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return Q2DLtGeneral();
    const CBaseDo* pFirst = pSelection->GetItem(0);
    CPoint anchor = pFirst->GetAnchorPoint();
    GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyTo(anchor);
    return DragTransform(m_bOffsetMode != 0, anchor, m_ptDragStart, m_ptDragCurrent, ShadowOf(pFirst));
}

// --- activation and updates -------------------------------------------------------------

void CShadowMt::Activate(CVectrineView* pView)
{
    if (m_pDoc != nullptr) {
        // The document and this tool refresh as after a change.
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        m_pDoc->BroadcastHint(DocHint::EndChange);
        m_pDoc->CloseCmdGroup();
    }
    // FollowSelection reads this flag: an update that arrives during the base call must not send
    // the pointer command for an empty selection.
    m_bActivating = true;
    CBaseMt::Activate(pView);
    m_bActivating = false;
}

void CShadowMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // The mode follows the selection on a general update (hint 0) and at the end of a change or
    // edit. The begin hints are passed over, as the shadows may still be about to change.
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    if (hint == 0 || (hint & (DocHint::EndChange | DocHint::EndEdit)) != 0)
        FollowSelection();
}

void CShadowMt::FollowSelection()
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr)
        return;
    if (pSelection->GetCount() == 0) {
        // Nothing to give a shadow: the pointer takes over (not while the
        // view is still making this tool current).
        if (!m_bActivating && m_pView != nullptr && m_pView->GetTool() == this)
            SendCommand(ID_TOOL_POINTER);
        return;
    }
    // The first object with a shadow decides: an unslanted shadow selects offset mode, a slanted
    // one the slant mode. If no object has a shadow, the mode stays as it was, including a flip
    // made with Ctrl.
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (const Raster::CDropShadowEffect* pShadow = ShadowOf(pSelection->GetItem(i))) {
            m_bOffsetMode = !IsSlanted(*pShadow);
            return;
        }
}

void CShadowMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key != VK_CONTROL) {
        CBaseMt::OnKeyDown(pView, key, repeat, flags);
        return;
    }
    // This bit says that the key was already down. Without the test, the auto-repeat of a held
    // Ctrl would keep flipping the mode.
    if ((flags & 0x4000) != 0)
        return;
    // The feedback depends on the mode through GetDragTransform, so the old outline has to be
    // erased before the flip and the new one drawn after it.
    RedrawFeedback(pView, true);
    m_bOffsetMode = !m_bOffsetMode;
    RedrawFeedback(pView, false);
}

void CShadowMt::FillContextToolbarIds()
{
    for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_SHADOW_OPACITY, 0u, ID_CONTEXT_SHADOW_BLUR, 0u, ID_CONTEXT_SHADOW_SHEAR_X, 0u,
                     ID_CONTEXT_SHADOW_SHEAR_Y })
        AddContextToolbarId(id);
}

// --- the gesture ------------------------------------------------------------------------

void CShadowMt::OnPress(UINT flags, const CPoint& layout)
{
    // A hit on the selection becomes a shadow drag, and the HitShadow code is what OnDragEnd and
    // DrawFeedback test for. With an empty selection the press does nothing.
    if (m_nHitCode != HitSelection) {
        CBaseMt::OnPress(flags, layout);
        return;
    }
    CSelection* pSelection = Selection();
    if (pSelection != nullptr && pSelection->GetCount() > 0)
        BeginDrag(HitShadow, flags, layout);
}

void CShadowMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode != HitShadow) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    // Computed once before the loop, because GetDragTransform reads the first object's shadow.
    // Computed inside the loop, it would start from the new shadow after the first pass.
    const Q2DLtGeneral transform = GetDragTransform();
    const CString description = LoadToolText(IDS_SHADOW);
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        // Objects that cannot carry effects stay selected but get no shadow.
        if (pObject == nullptr || !pObject->IsEffectsCapable())
            continue;
        std::unique_ptr<Raster::CDropShadowEffect> shadow(pObject->GetEffectsHolder()->MakeShadowEffect(transform));
        SetObjectShadow(pObject, *shadow);
    }
}

void CShadowMt::OnDoubleClick(const CPoint&)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(IDS_SHADOW);
    CDocEditScope scope(*m_pDoc, &description);
    // Shadows are taken away by setting a disabled effect, one and the same for each object that
    // can carry effects. The edit scope covers the whole loop.
    Raster::CDropShadowEffect none;
    none.SetEnabled(false);
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (CBaseDo* pObject = pSelection->GetItem(i); pObject != nullptr && pObject->IsEffectsCapable())
            SetObjectShadow(pObject, none);
}

// --- the context toolbar ----------------------------------------------------------------

double CShadowMt::ControlValue(UINT controlId, const Raster::CShadowEffect& shadow)
{
    // Turns a shadow into the number its slider shows. Opacity goes from 0..255 to a rounded
    // percentage, so 102 gives 40. The shears are angles in hundredths of a half turn: a y axis
    // sent to (1, 1) lies at 45 degrees, a quarter turn less is -45, and the slider shows -25. An
    // x axis sent to (1, 1) shows 25.
    const Q2DLtGeneral t = ShadowTransform(shadow);
    switch (controlId) {
    case ID_CONTEXT_SHADOW_OPACITY:
        return std::floor(shadow.GetOpacity() * 100.0 / 255.0 + 0.5);
    case ID_CONTEXT_SHADOW_BLUR:
        return shadow.GetBlur();
    case ID_CONTEXT_SHADOW_SHEAR_X:
        return (AxisAngle(t, 0, 1) - std::numbers::pi / 2) * 100.0 / std::numbers::pi;
    case ID_CONTEXT_SHADOW_SHEAR_Y:
        return AxisAngle(t, 1, 0) * 100.0 / std::numbers::pi;
    default:
        return 0.0;
    }
}

// Finds the value that the selected shadows have in common, skipping objects without one. False
// means either no shadow or a disagreement, and value may have been overwritten by then, so
// callers must not use it.
bool CShadowMt::SharedControlValue(const CSelection& selection, UINT controlId, double& value)
{
    bool found = false;
    for (int i = 0; i < selection.GetCount(); ++i) {
        const Raster::CDropShadowEffect* pShadow = ShadowOf(selection.GetItem(i));
        if (pShadow == nullptr)
            continue;
        const double own = ControlValue(controlId, *pShadow);
        if (found && own != value)
            return false;
        value = own;
        found = true;
    }
    return found;
}

void CShadowMt::ApplyControlValue(UINT controlId, double value)
{
    // Reverses ControlValue and runs the change as a command; an unknown control id runs none. A
    // percentage of 40 becomes 40 * 2.55 = 102, and the clamp keeps values outside 0..100 within a
    // byte. The y axis angle is passed as the lean from upright: -25 gives a negative quarter of
    // pi, without the quarter turn that ControlValue took off.
    if (m_pDoc == nullptr)
        return;
    ShadowAtts atts;
    CCmdShadow::Kind kind = CCmdShadow::Opacity;
    switch (controlId) {
    case ID_CONTEXT_SHADOW_OPACITY:
        atts.opacity = std::clamp(static_cast<LONG>(std::floor(value * 2.55 + 0.5)), LONG(0), LONG(255));
        break;
    case ID_CONTEXT_SHADOW_BLUR:
        kind = CCmdShadow::Blur;
        atts.blur = value;
        break;
    case ID_CONTEXT_SHADOW_SHEAR_X:
        kind = CCmdShadow::ShearX;
        atts.yAxisAngle = value * std::numbers::pi * 0.01;
        break;
    case ID_CONTEXT_SHADOW_SHEAR_Y:
        kind = CCmdShadow::ShearY;
        atts.xAxisAngle = value * std::numbers::pi * 0.01;
        break;
    default:
        return;
    }
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShadow(kind, atts)));
}

void CShadowMt::OnUpdateShadowControl(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    CSelection* pSelection = Selection();
    // A slider whose edit field has the focus is left alone, so an update does not overwrite a
    // number while it is being typed.
    if (pSlider == nullptr || pSlider->HasEditFocus() || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    double value = 0.0;
    if (SharedControlValue(*pSelection, pCmdUI->m_nID, value)) {
        // The slider is touched just when its display would change, as this handler runs again
        // with each command update.
        if (pSlider->IsIndeterminate() || pSlider->GetValue() != value)
            pSlider->SetValue(value);
        return;
    }
    // Shadows that disagree show no value.
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (ShadowOf(pSelection->GetItem(i)) != nullptr) {
            if (!pSlider->IsIndeterminate())
                pSlider->SetIndeterminate();
            return;
        }
}

// Shared by the four slider handlers; the message map sends slider, spin and edit changes to the
// same one. Focus goes back to the view afterwards, so that keys such as Ctrl reach the tool and
// OnUpdateShadowControl may refresh the slider again.
void CShadowMt::ApplyFromControl(UINT controlId)
{
    CWnd* pMain = AfxGetMainWnd();
    auto* pSlider = pMain != nullptr ? dynamic_cast<QUISpinEditSlider*>(pMain->GetDescendantWindow(static_cast<int>(controlId)))
                                     : nullptr;
    if (pSlider == nullptr)
        return;
    ApplyControlValue(controlId, pSlider->GetValue());
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

void CShadowMt::OnOpacityControl() { ApplyFromControl(ID_CONTEXT_SHADOW_OPACITY); }
void CShadowMt::OnBlurControl() { ApplyFromControl(ID_CONTEXT_SHADOW_BLUR); }
void CShadowMt::OnShearXControl() { ApplyFromControl(ID_CONTEXT_SHADOW_SHEAR_X); }
void CShadowMt::OnShearYControl() { ApplyFromControl(ID_CONTEXT_SHADOW_SHEAR_Y); }

// Searches the table by value: mode 4 is its fourth entry and gives index 3. A mode that is not in
// the table gives index 0.
int CShadowMt::BlendModeIndex(int mode)
{
    const auto* found = std::find(std::begin(kBlendModes), std::end(kBlendModes), mode);
    return found != std::end(kBlendModes) ? int(found - std::begin(kBlendModes)) : 0;
}

// The reverse lookup: index 3 gives mode 4. An index outside the table, such as the -1 of a combo
// without a selection, gives mode 0.
int CShadowMt::BlendModeOfIndex(int index)
{
    return index >= 0 && index < int(std::size(kBlendModes)) ? kBlendModes[index] : 0;
}

// Changes just the blend mode of shadows that exist and adds none to other objects. Each shadow is
// cloned with its remaining settings before the mode is set, because ShadowOf gives a const
// effect.
void CShadowMt::ApplyBlendMode(int index)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || m_pDoc == nullptr || index < 0 || index >= int(std::size(kBlendModes)))
        return;
    const CString description = LoadToolText(IDS_SHADOW_BLEND_MODE);
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        const Raster::CDropShadowEffect* pShadow = ShadowOf(pObject);
        if (pShadow == nullptr)
            continue;
        std::unique_ptr<Raster::CDropShadowEffect> shadow(pShadow->Clone());
        shadow->SetBlendMode(BlendMode::Type(kBlendModes[index]));
        SetObjectShadow(pObject, *shadow);
    }
}

void CShadowMt::OnUpdateBlendMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pBox = dynamic_cast<CComboBox*>(pCmdUI->m_pOther);
    if (pBox == nullptr)
        return;
    // The list is filled on the first update that finds it empty. The string ids must be
    // consecutive and in the order of kBlendModes, since the position in the list is the index
    // into that table.
    if (pBox->GetCount() == 0)
        for (UINT id = IDS_SHADOW_BLEND_FIRST; id <= IDS_SHADOW_BLEND_LAST; ++id)
            pBox->AddString(LoadToolText(id));
    CSelection* pSelection = Selection();
    // With several objects selected the box keeps its last entry. A single object without a shadow
    // shows the entry for mode 0.
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return;
    const Raster::CDropShadowEffect* pShadow = ShadowOf(pSelection->GetItem(0));
    const int index = BlendModeIndex(pShadow != nullptr ? pShadow->GetBlendMode() : 0);
    // An open list is left alone, so the highlighted entry does not jump while the user is
    // choosing.
    if (!pBox->GetDroppedState() && pBox->GetCurSel() != index)
        pBox->SetCurSel(index);
}

void CShadowMt::OnBlendModePicked()
{
    // If nothing is picked, GetCurSel gives -1, which ApplyBlendMode turns away before it opens an
    // edit scope.
    if (CComboBox* pBox = FindBlendBox())
        ApplyBlendMode(pBox->GetCurSel());
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

// Handles both applying and dropping a colour. Normally the colour goes to the shadow; with Ctrl
// or Shift held at that moment, its lightness sets the opacity and the shadow's colour is not part
// of the command.
void CShadowMt::OnColour(NMHDR* pNotify, LRESULT* pResult)
{
    const auto* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
    if (pResult != nullptr)
        *pResult = 0;
    if (pRecord == nullptr || pRecord->colour == nullptr || m_pDoc == nullptr)
        return;
    const COLORREF rgb = pRecord->colour->GetRGB();
    ShadowAtts atts;
    if (IsCtrlDown() || IsShiftDown()) {
        // A colour's lightness as the shadow's transparency: black is opaque.
        const int intensity = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11 + 50) / 100;
        // The weights add up to 100, and the 50 rounds to the nearest whole number. Pure red gives
        // (7650 + 50) / 100 = 77 and an opacity of 178, white gives 0 and black 255.
        atts.opacity = 255 - intensity;
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShadow(CCmdShadow::Opacity, atts)));
        return;
    }
    atts.colour = rgb;
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdShadow(CCmdShadow::Colour, atts)));
}

// --- feedback ---------------------------------------------------------------------------

void CShadowMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (m_bDragging && m_nHitCode != HitShadow) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    const Q2DLtGeneral toLayout = GetSpreadToLayout(pSelection->GetSpreadIndex());
    if (m_bDragging) {
        const Q2DLtGeneral drag = GetDragTransform();
        for (int i = 0; i < pSelection->GetCount(); ++i) {
            const CBaseDo* pObject = pSelection->GetItem(i);
            Q2DPolyPolyCurve outline;
            pObject->AddOutline(outline);
            CPoint anchor = pObject->GetAnchorPoint();
            toLayout.ApplyTo(anchor);
            // Each object is transformed about its own anchor, although the drag itself was
            // measured at the first object. The order matters: to layout, anchor to the origin,
            // drag, anchor back, then to the window.
            Q2DLtGeneral toWindow = toLayout;
            toWindow += Q2DLtGeneral(1, 0, -anchor.x, 0, 1, -anchor.y);
            toWindow += drag;
            toWindow += Q2DLtGeneral(1, 0, anchor.x, 0, 1, anchor.y);
            toWindow += pView->m_ltLayoutToWindow;
            DrawOutline(dc, outline, toWindow, GetObjectHandleColour(pObject));
        }
        return;
    }
    // The box of a resting selection is drawn only while its spread is the current one.
    if (pSelection->GetSpreadIndex() != pView->GetCurrentSpreadIndex())
        return;
    pSelection->RecalcBounds();
    Q2DPolyPolyCurve box;
    box.AddRect(pSelection->GetOutlineBounds());
    Q2DLtGeneral toWindow = toLayout;
    toWindow += pView->m_ltLayoutToWindow;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Drawing the box a second time in this mode restores the pixels, so erasing needs no code of
    // its own.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    ForEachRing(box, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    dc.SetROP2(oldRop);
    // The stock brush and the local pen have to leave the device context before the pen is
    // destroyed at the end of the method.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CShadowMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    switch (m_nHitCode) {
    case HitNothing:
        own = 144;
        break;
    case HitSelection:
    case HitShadow:
        own = CPreferences::View().IsHelpfulCursors() ? 501 : 500;
        break;
    default:
        return CBaseMt::GetCursor(cursor);
    }
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // The system arrow stands in if the application's cursor cannot be loaded.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CShadowMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitNothing:
        text = LoadToolText(IDS_SHADOW_SELECT_HINT);
        return true;
    case HitSelection:
    // The hint stays the same while the drag is running, in either mode.
    case HitShadow:
        text = LoadToolText(IDS_SHADOW_POSITION_HINT);
        return true;
    default:
        return CBaseMt::GetStatusText(text, box);
    }
}
