/*
 * Fills the line controls from one line style and turns what the user does to them into
 * notifications. On the way in, Refresh picks the style from the selection or the defaults and
 * ShowStyle spreads it over the controls. On the way out, a handler takes a listed style or builds
 * a throwaway one with just its own property set, and ApplyStyle sends it with a mask of the parts
 * that count; weights and the two check boxes go out as plain messages instead. OnCreate has to
 * make the controls before sizing or refreshing does anything, which both check through the
 * slider's window.
 */
#include "studio/lines/LinePane.h"

#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/StudioNotify.h"
#include "tools/line/PaintbrushMt.h"
#include "view/VectrineView.h"
#include "Vectrine/StudioRes.h"

#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>

#include <cmath>

// The join and cap ids are not consecutive (1624, 1700, 1840 for the joins), so each gets a range
// of one. The range form is used because it hands the control id to OnJoin and OnCap, which choose
// by it.
IMPLEMENT_DYNCREATE(LinePane, VNDockPane)

BEGIN_MESSAGE_MAP(LinePane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_CBN_SELCHANGE(LinePane::IdWeight, &LinePane::OnWeightChosen)
    ON_CBN_SELCHANGE(LinePane::IdStyle, &LinePane::OnStyleChosen)
    ON_CBN_SELCHANGE(LinePane::IdStart, &LinePane::OnStartChosen)
    ON_CBN_SELCHANGE(LinePane::IdEnd, &LinePane::OnEndChosen)
    ON_CONTROL(QuarnUiGdi::CDashEdit::DashEditChanged, LinePane::IdDash, &LinePane::OnDashChanged)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdJoinSharp, LinePane::IdJoinSharp, &LinePane::OnJoin)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdJoinBevel, LinePane::IdJoinBevel, &LinePane::OnJoin)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdJoinRound, LinePane::IdJoinRound, &LinePane::OnJoin)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdCapRound, LinePane::IdCapRound, &LinePane::OnCap)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdCapExtended, LinePane::IdCapExtended, &LinePane::OnCap)
    ON_CONTROL_RANGE(BN_CLICKED, LinePane::IdCapFlat, LinePane::IdCapFlat, &LinePane::OnCap)
    ON_EN_KILLFOCUS(LinePane::IdLimit, &LinePane::OnLimitDone)
    ON_EN_KILLFOCUS(LinePane::IdAngle, &LinePane::OnAngleDone)
    ON_CONTROL(QUI_UE_RETURN, LinePane::IdLimit, &LinePane::OnBoxReturn)
    ON_CONTROL(QUI_UE_RETURN, LinePane::IdAngle, &LinePane::OnBoxReturn)
    ON_BN_CLICKED(LinePane::IdBehind, &LinePane::OnBehind)
    ON_BN_CLICKED(LinePane::IdScale, &LinePane::OnScale)
END_MESSAGE_MAP()

