/*
 * Keeps the two swatches, the visible colour control and the document's colours in step. Child
 * controls report through OnNotify. A colour edit goes from the current control to the swatches
 * and, once no drag is running, to the main window as a record. The answer comes back through
 * OnDocumentUpdate, which reloads the swatches from the object defaults and then picks the mode
 * and fills the control from them. The swatches are thus the source the control is loaded from, so
 * they must be set first. m_busy marks the pane's own edit so that its echo does not disturb the
 * control in use.
 */
#include "studio/colour/ColourPane.h"

#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StudioNotify.h"
#include "Vectrine/StudioRes.h"
#include "studio/frame/StudioManager.h"
#include "studio/colour/ColourKinds.h"
#include "studio/colour/ColourTintSliderCtrl.h"
#include "studio/colour/FillPane.h"
#include "commands/colour/PaletteEdits.h"
#include "view/VectrineView.h"

#include <QUI/MenuMgr.h>
#include <QuarnUiGdi/ColourBoxCtrl.h>
#include <QuarnUiGdi/ColourCMYKSliderCtrl.h>
#include <QuarnUiGdi/ColourRGBSliderCtrl.h>
#include <QuarnUiGdi/ColourTriangleCtrl.h>

#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <memory>

IMPLEMENT_DYNCREATE(ColourPane, VNDockPane)

BEGIN_MESSAGE_MAP(ColourPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_CBN_SELCHANGE(ColourPane::IdCombo, &ColourPane::OnModeChange)
    ON_BN_CLICKED(ColourPane::IdPicked, &ColourPane::OnPickedColour)
END_MESSAGE_MAP()

namespace {

// The update hints after which the pane reads the colours again.
constexpr unsigned kRefreshHints = DocHint::ObjectDefaults | DocHint::TextLayout | DocHint::EndEdit | DocHint::EndChange;
// A view was activated or deactivated.
constexpr unsigned kViewActivated = 0x800;

// Indexed by Mode. OnModeChange passes the combo's index straight to SetMode, so the order must
// match the enum and the list must stay unsorted.
const wchar_t* const kModeNames[] = { L"HSL Wheel", L"HSL Square", L"RGB Sliders", L"CMYK Sliders", L"Tinting" };

} // namespace

ColourPane::ColourPane()
    : VNDockPane(IDS_PANE_COLOUR, CSize(200, 154), CSize(200, 154), CSize(200, 154)), m_picked(L"Picked Colour", true)
{
    // Only the C++ objects are made here, one in each Mode slot; their windows follow in OnCreate.
    // Other methods use the slots without a null check, so none may stay empty.
    m_controls[ModeWheel] = std::make_unique<QuarnUiGdi::ColourTriangleCtrl>();
    m_controls[ModeSquare] = std::make_unique<QuarnUiGdi::ColourBoxCtrl>(42);
    m_controls[ModeRGB] = std::make_unique<QuarnUiGdi::ColourRGBSliderCtrl>();
    m_controls[ModeCMYK] = std::make_unique<QuarnUiGdi::ColourCMYKSliderCtrl>(false);
    m_controls[ModeTint] = std::make_unique<ColourTintSliderCtrl>();
}

ColourPane::~ColourPane()
{
    // Destroying the window here, while the members and this class's message map still exist, lets
    // OnDestroy run. Left to the base destructor, the message would no longer reach it.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

int ColourPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    const CRect none(0, 0, 10, 10);
    for (int i = 0; i < ModeCount; ++i) {
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (i == ModeWheel ? WS_CLIPCHILDREN : 0);
        // The controls share one id, so OnNotify handles them in a single case. They are created
        // without WS_VISIBLE, and SetMode shows one at a time. Returning -1 makes the creation of
        // the pane fail.
        if (!m_controls[size_t(i)]->Create(style, none, this, IdControl))
            return -1;
    }
    if (!m_display.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(5, 5, 44, 44), this, IdDisplay))
        return -1;
    m_display.EnableLock(true);
    // For a drop-down combo the height includes the opened list, hence 500 here and again in
    // OnSize.
    m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(90, 5, 190, 505), this, IdCombo);
    m_combo.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    for (int i = 0; i < ModeCount; ++i)
        m_combo.InsertString(i, kModeNames[i]);
    m_combo.SetCurSel(0);
    m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(48, 5, 69, 25), this, IdPicker);
    m_picked.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(69, 6, 87, 24), this, IdPicked);
    // SetCurSel sends no CBN_SELCHANGE, so the first mode is set by a direct call. It needs the
    // display and the controls to exist already, because it shows a control and loads it from the
    // swatches. m_mode goes from ModeNone to ModeWheel.
    OnModeChange();
    return 0;
}

