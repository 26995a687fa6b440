/*
 * Shows a colour with its tint and lets the user change the tint in four ways. The slider, the
 * spin and the edit go through ApplyTint, which tints a copy of the colour, installs it with
 * SetNewColour and notifies at once. Dragging on the tint bar goes through TrackPoint, which
 * installs the copy but leaves the notification to the button release. SetNewColour ends in
 * UpdateFromColour, which writes the tint back into the child controls; m_updating is set
 * meanwhile so that their change messages are not taken for input.
 */
#include "studio/colour/ColourTintSliderCtrl.h"

#include "studio/colour/ColourKinds.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/colour/RefColour.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

using QuarnUiGdi::ColourControl;

IMPLEMENT_DYNAMIC(ColourTintSliderCtrl, ColourControl)

BEGIN_MESSAGE_MAP(ColourTintSliderCtrl, ColourControl)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_VSCROLL()
    ON_EN_CHANGE(ColourTintSliderCtrl::IdEdit, &ColourTintSliderCtrl::OnEditChange)
    ON_BN_CLICKED(ColourTintSliderCtrl::IdEditButton, &ColourTintSliderCtrl::OnEditButton)
END_MESSAGE_MAP()

namespace {

HFONT GuiFont()
{
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// Channel values of a two-colour ramp.
COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    // With t from 0 to 1 the result stays within a byte: from 0 to 255 at t = 0.5 gives 127.5,
    // which lround makes 128.
    auto ch = [t](int x, int y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

} // namespace

ColourTintSliderCtrl::ColourTintSliderCtrl() : m_slider(100, -100) {}

ColourTintSliderCtrl::~ColourTintSliderCtrl() = default;

int ColourTintSliderCtrl::OnCreate(LPCREATESTRUCT pCreate)
{
    if (QuarnUiGdi::ColourControl::OnCreate(pCreate) == -1)
        return -1;
    m_slider.Create(L"Slider Control", WS_CHILD | WS_VISIBLE, CRect(13, 7, 100, 21), this, IdSlider);
    m_slider.SetColour(RGB(255, 0, 0));
    m_edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 5, 38, 23), this, IdEdit);
    // Five characters are just enough for the longest text, "-100%".
    m_edit.SetLimitText(5);
    m_edit.SetFont(CFont::FromHandle(GuiFont()));
    // The id is IdEdit + 2 because IdEdit + 1 is the slider's. Without UDS_SETBUDDYINT the spin
    // does not write into the edit itself; OnVScroll applies its position, and the text follows
    // from that.
    m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, CRect(0, 5, 10, 23), this, IdEdit + 2);
    m_spin.SetRange32(-100, 100);
    m_spin.SetBuddy(&m_edit);
    // "Edit Swatch Colour" up to its first space, and the dots.
    CString label = L"Edit Swatch Colour";
    label = label.Left(label.Find(L' ')) + L"...";
    // Created without WS_VISIBLE: UpdateFromColour shows the button once a linked colour is set.
    m_editButton.Create(label, WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 40, 18), this, IdEditButton);
    m_editButton.SetFont(CFont::FromHandle(GuiFont()));
    return 0;
}

int ColourTintSliderCtrl::TextHeight()
{
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(GuiFont()));
    const CSize size = dc.GetTextExtent(L"Edit...");
    dc.SelectObject(pOld);
    return size.cy;
}