namespace {

// The update hints the pane follows: end of a change, the defaults, a view
// activated.
constexpr LPARAM kLineHints = 0x4 | 0x40 | 0x800;

// The preset weights of the combo, in document units (0 to 64 points).
constexpr double kWeights[] = { 0, 100, 500, 1000, 1500, 2000, 2500, 5000, 7500, 10000, 15000, 20000, 25000, 32000, 48000, 64000 };

// The image strip: one cell each for extended, flat and round caps and
// bevelled, sharp and round joins.
constexpr int kCell = 16;

// Paints the strip once, in the system colours of that moment; the buttons later pick their cell
// by index, so the drawing order here must match the image numbers in OnCreate.
void DrawImages(CBitmap& strip)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    strip.CreateCompatibleBitmap(&screen, kCell * 6, kCell);
    CBitmap* pOld = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, kCell * 6, kCell, GetSysColor(COLOR_BTNFACE));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Caps: a thick line ending at the cell's middle, square beyond it, flat, rounded.
    for (int i = 0; i < 3; ++i) {
        const int x = i * kCell;
        // The extended cap runs three pixels past the flat one: in a cell starting at x, its bar
        // fills x+1 to x+11, the flat one x+1 to x+8.
        const int end = x + 9 + (i == 0 ? 3 : 0);
        dc.FillSolidRect(x + 1, 5, end - x - 1, 6, ink);
        // The round cap gets a tip two pixels wide and one pixel shorter at top and bottom than
        // the bar.
        if (i == 2)
            dc.FillSolidRect(end, 6, 2, 4, ink);
        // The red mark stands at the same x+9 in all three cells, where the line itself ends, so
        // that the part a cap adds shows beyond it.
        dc.FillSolidRect(x + 9, 2, 1, 12, RGB(200, 0, 0));
    }
    // Joins: an L of a thick line, its corner cut, square, rounded.
    for (int i = 0; i < 3; ++i) {
        const int x = (3 + i) * kCell;
        dc.FillSolidRect(x + 3, 3, 10, 5, ink);
        dc.FillSolidRect(x + 8, 3, 5, 11, ink);
        // Paints background over the outer corner: two pixels for the bevel, one for the round
        // join, none for the sharp one.
        if (i != 1)
            dc.FillSolidRect(x + 12, 3, 1, 1 + (i == 0 ? 1 : 0), GetSysColor(COLOR_BTNFACE));
    }
    // The bitmap must leave the device context before that is destroyed, and a bitmap can be
    // selected into only one context at a time.
    dc.SelectObject(pOld);
}

// Holds a flag true for a scope and clears it on every way out. It clears rather than restores, so
// guards on one flag must not nest; the callers test the flag before making one.
struct BoxGuard {
    explicit BoxGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BoxGuard() { m_flag = false; }
    bool& m_flag;
};

// The stock font is not ours to delete. FromHandle may return a temporary object that MFC discards
// at idle time, so pass the pointer on at once and don't keep it.
CFont* LineFont()
{
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

} // namespace

LinePane::LinePane() : VNDockPane(IDS_PANE_LINE, CSize(150, 60), CSize(235, 150), CSize(2000, 2000)) {}

// The window goes here, while the object is still a LinePane, so that its own handlers receive the
// closing messages; in the base destructors they would no longer be reached.
LinePane::~LinePane()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT LinePane::GetTabCommandID() const { return ID_TAB_LINE; }

// Needs the default rounding mode. 2.5 gives 2 + 4 = 6 and so 3; -2.5 gives -2 + -2 = -4 and so
// -2; 2.4 gives 2 + 3 = 5, halved to 2.
int LinePane::RoundHalfUp(double value)
{
    // Rounding to nearest (ties to even) twice, a step apart, and halving:
    // every half goes up, whatever its sign.
    const long sum = std::lrint(value) + std::lrint(value + 1);
    // The shift rounds down for negative sums too: -2.6 gives -3 + -2 = -5 and so -3, where a
    // division by 2 would give -2.
    return static_cast<int>(sum >> 1);
}

