/*
 * Edits the keys, segment profiles and options of a cloned gradient fill, and can pass the
 * gradient on to a gradient map while the dialog is open. The controls act on a model that works
 * directly on the clone's keys; the model's notifications come back to OnGradientNotification,
 * which refreshes the list, position, bars, graph and preview. A sender id travels with each edit
 * so that the control it came from is not overwritten, and 0 stands for a plain refresh.
 * OnControlsReady must run before the controls are used, and it copes with templates that lack
 * some of them.
 */
#include "dialogs/fills/GradientDlgBase.h"

#include "studio/editors/FillPreviewWnd.h"
#include "studio/editors/GradientStopsWnd.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/GradientColPos.h>
#include <QuarnGDI/fills/GradientFill.h>

#include <Raster/GradientMapParams.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>

BEGIN_MESSAGE_MAP(CGradientDlgBase, CAnsweredDialog)
    ON_LBN_SELCHANGE(IDC_EDITOR_KEYS, &CGradientDlgBase::OnKeySelected)
    ON_BN_CLICKED(IDC_KEY_DELETE, &CGradientDlgBase::OnDeleteKey)
    ON_EN_KILLFOCUS(IDC_KEY_POSITION, &CGradientDlgBase::OnPositionKillFocus)
    ON_BN_CLICKED(IDC_STRAIGHT_GRAPH, &CGradientDlgBase::OnStraightGraph)
    ON_BN_CLICKED(IDC_TILE_INVERTED, &CGradientDlgBase::OnTileInverted)
    ON_CONTROL(0, IDC_PROFILE_GRAPH, &CGradientDlgBase::OnGraphChanged)
    ON_BN_CLICKED(IDC_GRADIENT_RECOLOUR, &CGradientDlgBase::OnRecolour)
    ON_CBN_SELCHANGE(IDC_PROFILE_PRESETS, &CGradientDlgBase::OnPresetChosen)
END_MESSAGE_MAP()

namespace {

// The order must follow the numbers in GetPreset, because the combo box index is passed to it
// directly.
const wchar_t* const kPresetNames[CGradientDlgBase::kPresetCount] = {
    L"Straight", L"Slow, fast, slow", L"Fast, flat, fast", L"Fast start", L"Slow start",
};

// The inks that print an RGB colour, by the plain subtractive formula.
QuarnGDI::CCMYKColour InksOf(COLORREF rgb)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    // Black is what the strongest channel lacks. For RGB 200, 100, 50 it is 55, and the inks
    // become 0, 127 and 191.
    const int k = 255 - std::max({ r, g, b });
    // Pure black is answered here, since the formula below would divide by zero.
    if (k == 255)
        return QuarnGDI::CCMYKColour(0, 0, 0, 255);
    const auto ink = [k](int channel) { return static_cast<BYTE>((255 - channel - k) * 255 / (255 - k)); };
    return QuarnGDI::CCMYKColour(ink(r), ink(g), ink(b), static_cast<BYTE>(k));
}

} // namespace

// Builds a linear fill with one key per stop of the map, coloured in RGB or, if rgbKeys is false,
// in CMYK inks. Without stops the fill keeps the keys it was constructed with.
std::unique_ptr<QuarnGDI::CFillGradient> CGradientDlgBase::MakeMapFill(const CGradientMapParams& params, bool rgbKeys)
{
    auto fill = std::make_unique<QuarnGDI::CFillLinear>();
    const std::vector<CGradientMapParams::Stop>& stops = params.GetGradient();
    if (stops.empty())
        return fill;
    QuarnGDI::ColourIntPairs keys;
    for (const CGradientMapParams::Stop& stop : stops) {
        if (rgbKeys)
            keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(stop.colour), stop.position));
        else
            keys.Add(QuarnGDI::CColourIntPair(InksOf(stop.colour), stop.position));
    }
    fill->SetColourIntPairs(keys);
    return fill;
}