void ColourPane::OnDestroy()
{
    if (m_display.GetSafeHwnd() != nullptr)
        m_display.DestroyWindow();
    for (auto& control : m_controls)
        if (control->GetSafeHwnd() != nullptr)
            control->DestroyWindow();
    VNDockPane::OnDestroy();
}

void ColourPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // Below this size the widths computed further down would shrink towards zero or become
    // negative: the combo gets cx - 95. A size message that comes before the combo has a window is
    // ignored too.
    if (cx <= 100 || cy <= 100 || m_combo.GetSafeHwnd() == nullptr)
        return;
    m_picker.MoveWindow(48, 5, 21, 20);
    m_picked.MoveWindow(69, 6, 18, 18);
    // Moves are made without redrawing; the Invalidate at the end repaints the pane once.
    const UINT flags = SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER;
    m_controls[ModeWheel]->SetWindowPos(nullptr, 5, 28, cx - 10, cy - 33, flags);
    m_controls[ModeSquare]->SetWindowPos(nullptr, 5, 28, cx - 10, cy - 33, flags);
    // The slider models start 10 pixels lower but end on the same line as the others. In a 200 by
    // 154 pane the wheel runs from 28 for 121 pixels and the sliders from 38 for 111, both down to
    // 149.
    for (int i : { ModeRGB, ModeCMYK, ModeTint })
        m_controls[size_t(i)]->SetWindowPos(nullptr, 5, 38, cx - 10, cy - 43, flags);
    m_display.MoveWindow(5, 5, 39, 39);
    m_combo.MoveWindow(90, 5, cx - 95, 500);
    Invalidate();
}

UINT ColourPane::GetTabCommandID() const
{
    return ID_TAB_COLOUR;
}

HMENU ColourPane::GetContextMenu()
{
    return QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioColour");
}

bool ColourPane::IsShown() const
{
    return GetSafeHwnd() != nullptr && IsWindowVisible();
}

QuarnUiGdi::ColourControl* ColourPane::GetControl(int mode) const
{
    return mode >= 0 && mode < ModeCount ? m_controls[size_t(mode)].get() : nullptr;
}

const QuarnGDI::CColour* ColourPane::GetCurrentColour() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetColour() : nullptr;
}

void ColourPane::SetMode(int mode)
{
    // ModeNone equals CB_ERR, so a combo without a selection changes nothing. An unchanged mode
    // also returns here without reloading the control; callers that need a reload call
    // ShowCurrentColour themselves.
    if (mode == ModeNone || mode == m_mode)
        return;
    if (m_pCurrent != nullptr)
        m_pCurrent->ShowWindow(SW_HIDE);
    if (mode >= 0 && mode < ModeCount) {
        m_pCurrent = m_controls[size_t(mode)].get();
        m_pCurrent->ShowWindow(SW_SHOW);
        m_combo.SetCurSel(mode);
    }
    // Remembered so that ChooseModeForColour can leave the tint model for the one used before it.
    m_previousMode = m_mode;
    m_mode = mode;
    ShowCurrentColour();
}

void ColourPane::ShowCurrentColour()
{
    if (m_pCurrent == nullptr)
        return;
    const QuarnGDI::CFill* pFill = m_display.GetFill(-1);
    // The control gets a clone, never the swatch's own colour. A fill that is not solid, or has no
    // colour, puts the control in its unknown state.
    if (pFill != nullptr && pFill->IsSolid() && static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour() != nullptr)
        m_pCurrent->SetNewColour(static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour()->Clone());
    else
        m_pCurrent->SetUnknownColour();
}

// Linked and spot colours force the tint model; for others the present model stays unless it is
// the tint one. Example: from CMYK sliders, selecting a spot colour gives ModeTint with ModeCMYK
// remembered; selecting a plain colour with tint 0 then returns to ModeCMYK, even if that colour
// is RGB.
int ColourPane::ChooseModeForColour(const QuarnGDI::CColour& colour) const
{
    if (dynamic_cast<const CLinkedColour*>(&colour) != nullptr || IsSpotColour(colour))
        return ModeTint;
    if (m_mode != ModeTint)
        return m_mode;
    // Reached when the tint model was the first mode set, so there is none to return to and the
    // colour's own type decides.
    if (m_previousMode == ModeNone) {
        if (dynamic_cast<const QuarnGDI::CRGBColour*>(&colour) != nullptr)
            return ModeRGB;
        if (dynamic_cast<const QuarnGDI::CCMYKColour*>(&colour) != nullptr)
            return ModeCMYK;
        return ModeTint;
    }
    return colour.GetTint() == 0 ? m_previousMode : ModeTint;
}