// Returning -1 makes the window's creation fail. The controls start in a placeholder rectangle and
// get their places from OnSize.
int LinePane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    DrawImages(m_images);
    const CRect none(0, 0, 10, 10);
    m_slider.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_BOTH | TBS_NOTICKS, none, this, IdSlider);
    // Low weights get fine steps and high ones coarse steps. The counts 48, 59 and 47 add up to
    // the 154 at which the slider's range ends, so a changed count needs a changed end. The last
    // range reaches 17000 + 47 * 1000 = 64000, the largest preset weight.
    m_slider.AddRange(0, 100, 48);
    m_slider.AddRange(5000, 200, 59);
    m_slider.AddRange(17000, 1000, 47);
    m_slider.SetRange(0, 154, FALSE);
    m_slider.SetValue(1000);
    m_slider.SetShowFocus(false);
    m_weight.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_HASSTRINGS, none, this, IdWeight);
    m_weight.SetFont(LineFont());
    // The three style combos take listed entries only and paint them themselves, whereas the
    // weight combo above also has an edit field.
    const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    m_style.Create(comboStyle, none, this, IdStyle);
    m_start.Create(comboStyle, none, this, IdStart);
    m_end.Create(comboStyle, none, this, IdEnd);
    m_start.SetUseInternalEnds(true);
    m_end.SetUseInternalEnds(true);
    for (auto& divider : m_dividers)
        divider.Create(none, this, 0);
    // Pairs each button with its picture by hand, since the two orders differ: m_caps[0] is the
    // round cap but takes image 2, as the strip starts with the extended one.
    struct Button {
        QuarnUiGdi::FlexiDlgButton& button;
        UINT id;
        int image;
        const wchar_t* tip;
    } buttons[] = {
        { m_caps[0], IdCapRound, 2, L"Rounded Line Cap" },     { m_caps[1], IdCapExtended, 0, L"Extended Line Cap" },
        { m_caps[2], IdCapFlat, 1, L"Flat Line Cap" },         { m_joins[0], IdJoinBevel, 3, L"Bevelled Join" },
        { m_joins[1], IdJoinSharp, 4, L"Sharp Join" },         { m_joins[2], IdJoinRound, 5, L"Rounded Join" },
    };
    for (const Button& b : buttons) {
        b.button.Create(none, this, b.id);
        b.button.SetImage(&m_images, b.image);
        b.button.SetTooltip(b.tip);
    }
    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    m_limit.CreateEx(WS_EX_CLIENTEDGE, boxStyle, none, this, IdLimit);
    m_limit.SetOutputUnit(QCUnit::Number);
    m_limit.SetRange(0, 16);
    m_limit.SetFont(LineFont());
    // BS_CHECKBOX without the automatic style: a click sends a message but does not change the
    // tick. The tick moves when ShowStyle next runs, so it shows the style's real state; the same
    // goes for "Behind".
    m_scale.Create(L"Scale", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, none, this, IdScale);
    m_scale.SetFont(LineFont());
    m_behind.Create(L"Behind", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, none, this, IdBehind);
    m_behind.SetFont(LineFont());
    m_angle.CreateEx(WS_EX_CLIENTEDGE, boxStyle, none, this, IdAngle);
    m_angle.SetOutputUnit(QCUnit::Degrees);
    m_angle.SetRange(0, 179);
    m_angle.SetFont(LineFont());
    m_dash.Create(this, none, IdDash, true);
    struct Label {
        CStatic& label;
        const wchar_t* text;
    } labels[] = { { m_capLabel, L"Cap" }, { m_joinLabel, L"Join" }, { m_limitLabel, L"Limit" },
                   { m_dashLabel, L"Dash Pattern" }, { m_angleLabel, L"Calligraphy Angle" } };
    for (const Label& l : labels) {
        l.label.Create(l.text, WS_CHILD | WS_VISIBLE, none, this);
        l.label.SetFont(LineFont());
    }
    m_weight.Setup(QCUnit(0, QCUnit::DocUnits), QCUnit(2147483647.0, QCUnit::DocUnits), QCUnit(100, QCUnit::DocUnits));
    // The values stay in document units and only the display is in points, 1000 units to the
    // point: the preset 500 reads as 0.5.
    m_weight.SetDisplayUnit(QCUnit::UnitId(QCUnit::Points, 1.0));
    for (double weight : kWeights)
        m_weight.AddSize(weight);
    m_style.AddStyles();
    m_start.AddLineEnds();
    m_end.AddLineEnds();
    // The angle box shares its row with the dash editor, which is the one shown until a
    // calligraphic style arrives.
    m_angle.ShowWindow(SW_HIDE);
    m_angleLabel.ShowWindow(SW_HIDE);
    return 0;
}

void LinePane::OnDestroy()
{
    VNDockPane::OnDestroy();
}