void ColourTintSliderCtrl::OnSize(UINT type, int cx, int cy)
{
    QuarnUiGdi::ColourControl::OnSize(type, cx, cy);
    // A size message may come before the children exist, and an empty client area leaves nothing
    // to lay out.
    if (cx < 1 || cy < 1 || m_edit.GetSafeHwnd() == nullptr)
        return;
    // At a width of 200 the slider spans 13 to 146, the edit 150 to 188 and the spin 188 to 198.
    m_slider.MoveWindow(13, 7, std::max(1, cx - 67), 14);
    m_edit.MoveWindow(cx - 50, 5, 38, 18);
    m_spin.MoveWindow(cx - 12, 5, 10, 18);
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(GuiFont()));
    const CSize edit = dc.GetTextExtent(L"Edit...");
    dc.SelectObject(pOld);
    const int t = edit.cy;
    // The name row keeps its left and top, and the other rows are derived from it, t + 3 apart.
    // With a text height of 13 the rows start at 26, 42 and 58, and the tint bar at 77.
    m_nameRow = CRect(m_nameRow.left, m_nameRow.top, cx - 57, m_nameRow.top + t);
    m_colourRow = m_nameRow;
    m_colourRow.OffsetRect(0, t + 3);
    m_swatchRow = m_colourRow;
    m_swatchRow.OffsetRect(0, t + 3);
    const int c = m_swatchRow.top + m_swatchRow.Height() / 2 - t / 2;
    m_editButton.MoveWindow(cx - edit.cx - 5, c - 2, edit.cx + 4, 18);
    m_tintBar = CRect(2, c + 19, cx - 4, std::max(c + 20, cy - 2));
    const int icon = 16;
    m_modelIcon = CRect(m_tintBar.right - 3 - icon, m_nameRow.top, m_tintBar.right - 3, m_nameRow.top + icon);
    m_linkedIcon = m_modelIcon;
    m_linkedIcon.OffsetRect(-(icon + 3), 0);
}

bool ColourTintSliderCtrl::IsDragging() const
{
    return m_tracking || m_slider.IsDragging();
}

// Brings the child controls into line with the current colour and repaints at once. Without a
// colour the controls are left alone and only the repaint happens.
void ColourTintSliderCtrl::UpdateFromColour()
{
    if (m_updating)
        return;
    m_updating = true;
    if (const QuarnGDI::CColour* pColour = GetColour()) {
        const int tint = static_cast<int>(std::lround(pColour->GetTint()));
        // While the user types, the text is left as typed; rewriting it would add the percent sign
        // and move the caret after each key.
        if (!m_updatingFromEdit) {
            CString text;
            text.Format(L"%d%%", tint);
            m_edit.SetWindowText(text);
        }
        m_slider.SetValue(tint);
        if (IsSpotColour(*pColour))
            m_slider.SetGradient(pColour->GetUntintedRGB(), RGB(255, 255, 255));
        else
            m_slider.SetColour(pColour->GetUntintedRGB());
        m_spin.SetPos32(tint);
        m_editButton.ShowWindow(dynamic_cast<const QuarnGDI::CRefColour*>(pColour) != nullptr ? SW_SHOW : SW_HIDE);
    }
    Invalidate(FALSE);
    UpdateWindow();
    m_updating = false;
}

void ColourTintSliderCtrl::SetNewColour(QuarnGDI::CColour* pColour)
{
    m_slider.SetIntermediate(false);
    // The ranges are set before UpdateFromColour places the tint, so that the slider and the spin
    // receive it within the limits that fit this colour. A null colour gets the full range.
    m_spotRange = pColour != nullptr && IsSpotColour(*pColour);
    m_slider.SetRange(m_spotRange ? 0 : -100, 100);
    m_spin.SetRange32(m_spotRange ? 0 : -100, 100);
    SetColour(pColour);
    if (!m_edit.IsWindowEnabled())
        m_edit.EnableWindow(TRUE);
    UpdateFromColour();
}

void ColourTintSliderCtrl::SetUnknownColour()
{
    SetColour(nullptr);
    m_slider.SetIntermediate(true);
    // Clearing the text raises EN_CHANGE, which would otherwise read as a tint of 0. The edit
    // stays disabled until SetNewColour enables it again.
    m_updating = true;
    m_edit.SetWindowText(L"");
    m_edit.EnableWindow(FALSE);
    m_updating = false;
    m_editButton.ShowWindow(SW_HIDE);
    InvalidateRect(CRect(5, 12, 15, 65), FALSE);
    Invalidate(FALSE);
}

// The current colour is const here, so a clone is tinted instead. release() hands the clone on,
// and it must not be used here afterwards.
void ColourTintSliderCtrl::ApplyTint(int tint)
{
    const QuarnGDI::CColour* pColour = GetColour();
    if (pColour == nullptr)
        return;
    std::unique_ptr<QuarnGDI::CColour> copy(pColour->Clone());
    copy->SetTint(tint);
    SetNewColour(copy.release());
    NotifyColourChanged();
}