// From here on edits go straight into params, which must therefore outlive the dialog. The clone
// is what OnCancel restores from. Without this call the map code does nothing.
void CGradientDlgBase::EditGradientMap(CGradientMapParams& params)
{
    m_pMapParams = &params;
    m_backupParams.reset(params.Clone());
}

// Rebuilds the map's stops from the model's RGB gradient and tells the parent if they differ. It
// runs for each GradientChanged notification, including plain refreshes, so the comparison below
// prevents needless work.
void CGradientDlgBase::UpdateMap()
{
    if (m_pMapParams == nullptr)
        return;
    const Kernel::CPtr<QuarnGDI::CGradientFill> gradient = m_model.GetRGBGradientFill();
    std::vector<CGradientMapParams::Stop> stops;
    for (int i = 0; i < gradient->GetCount(); ++i) {
        const QuarnGDI::CGradientColPos& key = gradient->GetAt(i);
        // The mask keeps the three colour bytes. Positions from 0 to 1 become ten-thousandths, so
        // 0.25 is stored as 2500.
        stops.push_back({ key.GetColour() & 0xFFFFFF, static_cast<int>(std::lround(key.GetPosition() * 10000)) });
    }
    // The parent works the picture out again only for a gradient that changed.
    if (stops == m_pMapParams->GetGradient())
        return;
    m_pMapParams->SetGradient(std::move(stops));
    TellMapChanged();
}

void CGradientDlgBase::TellMapChanged()
{
    // The parent given at construction comes first, otherwise the window's actual parent. The
    // message is posted, not sent, so the parent handles it after the current edit has returned.
    CWnd* pParent = m_pParentWnd != nullptr ? m_pParentWnd : GetParent();
    if (pParent != nullptr && pParent->GetSafeHwnd() != nullptr)
        pParent->PostMessage(kMapChangedMessage);
}

void CGradientDlgBase::OnCancel()
{
    // Edits have already reached the map, so cancelling has to put the old gradient back and
    // announce it; an unchanged map causes no message.
    if (m_pMapParams != nullptr && m_backupParams != nullptr &&
        !m_pMapParams->IsEqual(*m_backupParams)) {
        m_pMapParams->SetGradient(m_backupParams->GetGradient());
        TellMapChanged();
    }
    CAnsweredDialog::OnCancel();
}

CGradientDlgBase::CGradientDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc,
                                   CWnd* pParent)
    : CAnsweredDialog(templateId, pParent), m_pDoc(pDoc),
      m_pFill(static_cast<QuarnGDI::CFillGradient*>(fill.Clone()))
{
    // The model gets the address of the clone's own keys, so its edits show up in m_pFill at once.
    // The fill object must not be replaced while the model is in use.
    m_model.Init(&m_pFill->GetColourIntPairs());
    m_isBitmap = dynamic_cast<const QuarnGDI::CFillBitmap*>(m_pFill.get()) != nullptr;
}

CGradientDlgBase::~CGradientDlgBase() = default;

QuarnGDI::CFill* CGradientDlgBase::GetResultFill() const { return m_pFill->Clone(); }

// Knots pair a place along the segment with the share of the colour change reached there, both
// from 0 to 1. An unknown number gives the straight profile, as 0 does.
SegmentProfile CGradientDlgBase::GetPreset(int preset)
{
    // Each is the smooth curve through its knots.
    SegmentProfile profile;
    switch (preset) {
    // Slow, fast, slow: the first 40% of the segment makes 25% of the change, the middle 20% makes
    // half of it, and the last 40% the rest.
    case 1: profile.knots = { { 0, 0 }, { 0.4, 0.25 }, { 0.6, 0.75 }, { 1, 1 } }; break;
    case 2: profile.knots = { { 0, 0 }, { 0.25, 0.4 }, { 0.75, 0.6 }, { 1, 1 } }; break;
    case 3: profile.knots = { { 0, 0 }, { 0.25, 0.5 }, { 1, 1 } }; break;
    case 4: profile.knots = { { 0, 0 }, { 0.5, 0.25 }, { 1, 1 } }; break;
    default:
        profile.knots = { { 0, 0 }, { 1, 1 } };
        profile.straight = true;
        break;
    }
    return profile;
}