void LinePane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // The slider is the first control OnCreate makes, so without its window there is nothing to
    // place yet.
    if (cx <= 0 || cy <= 0 || m_slider.GetSafeHwnd() == nullptr)
        return;
    const auto place = [](CWnd& w, int x, int y, int width, int height) {
        w.SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Widths follow the pane with gaps of 5. At a width of 235 the slider covers 5 to 167 and the
    // weight combo 172 to 230.
    place(m_slider, 5, 8, cx - 73, 17);
    // For the combos the height given includes the opened list; the closed box keeps its own
    // height.
    place(m_weight, cx - 63, 5, 58, 250);
    place(m_start, 5, 30, 60, 150);
    place(m_style, 70, 30, cx - 140, 150);
    place(m_end, cx - 65, 30, 60, 150);
    place(m_dividers[0], 5, 55, cx - 10, 5);
    for (int i = 0; i < 3; ++i) {
        place(m_caps[size_t(i)], 5 + 20 * i, 65, 20, 20);
        place(m_joins[size_t(i)], 5 + 20 * i, 85, 20, 20);
    }
    place(m_capLabel, 70, 70, 25, 13);
    place(m_limit, 100, 65, cx - 135, 20);
    place(m_limitLabel, cx - 30, 70, 25, 13);
    place(m_joinLabel, 70, 90, 25, 13);
    place(m_behind, 100, 88, 55, 18);
    place(m_scale, 160, 88, 100, 18);
    place(m_dividers[1], 5, 110, cx - 10, 5);
    place(m_dashLabel, 5, 120, 75, 20);
    place(m_dash, 80, 120, cx - 85, 20);
    // The same row as the dash label and editor; ShowStyle shows one pair and hides the other, so
    // they never appear together.
    place(m_angleLabel, 5, 123, 95, 20);
    place(m_angle, 105, 120, cx - 110, 20);
}

// Gives null for an id that is no cap or join, and also before the buttons have windows, because
// asking a windowless button for its id is not allowed.
QuarnUiGdi::FlexiDlgButton* LinePane::GetButton(UINT id)
{
    for (auto* group : { &m_caps, &m_joins })
        for (auto& button : *group)
            if (button.GetSafeHwnd() != nullptr && static_cast<UINT>(button.GetDlgCtrlID()) == id)
                return &button;
    return nullptr;
}

// The hint is a set of bits, and one match is enough: 0x44 refreshes, 0x8 does not. Zero means
// that anything may have changed. A hidden pane skips the work.
void LinePane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if (GetSafeHwnd() != nullptr && IsWindowVisible() && (hint == 0 || (hint & kLineHints) != 0))
        Refresh();
}

bool LinePane::IsDefaultLineChain() const
{
    // Casting the address rather than the reference gives null for another kind of line instead of
    // throwing.
    return m_pView != nullptr && m_pDoc != nullptr
           && dynamic_cast<const QuarnGDI::CLineStyleChain*>(&m_pDoc->GetObjectDefaults().GetLineStyle(0)) != nullptr;
}

// Shows the defaults for an empty selection, the object's own style for one object, and for
// several the common style or the mixed state.
void LinePane::Refresh()
{
    if (m_pView == nullptr || m_pDoc == nullptr || m_slider.GetSafeHwnd() == nullptr)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() == 0) {
        const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
        // The paintbrush has a default style of its own, so the current tool decides which default
        // is shown.
        if (dynamic_cast<CPaintbrushMt*>(m_pView->GetTool()) != nullptr)
            ShowStyle(defaults.GetBrushLineStyle());
        else
            ShowStyle(defaults.GetLineStyle(0));
        return;
    }
    if (selection.GetCount() == 1) {
        // A single object that is no filled object, or has no line style, leaves the controls as
        // they were.
        const CFilledDo* pSingle = GetSingleFilledDo(&selection);
        if (pSingle != nullptr && pSingle->GetLineStyle() != nullptr)
            ShowStyle(*pSingle->GetLineStyle());
        return;
    }
    const auto* pFirst = dynamic_cast<const CFilledDo*>(selection.GetItem(0));
    const QuarnGDI::CLineStyle* pFirstStyle = pFirst != nullptr ? pFirst->GetLineStyle() : nullptr;
    bool compared = false;
    bool equal = pFirstStyle != nullptr;
    // Compares each object with the first and stops at the first difference. With styles A, A, B
    // the third ends it and the result is mixed.
    for (int i = 1; equal && i < selection.GetCount(); ++i) {
        // A selected object that is no filled object (a group) makes the selection mixed.
        const auto* pOther = dynamic_cast<const CFilledDo*>(selection.GetItem(i));
        const QuarnGDI::CLineStyle* pStyle = pOther != nullptr ? pOther->GetLineStyle() : nullptr;
        equal = pStyle != nullptr && *pStyle == *pFirstStyle;
        compared = true;
    }
    if (compared && equal) {
        ShowStyle(*pFirstStyle);
        return;
    }
    // The order matters: the first object's style fills the caps, joins, ends and boxes, then
    // ShowMixed blanks the pattern and weight, which ShowStyle would otherwise set again.
    if (pFirstStyle != nullptr)
        ShowStyle(*pFirstStyle);
    ShowMixed();
}