BOOL ColourTintSliderCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IdSlider && pHeader->code == QuarnUiGdi::ColourSliderCtrl::ValueChangedCode) {
        if (!m_updating && GetColour() != nullptr) {
            int value = m_slider.GetValue();
            // Near the middle is the colour itself.
            if (value >= -4 && value <= 4)
                value = 0;
            ApplyTint(value);
        }
        return TRUE;
    }
    return QuarnUiGdi::ColourControl::OnNotify(wParam, lParam, pResult);
}

void ColourTintSliderCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* pBar)
{
    // SB_ENDSCROLL only closes a run of steps whose positions were applied already; skipping it
    // avoids a second notification. The position is asked from the spin because the message
    // carries 16 bits, where -5 would arrive as 65531.
    if (!m_updating && GetColour() != nullptr && code != SB_ENDSCROLL)
        ApplyTint(m_spin.GetPos32());
    QuarnUiGdi::ColourControl::OnVScroll(code, pos, pBar);
}

void ColourTintSliderCtrl::OnEditChange()
{
    if (m_updating || GetColour() == nullptr)
        return;
    CString text;
    m_edit.GetWindowText(text);
    // Reading stops at the first character that is not a digit, so "45%" gives 45, while an empty
    // text or a lone "-" gives 0.
    int value = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
    const int lowest = m_spotRange ? 0 : -100;
    m_updating = true;
    // A value out of range is corrected in the edit too: "150" becomes "100%" with the caret
    // before the percent sign. m_updating keeps the new text from calling this handler again.
    if (value > 100) {
        m_edit.SetWindowText(L"100%");
        m_edit.SetSel(3, 3);
        value = 100;
    } else if (value < lowest) {
        m_edit.SetWindowText(m_spotRange ? L"0%" : L"-100%");
        m_edit.SetSel(4, 4);
        value = lowest;
    }
    m_updating = false;
    m_updatingFromEdit = true;
    ApplyTint(value);
    m_updatingFromEdit = false;
}

void ColourTintSliderCtrl::NotifyParent(UINT code)
{
    if (CWnd* pParent = GetParent()) {
        // The header can live on the stack because SendMessage returns only after the parent has
        // handled it.
        NMHDR header { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), code };
        pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
}

void ColourTintSliderCtrl::OnEditButton()
{
    if (IsWindowEnabled())
        NotifyParent(EditCode);
}

void ColourTintSliderCtrl::TrackPoint(int x, int)
{
    const double t = double(x - m_tintBar.left) / std::max(1, m_tintBar.right - m_tintBar.left);
    // The mouse is captured during a drag, so x may lie beyond the bar, and the clamp holds such
    // tints at the limit. On a bar from 2 to 196, x = 99 gives t = 0.5: tint 0 in the full range,
    // 50 for a spot colour.
    const int tint = std::clamp(m_spotRange ? static_cast<int>(std::trunc(100 * t)) : -100 + static_cast<int>(std::trunc(200 * t)), -100, 100);
    std::unique_ptr<QuarnGDI::CColour> copy(GetColour() != nullptr ? GetColour()->Clone() : new QuarnGDI::CRGBColour(RGB(0, 0, 0)));
    copy->SetTint(tint);
    SetNewColour(copy.release());
}

void ColourTintSliderCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (!m_tintBar.PtInRect(point))
        return;
    m_tracking = true;
    SetCapture();
    TrackPoint(point.x, point.y);
}

void ColourTintSliderCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_tracking)
        TrackPoint(point.x, point.y);
}

void ColourTintSliderCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_tracking) {
        // Tracking ends before the owner is told, so m_tracking no longer makes IsDragging true by
        // then. The return keeps a drag that ends on the model mark from also counting as a click
        // on it.
        m_tracking = false;
        if (GetCapture() == this)
            ReleaseCapture();
        NotifyColourChanged();
        return;
    }
    if (IsWindowEnabled() && m_modelIcon.PtInRect(point))
        NotifyParent(ModelIconCode);
}