void CGradientDlgBase::SetSelectedKeyColour(int sender, const QuarnGDI::CColour& colour)
{
    m_model.SetSelectedColour(sender, colour);
}

void CGradientDlgBase::ChangeKeyTint(int sender, int tint) { m_model.SetSelectedTint(sender, tint); }

int CGradientDlgBase::GetFillTint() const { return m_pFill->GetShade(); }

void CGradientDlgBase::SetFillTint(int tint)
{
    // The shade belongs to the whole fill and bypasses the model, so the preview has to be updated
    // by hand.
    m_pFill->SetShade(tint);
    SetPreviewFill(*m_pFill);
}

void CGradientDlgBase::SetTransparencyMode(bool on)
{
    // Remembered because the call may come before the windows exist; OnControlsReady then hands
    // the mode to them. The preview follows the next time SetPreviewFill runs.
    m_transparencyMode = on;
    if (m_pStops)
        m_pStops->SetTransparencyMode(on);
    if (m_barX.GetSafeHwnd() != nullptr)
        m_barX.SetTransparencyMode(on);
    if (m_barY.GetSafeHwnd() != nullptr)
        m_barY.SetTransparencyMode(on);
}

void CGradientDlgBase::SetPreviewFill(const QuarnGDI::CFill& fill)
{
    if (!m_pPreview)
        return;
    // The fill as it lies over the preview, not over the object it came from.
    const std::unique_ptr<QuarnGDI::CFill> shown(fill.Clone());
    // Done on a copy, so the edited fill keeps its own control points for the result.
    shown->SetDefaultControls(GetPreviewControlRect());
    if (m_transparencyMode)
        m_pPreview->SetTransparency(*shown);
    else
        m_pPreview->SetFill(*shown);
}

CRect CGradientDlgBase::GetPreviewControlRect() const
{
    // For a picture the rectangle grows by an eighth on each side, so a width of 800 becomes 1000.
    CRect rect = QuarnGDI::CFill::GetDefaultControlRect();
    // A picture's tiles show round it too.
    if (m_isBitmap)
        rect.InflateRect(rect.Width() / 8, rect.Height() / 8);
    return rect;
}

void CGradientDlgBase::OnTileInverted()
{
    // Only a bitmap fill carries this switch; for the others the box is hidden and the cast gives
    // null.
    if (auto* pBitmap = dynamic_cast<QuarnGDI::CFillBitmap*>(m_pFill.get()))
        pBitmap->SetWantInvertedTiling(IsDlgButtonChecked(IDC_TILE_INVERTED) == BST_CHECKED);
    RefreshPreview();
}

void CGradientDlgBase::OnRecolour()
{
    if (auto* pBitmap = dynamic_cast<QuarnGDI::CFillBitmap*>(m_pFill.get()))
        pBitmap->SetGradientRecolour(IsDlgButtonChecked(IDC_GRADIENT_RECOLOUR) == BST_CHECKED);
    RefreshPreview();
}

void CGradientDlgBase::RefreshPreview() { SetPreviewFill(*m_pFill); }