void LinePane::RefreshIfNoSelection()
{
    if (m_pView != nullptr && m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() == 0)
        Refresh();
}

// A change of tool can change which default applies, but only with nothing selected. The focus
// goes back to the view so that keys reach the tool.
void LinePane::OnToolActivated()
{
    RefreshIfNoSelection();
    FocusView();
}

// -1 clears the combo's selection, and as a weight it lies below 0, the lowest real one, so it
// cannot be taken for an object's weight.
void LinePane::ShowMixed()
{
    m_style.SetCurSel(-1);
    m_weight.SetValue(QCUnit(-1, QCUnit::DocUnits));
    m_slider.SetValue(-1);
}

void LinePane::ShowStyle(const QuarnGDI::CLineStyle& style)
{
    // A style of no line shows as weight 0, whatever width it still carries.
    const double width = style.IsNone() ? 0 : style.GetWidth();
    m_weight.SetValue(QCUnit(width, QCUnit::DocUnits));
    m_slider.SetValue(width);
    m_start.SetCurStyle(style);
    m_end.SetCurStyle(style);
    ShowStyleCombo(style);
    m_scale.SetCheck(style.IsScaleWithObject() ? BST_CHECKED : BST_UNCHECKED);
    m_behind.SetCheck(style.IsBehindFill() ? BST_CHECKED : BST_UNCHECKED);
    const int join = style.GetJoin();
    m_joins[0].SetPressed(join == QuarnGDI::CLineStyle::JoinBevel);
    m_joins[1].SetPressed(join == QuarnGDI::CLineStyle::JoinMiter);
    m_joins[2].SetPressed(join == QuarnGDI::CLineStyle::JoinRound);
    const int cap = style.GetCap();
    m_caps[0].SetPressed(cap == QuarnGDI::CLineStyle::CapRound);
    m_caps[1].SetPressed(cap == QuarnGDI::CLineStyle::CapSquare);
    m_caps[2].SetPressed(cap == QuarnGDI::CLineStyle::CapFlat);
    m_limit.SetValue(QCUnit(style.GetMiterLimit(), QCUnit::DocUnits), true);
    const auto* pPen = dynamic_cast<const QuarnGDI::CLineStyleCalligraphic*>(&style);
    m_dash.ShowWindow(pPen != nullptr ? SW_HIDE : SW_SHOW);
    m_dashLabel.ShowWindow(pPen != nullptr ? SW_HIDE : SW_SHOW);
    m_angle.ShowWindow(pPen != nullptr ? SW_SHOW : SW_HIDE);
    m_angleLabel.ShowWindow(pPen != nullptr ? SW_SHOW : SW_HIDE);
    if (pPen != nullptr) {
        // The nib angle is kept in hundredths of a degree, so 4500 shows as 45; OnAngleDone
        // multiplies it back.
        m_angle.SetValue(QCUnit(pPen->GetNibAngle() * 0.01, QCUnit::Degrees), true);
    } else if (const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(&style)) {
        m_dash.UpdateFromLine(*pDashed);
    } else {
        // Any other kind of line has no dashes, so the pattern of the style shown before must be
        // cleared.
        m_dash.UpdateToNothing();
    }
}