void ColourPane::ModeFromDisplay()
{
    const QuarnGDI::CFill* pFill = m_display.GetFill(-1);
    if (pFill != nullptr && pFill->IsSolid())
        if (const QuarnGDI::CColour* pColour = static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour())
            SetMode(ChooseModeForColour(*pColour));
}

void ColourPane::OnModeChange()
{
    SetMode(m_combo.GetCurSel());
    // Needed when SetMode returned early because the mode was the same.
    ShowCurrentColour();
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

DWORD ColourPane::DisplayTargets() const
{
    // A locked display gives both bits, 1 | 2 = 3. Unlocked, swatch 0 gives 1 and swatch 1 gives
    // 2; another selection gives 0, which OnPickedColour takes as nothing to do.
    DWORD targets = 0;
    if (m_display.IsLocked() || m_display.GetSelection() == 0)
        targets |= StudioTargetFill;
    if (m_display.IsLocked() || m_display.GetSelection() == 1)
        targets |= StudioTargetLine;
    return targets;
}

void ColourPane::ApplyControlColour()
{
    if (m_pCurrent == nullptr || m_pCurrent->GetColour() == nullptr)
        return;
    const QuarnGDI::CColour& colour = *m_pCurrent->GetColour();
    const DWORD targets = DisplayTargets();
    // The swatches show just the RGB value, while the record below carries the colour itself, with
    // its type and tint.
    const QuarnGDI::CFillSolid shown(colour.GetRGB(), L"");
    if ((targets & StudioTargetFill) != 0)
        m_display.SetFill(0, &shown);
    if ((targets & StudioTargetLine) != 0)
        m_display.SetFill(1, &shown);
    // Only the display follows a drag; the end of the drag applies.
    if (m_pCurrent->IsDragging())
        return;
    // If the notification leads back into OnDocumentUpdate, the flag keeps its refresh from
    // choosing another mode and reloading the control whose colour the record points to. The
    // record is on the stack, so it is valid only during the call.
    m_busy = true;
    ColourApplyRecord record;
    record.target = targets;
    record.colour = &colour;
    NotifyMainWnd(StudioNotifyId, StudioApplyColour, StudioWord(&record));
    m_busy = false;
    const QuarnGDI::CFillSolid added(colour);
    AutoAddToPalette(&added, false);
}

void ColourPane::ApplyNoFill()
{
    // The target is read from the view rather than from DisplayTargets, so a view is required.
    if ((m_display.GetSelection() != 0 && m_display.GetSelection() != 1) || m_pView == nullptr)
        return;
    const QuarnGDI::CFillNone none(0);
    FillApplyRecord record;
    record.target = static_cast<DWORD>(m_pView->GetColourTarget());
    record.fill = &none;
    NotifyMainWnd(StudioNotifyId, StudioApplyFillTo, StudioWord(&record));
    AutoAddToPalette(&none, false);
}

void ColourPane::OnPickedColour()
{
    const QuarnGDI::CRGBColour colour(m_picked.GetColour());
    const DWORD targets = DisplayTargets();
    if (targets == 0)
        return;
    ColourApplyRecord record;
    record.target = targets;
    record.colour = &colour;
    // m_busy stays false here, unlike in ApplyControlColour: an update caused by this colour may
    // switch the mode and load the control. The swatches are not set here; they follow in
    // OnDocumentUpdate.
    NotifyMainWnd(StudioNotifyId, StudioApplyColour, StudioWord(&record));
    const QuarnGDI::CFillSolid added(colour.GetRGB(), L"");
    AutoAddToPalette(&added, false);
}

void ColourPane::EditSwatchColour()
{
    const QuarnGDI::CFill* pFill = m_display.GetFill(-1);
    if (m_pDoc == nullptr || pFill == nullptr || !pFill->IsSolid())
        return;
    const QuarnGDI::CColour* pColour = static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour();
    if (pColour == nullptr)
        return;
    CColourTableVn& table = m_pDoc->GetColourTable();
    // The swatch's colour is looked up in the document's table, since the edit works on a table
    // entry. A colour that is not found there cannot be edited this way.
    const int index = table.Find(*pColour);
    if (index < 0 || index >= table.GetCount())
        return;
    EditColourTableEntry(*m_pDoc, table, index);
    m_pDoc->BroadcastHint(DocHint::ColoursChanged);
}

// pFill may be null: OnDocumentUpdate passes null with keep set. Without a manager or a Swatches
// pane the call does nothing.
void ColourPane::AutoAddToPalette(const QuarnGDI::CFill* pFill, bool keep)
{
    if (!CPreferences::Wizards().IsAutoAddPalette())
        return;
    if (CStudioManager* pManager = GetStudioManager())
        if (auto* pFillPane = dynamic_cast<FillPane*>(pManager->GetPane(StudioSwatches)))
            pFillPane->AutoAddColour(pFill, keep);
}

void ColourPane::OnDisplayNotify(UINT code)
{
    switch (code) {
    case QuarnUiGdi::ColourDisplayCtrl::SwatchActivated:
        if (m_pView != nullptr && (m_display.GetSelection() == 0 || m_display.GetSelection() == 1)) {
            // Runs the view's command as a menu choice would, then refreshes with hint 0, which
            // takes each branch of OnDocumentUpdate.
            m_pView->OnCmdMsg(m_display.GetSelection() == 0 ? IdFillCommand : IdLineColourCommand, CN_COMMAND, nullptr, nullptr);
            OnDocumentUpdate(nullptr, 0, nullptr);
        }
        break;
    case QuarnUiGdi::ColourDisplayCtrl::LockChanged:
        if (m_pView != nullptr)
            m_pView->SetColourTarget(m_display.IsLocked() ? 3 : 1);
        break;
    case QuarnUiGdi::ColourDisplayCtrl::SelectionChanged:
        if (m_pView != nullptr)
            m_pView->SetColourTarget(m_display.GetSelection() == 1 ? 2 : 1);
        ShowCurrentColour();
        break;
    case QuarnUiGdi::ColourDisplayCtrl::NoneClicked:
        ApplyNoFill();
        break;
    default:
        break;
    }
}

BOOL ColourPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr) {
        switch (pHeader->idFrom) {
        case IdDisplay:
            OnDisplayNotify(pHeader->code);
            return TRUE;
        case IdControl:
            if (pHeader->code == QuarnUiGdi::ColourControl::ColourChangedCode)
                ApplyControlColour();
            else if (pHeader->code == ColourTintSliderCtrl::EditCode)
                EditSwatchColour();
            return TRUE;
        case IdPicker:
            if (pHeader->code == QuarnUiGdi::CColourPickerCtrl::PickedCode)
                m_picked.SetColour(m_picker.GetPickedColour(), true);
            return TRUE;
        default:
            break;
        }
    }
    return VNDockPane::OnNotify(wParam, lParam, pResult);
}

