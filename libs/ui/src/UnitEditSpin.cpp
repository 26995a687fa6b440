/*
 * Gives an edit box an up-down control on demand and moves its number to and from dialog data.
 * SetRange stores the bounds and creates the spinner if it can. Both exchange functions attach the
 * control first, then fill the box or read it back according to m_bSaveAndValidate. One handles
 * plain integers; the other keeps document units in the variable while the box shows a display
 * unit.
 */
#include "QUI/UnitEditSpin.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_DYNAMIC(QUIUnitEditSpin, CEdit)

QUIUnitEditSpin::~QUIUnitEditSpin() = default;

void QUIUnitEditSpin::EnsureSpin()
{
    // Repeated calls are harmless: nothing happens before the edit has a window or once the
    // spinner exists. A spinner made later still gets the stored range.
    if (!m_hWnd || m_spin.GetSafeHwnd())
        return;
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    // Right of the edit (the up-down takes its room from the edit), stepping
    // the edit's text as a number without separators.
    const DWORD style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    CRect edit;
    GetWindowRect(&edit);
    // Three quarters of the edit's height, but at least 12 pixels: a height of 20 gives 15, a
    // height of 12 gives 12 instead of 9.
    const int width = std::max(12, static_cast<int>(edit.Height()) * 3 / 4);
    if (!m_spin.Create(style, CRect(0, 0, width, edit.Height()), pParent, 0xFFFF))
        return;
    m_spin.SetBuddy(this);
    m_spin.SetRange32(m_nMin, m_nMax);
    // Tab order: right after the edit.
    m_spin.SetWindowPos(this, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void QUIUnitEditSpin::SetRange(int minimum, int maximum)
{
    m_nMin = std::min(minimum, maximum);
    m_nMax = std::max(minimum, maximum);
    EnsureSpin();
    if (m_spin.GetSafeHwnd())
        m_spin.SetRange32(m_nMin, m_nMax);
}

void AFXAPI DDX_Unit_Control(CDataExchange* pDX, int nIDC, QUIUnitEditSpin& control, int& value, int minimum,
                             int maximum)
{
    DDX_Control(pDX, nIDC, control);
    if (!control.GetSafeHwnd())
        return;
    if (!pDX->m_bSaveAndValidate) {
        control.SetRange(minimum, maximum);
        DDX_Text(pDX, nIDC, value);
        if (control.GetSpin().GetSafeHwnd())
            control.GetSpin().SetPos32(value);
        return;
    }
    // Read into a copy, because a failed check throws and must leave the caller's value as it was.
    int typed = value;
    DDX_Text(pDX, nIDC, typed);
    DDV_MinMaxInt(pDX, typed, minimum, maximum);
    value = typed;
}

namespace {

double InDisplay(double docUnits, const QCUnit::UnitId& display)
{
    return QCUnit(docUnits, QCUnit::DocUnits).GetValue(display);
}

// Display values of a spin's bounds, kept inside what the control holds.
int SpinBound(double value)
{
    // Casting a double beyond the range of int is undefined, so large bounds stop at plus or minus
    // 2147483647.
    constexpr double kLimit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::round(value), -kLimit, kLimit));
}

} // namespace

void AFXAPI DDX_Unit_Control(CDataExchange* pDX, int nIDC, QUIUnitEditSpin& control, int& value,
                             const QCUnit::UnitId& display, int minimum, int maximum)
{
    DDX_Control(pDX, nIDC, control);
    if (!control.GetSafeHwnd())
        return;
    if (!pDX->m_bSaveAndValidate) {
        control.SetRange(SpinBound(InDisplay(minimum, display)), SpinBound(InDisplay(maximum, display)));
        const CString text = QCUnit(InDisplay(value, display), display).FormatUnits(false);
        CString shown;
        control.GetWindowText(shown);
        // Setting the same text again would reset the caret and send the parent another change
        // notification.
        if (shown != text)
            control.SetWindowText(text);
        return;
    }
    // Records the edit so that Fail can return the focus to it.
    pDX->PrepareEditCtrl(nIDC);
    CString text;
    control.GetWindowText(text);
    QCUnit typed;
    bool good = QCUnit::ParseUnits(text, display.m_unit, typed);
    double units = 0.0;
    if (good) {
        // A number in the display's kind of unit takes the display's full unit id, factor
        // included; another unit typed by the user stands as parsed.
        const QCUnit::UnitId unit = typed.GetUnit().m_unit == display.m_unit ? display : typed.GetUnit();
        // Rounding comes before the range check, since whole document units are stored: with a
        // maximum of 100, 100.4 passes as 100 and 100.6 is refused as 101.
        units = std::round(QCUnit(typed.GetValue(), unit).GetValue(QCUnit::DocUnits));
        good = std::isfinite(units) && units >= minimum && units <= maximum;
    }
    if (!good) {
        CString prompt;
        prompt.Format(L"Please enter a number between %s and %s.",
                      QCUnit(InDisplay(minimum, display), display).FormatUnits(false).GetString(),
                      QCUnit(InDisplay(maximum, display), display).FormatUnits(false).GetString());
        AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        // Fail throws, so the exchange ends here with value unchanged.
        pDX->Fail();
        return;
    }
    value = static_cast<int>(units);
}