// Looks for the entry to select by the strongest match first: a stroke through the combo itself,
// then a style id, then equal dashes, and last the combo's own search.
void LinePane::ShowStyleCombo(const QuarnGDI::CLineStyle& style)
{
    if (dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&style) != nullptr) {
        m_style.SetCurStyle(style);
        return;
    }
    // A style with an id is matched by that id alone. If no entry has it, the combo keeps its
    // selection and the dashes are not tried.
    if (style.GetStyleId() != 0) {
        for (int i = 0; i < m_style.GetCount(); ++i) {
            const QuarnGDI::CLineStyle* pEntry = m_style.GetStyle(i);
            if (pEntry != nullptr && pEntry->GetStyleId() == style.GetStyleId()) {
                m_style.SetCurSel(i);
                return;
            }
        }
        return;
    }
    if (const auto* pDashed = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(&style)) {
        const std::vector<double>& dashes = pDashed->GetSegmentSpacing();
        for (int i = 0; i < m_style.GetCount(); ++i) {
            const auto* pEntry = dynamic_cast<const QuarnGDI::CLineStyleDashed*>(m_style.GetStyle(i));
            // Equal lengths are checked first because the loop below indexes both patterns with
            // one counter. An entry without a style fails the cast and is skipped as well.
            if (pEntry == nullptr || pEntry->GetSegmentSpacing().size() != dashes.size())
                continue;
            bool same = true;
            // Lengths are compared as whole numbers with the fraction cut off: 3.0 and 3.4 match,
            // 2.9 and 3.0 do not.
            for (size_t d = 0; same && d < dashes.size(); ++d)
                same = static_cast<int16_t>(pEntry->GetSegmentSpacing()[d]) == static_cast<int16_t>(dashes[d]);
            if (same) {
                if (m_style.GetCurSel() != i)
                    m_style.SetCurSel(i);
                return;
            }
        }
    }
    m_style.SetCurStyle(style);
}

void LinePane::FocusView()
{
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

// The style travels as a pointer, and the handlers pass a local one, so it is good only until the
// notification returns. With objects selected nothing is refreshed here; that is left to
// OnDocumentUpdate.
void LinePane::ApplyStyle(const QuarnGDI::CLineStyle& style, DWORD mask)
{
    NotifyMainWnd(StudioNotifyId, StudioApplyMaskedLineStyle, StudioWord(&style), static_cast<LPARAM>(mask));
    RefreshIfNoSelection();
    FocusView();
}

// Weights go out as whole document units, so 1000.5 is sent as 1001. No style or mask is involved.
void LinePane::SendWeight(double weight)
{
    NotifyMainWnd(StudioNotifyId, StudioLineWeight, static_cast<LPARAM>(RoundHalfUp(weight)));
}

void LinePane::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr || pScrollBar->GetSafeHwnd() != m_slider.GetSafeHwnd())
        return;
    // Reads the position from the slider, because the one in the message is valid only for the
    // thumb codes. The focus stays on the slider, so that it can be moved on by keyboard.
    SendWeight(m_slider.IntToValue(m_slider.GetPos()));
    RefreshIfNoSelection();
}

// The spin buttons serve as a source of steps, not as holders of the value. Steps change only the
// box; the style is applied when scrolling ends, so holding an arrow down makes one change rather
// than many.
void LinePane::OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return;
    for (QUIUnitSpinningEdit* pBox : { &m_limit, &m_angle }) {
        CSpinButtonCtrl& spin = pBox->GetSpin();
        if (pScrollBar->GetSafeHwnd() != spin.GetSafeHwnd())
            continue;
        if (code == SB_THUMBPOSITION) {
            // The position arrives as 16 unsigned bits, so a step down of 1 comes as 65535 and the
            // cast to short makes it -1 again.
            pBox->Step(static_cast<int>(static_cast<short>(position)));
            // Back to zero, so that the next position is again a step and not a running total.
            spin.SetPos32(0);
        } else if (code == SB_ENDSCROLL) {
            if (pBox == &m_limit)
                OnLimitDone();
            else
                OnAngleDone();
        }
    }
}