void CGradientDlgBase::OnControlsReady()
{
    // The dialog hears of every edit first, before the parts it shows.
    m_model.AddReceiver(this);
    // Each part is built only if the template has its control. The others stay null or without a
    // window, which the later methods test before using them.
    if (GetDlgItem(IDC_GRADIENT_STOPS) != nullptr) {
        m_pStops = std::make_unique<CGradientStopsWnd>(m_model, ShowsSegments());
        m_pStops->CreateInPlaceOf(this, IDC_GRADIENT_STOPS);
        m_pStops->SetTransparencyMode(m_transparencyMode);
    }
    if (GetDlgItem(IDC_EDITOR_PREVIEW) != nullptr) {
        m_pPreview = std::make_unique<CFillPreviewWnd>();
        m_pPreview->CreateInPlaceOf(this, IDC_EDITOR_PREVIEW);
    }
    if (GetDlgItem(IDC_PROFILE_GRAPH) != nullptr)
        m_graph.CreateInPlaceOf(this, IDC_PROFILE_GRAPH);
    if (GetDlgItem(IDC_BAR_X) != nullptr) {
        m_barX.CreateInPlaceOf(this, IDC_BAR_X);
        m_barX.SetTransparencyMode(m_transparencyMode);
    }
    if (GetDlgItem(IDC_BAR_Y) != nullptr) {
        m_barY.CreateInPlaceOf(this, IDC_BAR_Y);
        m_barY.SetVertical(true);
        m_barY.SetTransparencyMode(m_transparencyMode);
    }
    if (GetDlgItem(IDC_PROFILE_PRESETS) != nullptr) {
        for (const wchar_t* name : kPresetNames)
            SendDlgItemMessage(IDC_PROFILE_PRESETS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // Selecting by message sends no CBN_SELCHANGE, so showing "Straight" at first does not
        // overwrite the segment's real profile.
        SendDlgItemMessage(IDC_PROFILE_PRESETS, CB_SETCURSEL, 0, 0);
    }
    const auto* pBitmap = dynamic_cast<const QuarnGDI::CFillBitmap*>(m_pFill.get());
    // Both boxes concern pictures only: they are set from the bitmap fill and hidden for other
    // fills.
    for (const auto& [id, on] : { std::pair<UINT, bool>(IDC_TILE_INVERTED, pBitmap != nullptr && pBitmap->WantInvertedTiling()),
                                  std::pair<UINT, bool>(IDC_GRADIENT_RECOLOUR, pBitmap != nullptr && pBitmap->GetGradientRecolour()) }) {
        if (CWnd* pBox = GetDlgItem(static_cast<int>(id))) {
            CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED);
            pBox->ShowWindow(pBitmap != nullptr ? SW_SHOW : SW_HIDE);
        }
    }
    // An empty name means that there is no entry to rename, so the edit is disabled and OnOK will
    // not read it.
    if (CWnd* pName = GetDlgItem(IDC_ENTRY_NAME)) {
        pName->SetWindowText(m_name);
        pName->EnableWindow(!m_name.IsEmpty());
    }
    // The first display is made directly, since no notification has been sent yet; sender 0 lets
    // ShowProfile fill both the box and the graph.
    FillKeyList();
    ShowProfile(0);
    ShowPosition();
    ShowBars();
    SetPreviewFill(*m_pFill);
}