BOOL ColourTintSliderCtrl::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
{
    CPoint point;
    ::GetCursorPos(&point);
    // WM_SETCURSOR brings no position, so the cursor's own is fetched in screen coordinates and
    // converted for the test against the bar.
    ScreenToClient(&point);
    if (m_tintBar.PtInRect(point)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    }
    return QuarnUiGdi::ColourControl::OnSetCursor(pWnd, hitTest, message);
}

CString ColourTintSliderCtrl::ValueText(const QuarnGDI::CColour& colour, bool tinted)
{
    CString text;
    if (colour.IsCMYKPreferred()) {
        // The library keeps the inks cyan first from the low byte.
        const DWORD inks = tinted ? colour.GetKYMC() : colour.GetUntintedKYMC();
        // Inks of 0x00640032, for instance, read CMYK(50, 0, 100, 0).
        text.Format(L"CMYK(%d, %d, %d, %d)", int(inks & 0xFF), int((inks >> 8) & 0xFF), int((inks >> 16) & 0xFF),
                    int((inks >> 24) & 0xFF));
    } else {
        const COLORREF rgb = tinted ? colour.GetRGB() : colour.GetUntintedRGB();
        text.Format(L"RGB(%d, %d, %d)", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    }
    return text;
}

void ColourTintSliderCtrl::OnDraw(CDC& dc)
{
    const QuarnGDI::CColour* pColour = GetColour();
    if (pColour == nullptr)
        return;
    CFont* pOld = dc.SelectObject(CFont::FromHandle(GuiFont()));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(m_edit.IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const UINT format = DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS | DT_NOPREFIX;
    CRect letter(8, 8, 15, 25);
    dc.DrawText(L"T", -1, letter, format);
    // The width of "Swatch:" serves the three rows, so their values start in one column.
    const int labelWidth = dc.GetTextExtent(L"Swatch:").cx;
    const struct {
        const CRect& row;
        const wchar_t* label;
        CString value;
    } rows[] = { { m_nameRow, L"Name:", pColour->GetDisplayName() },
                 { m_colourRow, L"Colour:", ValueText(*pColour, true) },
                 { m_swatchRow, L"Swatch:", ValueText(*pColour, false) } };
    for (const auto& row : rows) {
        CRect label(row.row.left, row.row.top, row.row.left + labelWidth, row.row.bottom);
        dc.DrawText(row.label, -1, label, format);
        CRect value(row.row.left + labelWidth + 10, row.row.top, row.row.right, row.row.bottom);
        dc.DrawText(row.value, -1, value, format);
    }
    // The tint bar: shades to the left, tints to the right.
    const COLORREF base = pColour->GetUntintedRGB();
    CRect bar(m_tintBar);
    for (int x = bar.left; x < bar.right; ++x) {
        // Dividing by the width less one makes the last column reach exactly 1. In the full range
        // t = 0.25 is halfway from black to the colour and t = 0.75 halfway from the colour to
        // white, which matches the tints -50 and 50 that TrackPoint sets there.
        const double t = double(x - bar.left) / std::max(1, bar.Width() - 1);
        COLORREF c;
        if (m_spotRange)
            c = Mix(base, RGB(255, 255, 255), t);
        else
            c = t < 0.5 ? Mix(RGB(0, 0, 0), base, t * 2) : Mix(base, RGB(255, 255, 255), t * 2 - 1);
        dc.FillSolidRect(x, bar.top, 1, bar.Height(), c);
    }
    CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
    CPen* pOldPen = dc.SelectObject(&grey);
    dc.SelectStockObject(HOLLOW_BRUSH);
    CRect frame(bar);
    // The frame lies one pixel outside the bar, and the hollow brush leaves the ramp inside it
    // visible.
    frame.InflateRect(1, 1);
    dc.Rectangle(frame);
    dc.SelectObject(pOldPen);
    // The model mark (CMYK or RGB) and, for a linked colour, the link mark.
    dc.DrawText(pColour->IsCMYKPreferred() ? L"C" : L"R", -1, CRect(m_modelIcon), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (dynamic_cast<const QuarnGDI::CRefColour*>(pColour) != nullptr)
        dc.DrawText(L"L", -1, CRect(m_linkedIcon), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.SelectObject(pOld);
}