void LinePane::OnWeightChosen()
{
    SendWeight(m_weight.GetValue().GetValue(QCUnit::DocUnits));
    RefreshIfNoSelection();
    FocusView();
}

void LinePane::OnStyleChosen()
{
    // Null means that no entry is selected, and then nothing is sent. The mask is the one
    // OnDashChanged uses, so picking a pattern and editing one change the same parts.
    if (const QuarnGDI::CLineStyle* pStyle = m_style.GetCurStyle())
        ApplyStyle(*pStyle, 0x10005);
}

void LinePane::OnStartChosen()
{
    if (const QuarnGDI::CLineStyle* pStyle = m_start.GetCurStyle())
        ApplyStyle(*pStyle, 0x110 + ChainBit());
}

void LinePane::OnEndChosen()
{
    if (const QuarnGDI::CLineStyle* pStyle = m_end.GetCurStyle())
        ApplyStyle(*pStyle, 0x120 + ChainBit());
}

void LinePane::OnDashChanged()
{
    QuarnGDI::CLineStyleDashed style;
    m_dash.UpdateToLine(style);
    ApplyStyle(style, 0x10005);
}

void LinePane::OnJoin(UINT id)
{
    // The solid style only carries the join; the mask 8, or 9 with the chain bit, keeps its other
    // properties out of the change.
    QuarnGDI::CLineStyleSolid style;
    style.SetJoin(id == IdJoinSharp   ? QuarnGDI::CLineStyle::JoinMiter
                  : id == IdJoinRound ? QuarnGDI::CLineStyle::JoinRound
                                      : QuarnGDI::CLineStyle::JoinBevel);
    ApplyStyle(style, 8 + ChainBit());
}

void LinePane::OnCap(UINT id)
{
    QuarnGDI::CLineStyleSolid style;
    style.SetCap(id == IdCapFlat       ? QuarnGDI::CLineStyle::CapFlat
                 : id == IdCapExtended ? QuarnGDI::CLineStyle::CapSquare
                                       : QuarnGDI::CLineStyle::CapRound);
    ApplyStyle(style, 0x200 + ChainBit());
}

void LinePane::OnLimitDone()
{
    // An emptied box applies nothing, so the old limit stays. The flag stops a second run when
    // ApplyStyle moves the focus and the box reports losing it.
    if (m_limit.IsEmptyValue() || m_bApplyingBox)
        return;
    const BoxGuard guard(m_bApplyingBox);
    QuarnGDI::CLineStyleSolid style;
    style.SetMiterLimit(m_limit.GetValue().GetValue());
    ApplyStyle(style, 0x800 + ChainBit());
    // ApplyStyle has given the focus to the view; this takes it to the pane, still under the
    // guard.
    SetFocus();
}

void LinePane::OnAngleDone()
{
    // Applying moves the focus on, which the box may report as leaving again.
    if (m_bApplyingBox)
        return;
    const BoxGuard guard(m_bApplyingBox);
    QuarnGDI::CLineStyleCalligraphic style(1);
    // Degrees become whole hundredths, halves going up: 45.125 gives 4512.5 and so 4513.
    style.SetNibAngle(RoundHalfUp(m_angle.GetValue().GetValue(QCUnit::Degrees) * 100.0));
    ApplyStyle(style, 0x10000);
}

void LinePane::OnBoxReturn()
{
    // The box loses the focus and so applies its value.
    SetFocus();
}

// Sends a toggle without the wanted state, so the box's tick plays no part in the outcome.
void LinePane::OnBehind()
{
    NotifyMainWnd(StudioNotifyId, StudioToggleBehindFill, 0);
}

void LinePane::OnScale()
{
    NotifyMainWnd(StudioNotifyId, StudioToggleScaleLine, 0);
}