// Rebuilds the whole list from the fill's keys and then selects the model's key again, because the
// reset drops the selection.
void CGradientDlgBase::FillKeyList()
{
    // The list is talked to by messages: the window the dialog hands out is
    // a plain window object, not a list box.
    if (GetDlgItem(IDC_EDITOR_KEYS) == nullptr)
        return;
    SendDlgItemMessage(IDC_EDITOR_KEYS, LB_RESETCONTENT, 0, 0);
    const QuarnGDI::ColourIntPairs& keys = m_pFill->GetColourIntPairs();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const COLORREF rgb = keys[i].GetColour() != nullptr ? keys[i].GetColour()->GetRGB() : 0;
        CString text;
        // Whole percent by integer division: position 2550 is listed as 25%, while the position
        // edit shows 25.50. A key without a colour is listed as black.
        text.Format(L"%d%%  %02X%02X%02X", keys[i].GetPosition() / 100, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        SendDlgItemMessage(IDC_EDITOR_KEYS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
    }
    // A selection set by message raises no LBN_SELCHANGE, so this does not come back through
    // OnKeySelected.
    SendDlgItemMessage(IDC_EDITOR_KEYS, LB_SETCURSEL, m_model.GetSelected(), 0);
}

void CGradientDlgBase::OnKeySelected()
{
    const int chosen = GetDlgItem(IDC_EDITOR_KEYS) != nullptr
                           ? static_cast<int>(SendDlgItemMessage(IDC_EDITOR_KEYS, LB_GETCURSEL, 0, 0))
                           : LB_ERR;
    // LB_ERR is negative and stands for no selection or no list; the model then keeps its key.
    if (chosen >= 0)
        m_model.SelectKey(IDC_EDITOR_KEYS, chosen);
}

void CGradientDlgBase::OnDeleteKey()
{
    // The model decides which key may be edited; ShowPosition disables the button by the same
    // test.
    if (m_model.CanEditSelected())
        m_model.DeleteSelectedKey(IDC_KEY_DELETE);
}

void CGradientDlgBase::OnOK()
{
    // Enter in the position edit commits the position, not the dialog.
    CWnd* pPosition = GetDlgItem(IDC_KEY_POSITION);
    if (pPosition != nullptr && GetFocus() == pPosition) {
        CommitPosition();
        return;
    }
    // Derived dialogs add their own pending edits here, such as a typed tint. A click on OK has
    // already moved the focus, so OnPositionKillFocus has dealt with the position.
    CommitEdits();
    // A disabled edit belongs to an entry without a name, so m_name is left as it was.
    if (CWnd* pName = GetDlgItem(IDC_ENTRY_NAME); pName != nullptr && pName->IsWindowEnabled())
        pName->GetWindowText(m_name);
    CAnsweredDialog::OnOK();
}

void CGradientDlgBase::OnPositionKillFocus() { CommitPosition(); }

// Parses the position edit and moves the selected key. "37.5%" becomes 3750, "150" is clamped to
// 10000, and text that is not a number changes nothing. It runs on Enter and on loss of focus, so
// repeated calls with the same value must have no effect.
void CGradientDlgBase::CommitPosition()
{
    CWnd* pPosition = GetDlgItem(IDC_KEY_POSITION);
    if (pPosition == nullptr || !m_model.CanEditSelected())
        return;
    CString text;
    pPosition->GetWindowText(text);
    text.Remove(L'%');
    text.Trim();
    wchar_t* pEnd = nullptr;
    const double percent = std::wcstod(text, &pEnd);
    // The number has to use up the whole text, so "12abc" is refused, and so are infinity and NaN,
    // which wcstod would accept.
    const bool valid = !text.IsEmpty() && pEnd != nullptr && *pEnd == L'\0' && std::isfinite(percent);
    // Rounds to the nearest hundredth of a percent; -1 marks invalid text, which cannot clash with
    // the clamped range.
    const int position = valid ? static_cast<int>(std::floor(std::clamp(percent, 0.0, 100.0) * 100 + 0.5)) : -1;
    if (position < 0 || position == m_model.GetSelectedColourKey()->GetPosition()) {
        // Nothing to move: the edit shows the key's place again.
        ShowPosition();
        return;
    }
    m_model.MoveSelectedKey(IDC_KEY_POSITION, position);
}

void CGradientDlgBase::OnStraightGraph()
{
    m_model.SetSegmentStraight(IDC_STRAIGHT_GRAPH, IsDlgButtonChecked(IDC_STRAIGHT_GRAPH) == BST_CHECKED);
}

void CGradientDlgBase::OnPresetChosen()
{
    const int preset = static_cast<int>(SendDlgItemMessage(IDC_PROFILE_PRESETS, CB_GETCURSEL, 0, 0));
    // CB_ERR is negative, and a gradient without a segment has no profile to set.
    if (preset < 0 || preset >= kPresetCount || m_model.GetSegmentCount() < 1)
        return;
    // The sender is neither the box nor the graph, so ShowProfile updates both of them.
    m_model.SetSegmentProfile(IDC_PROFILE_PRESETS, GetPreset(preset));
}

// Shows the selected key's position in percent with two decimals, or a blank edit without a key.
// The edit and the delete button are enabled only if the model lets the key be edited.
void CGradientDlgBase::ShowPosition()
{
    const QuarnGDI::CColourIntPair* pKey = m_model.GetSelectedColourKey();
    const bool editable = m_model.CanEditSelected();
    if (CWnd* pPosition = GetDlgItem(IDC_KEY_POSITION)) {
        CString text;
        if (pKey != nullptr)
            text.Format(L"%.2f", pKey->GetPosition() / 100.0);
        pPosition->SetWindowText(text);
        pPosition->EnableWindow(editable);
    }
    if (CWnd* pDelete = GetDlgItem(IDC_KEY_DELETE))
        pDelete->EnableWindow(editable);
}

// Leaves out the control that sent the change, so a curve being drawn is not replaced under the
// mouse. With sender 0 both the box and the graph are set.
void CGradientDlgBase::ShowProfile(int sender)
{
    if (sender != IDC_STRAIGHT_GRAPH && GetDlgItem(IDC_STRAIGHT_GRAPH) != nullptr)
        CheckDlgButton(IDC_STRAIGHT_GRAPH, m_model.IsSegmentStraight() ? BST_CHECKED : BST_UNCHECKED);
    if (sender != IDC_PROFILE_GRAPH && m_graph.GetSafeHwnd() != nullptr) {
        const SegmentProfile profile = m_model.GetSegmentProfile();
        m_graph.SetSpline(-1, profile.knots, profile.straight);
    }
}

void CGradientDlgBase::OnGraphChanged()
{
    // Without a segment there is nothing that the curve could belong to.
    if (m_model.GetSegmentCount() < 1)
        return;
    // A curve drawn by hand is no longer straight.
    SegmentProfile profile;
    m_graph.GetSpline(-1, profile.knots);
    profile.straight = false;
    m_model.SetSegmentProfile(IDC_PROFILE_GRAPH, profile);
}

// Segment n runs from key n to key n + 1, so both bars need at least two keys; with fewer they
// keep what they showed.
void CGradientDlgBase::ShowBars()
{
    const int segment = m_model.GetSelectedSegment();
    if (m_model.GetSegmentCount() < 1)
        return;
    if (m_barX.GetSafeHwnd() != nullptr)
        m_barX.SetGradient(m_model.GetRGBGradientFill(), m_model.GetKeyPosition(segment),
                           m_model.GetKeyPosition(segment + 1));
    if (m_barY.GetSafeHwnd() != nullptr) {
        // The segment's two ends, the start at the bottom beside the bar X.
        const QuarnGDI::CColour* pStart = m_model.GetKey(segment).GetColour();
        const QuarnGDI::CColour* pEnd = m_model.GetKey(segment + 1).GetColour();
        // A gradient of just the two end colours, at 0 and 1; a key without a colour counts as
        // black.
        Kernel::CPtr<QuarnGDI::CGradientFill> ends(new QuarnGDI::CGradientFill());
        ends->Add(QuarnGDI::CGradientColPos(pStart != nullptr ? pStart->GetRGB() : 0, 0));
        ends->Add(QuarnGDI::CGradientColPos(pEnd != nullptr ? pEnd->GetRGB() : 0, 1));
        m_barY.SetGradient(ends, 0, 1);
    }
}

// Receives the model's notifications and refreshes only what each kind of change affects. Derived
// dialogs extend it and also call it with sender 0 to refresh the controls.
void CGradientDlgBase::OnGradientNotification(int code, int sender)
{
    switch (code) {
    case SelectionChanged:
        ShowProfile(0);
        ShowPosition();
        ShowBars();
        break;
    // The list and the preview are not touched here; they are renewed under GradientChanged.
    case KeyMoved:
        ShowPosition();
        ShowBars();
        break;
    // Sender 0 is a refresh, not an edit, so opening the dialog does not switch the recolouring
    // on. The cast relies on m_isBitmap, which the constructor set from the same fill.
    case GradientChanged:
        // A key edit of a picture gradient recolours the picture with the keys.
        if (sender != 0 && m_isBitmap && GetSafeHwnd() != nullptr) {
            static_cast<QuarnGDI::CFillBitmap&>(*m_pFill).SetGradientRecolour(true);
            CheckDlgButton(IDC_GRADIENT_RECOLOUR, BST_CHECKED);
        }
        FillKeyList();
        SetPreviewFill(*m_pFill);
        UpdateMap();
        break;
    case ProfileChanged:
        ShowProfile(sender);
        ShowBars();
        break;
    case ColourChanged:
        ShowBars();
        break;
    default:
        break;
    }
}