BOOL ColourPane::PreTranslateMessage(MSG* pMsg)
{
    // A negative key state means Shift is down, which is passed on to HandleTab. The message still
    // goes to the base class afterwards.
    if (pMsg->message == WM_CHAR && pMsg->wParam == L'\t' && m_pCurrent != nullptr)
        m_pCurrent->HandleTab(::GetKeyState(VK_SHIFT) < 0);
    return VNDockPane::PreTranslateMessage(pMsg);
}

void ColourPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    // A hidden pane skips updates, so its swatches may be out of date until an update arrives
    // while it is visible.
    if (!IsShown())
        return;
    const auto bits = static_cast<unsigned>(hint);
    if ((bits == 0 || (bits & kRefreshHints) != 0) && m_pDoc != nullptr) {
        if (m_pView == nullptr)
            return;
        const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
        // In a text context the fill comes from the text defaults, but the line colour still comes
        // from the selection's.
        const int kind = IsViewTextContext() ? CObjectDefaults::KindText : CObjectDefaults::KindSelection;
        std::unique_ptr<QuarnGDI::CFill> fill(defaults.GetFill(kind).Clone());
        std::unique_ptr<QuarnGDI::CFill> line(defaults.GetLineFill(CObjectDefaults::KindSelection).Clone());
        if ((bits & DocHint::EndChange) != 0)
            AutoAddToPalette(nullptr, true);
        // The swatches come first because both calls below read them. ShowCurrentColour is still
        // needed after ModeFromDisplay, which loads nothing when the mode does not change.
        m_display.SetFill(0, fill.get());
        m_display.SetFill(1, line.get());
        if (!m_busy) {
            ModeFromDisplay();
            ShowCurrentColour();
        }
    }
    if (bits == 0 || (bits & kViewActivated) != 0) {
        AutoAddToPalette(nullptr, true);
        if (m_pView != nullptr)
            m_display.SetSelection(m_pView->GetColourTarget() == 1 ? 0 : 1);
    }
    if ((bits == 0 || (bits & DocHint::ColourTarget) != 0) && m_pView != nullptr) {
        // Target 1 selects the fill swatch; 2 and the locked value 3 both select the line swatch.
        // The control is reloaded afterwards because the current swatch may have changed.
        m_display.SetSelection(m_pView->GetColourTarget() == 1 ? 0 : 1);
        ShowCurrentColour();
        AutoAddToPalette(nullptr, true);
        if (!m_busy)
            ModeFromDisplay();
    }
}
