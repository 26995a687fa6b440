/*
 * Turns an edit control into a field for numbers with units, with an optional spin button beside
 * it. The first exchange subclasses the control, sets the unit and attaches the spin; later ones
 * only move values. Typed text is parsed when focus leaves or Enter is released, spin steps arrive
 * as scroll messages, and both paths end in ShowValue and a notification to the parent. The range,
 * step and last good value are shared by all of this, so a range must be set after the first
 * exchange, which resets it through SetUnit.
 */
#include "dialogs/controls/EditUnit.h"

#include "dialogs/controls/KSpinButton.h"
#include "dialogs/controls/UnitExchange.h"
#include "model/units/Measure.h"
#include "Vectrine/DialogControlsRes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kEditTextLength = 64;
constexpr int kDocumentUnit = 20;
constexpr UINT kBackButtonId = 0x3023;
constexpr double kTwoPi = 6.283185307179586;

constexpr double kNiceSteps[] = { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,
                                  0.5,   1.0,   2.0,   5.0,  10.0, 20.0, 50.0, 100.0 };

}  // namespace

IMPLEMENT_DYNAMIC(CEditUnit, CEdit)

BEGIN_MESSAGE_MAP(CEditUnit, CEdit)
    ON_WM_VSCROLL()
    ON_WM_KILLFOCUS()
    ON_WM_KEYUP()
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CEditUnit::CEditUnit() { m_strEmpty.LoadString(IDS_EDITUNIT_EMPTY); }

CEditUnit::~CEditUnit()
{
    // The spin is detached before deletion because a CWnd destructor destroys a window it still
    // holds. Its handle is null if the window has already gone.
    if (m_pSpin) {
        if (m_pSpin->m_hWnd)
            m_pSpin->UnsubclassWindow();
        delete m_pSpin;
    }
}

void CEditUnit::PrepareExchange(CDataExchange* pDX, int nIDC, double value, int unit, int precision, int width)
{
    const HWND window = pDX->PrepareEditCtrl(nIDC);
    // Only the first exchange applies unit, precision and width; other values passed later have no
    // effect.
    if (!m_hWnd) {
        if (!window || !SubclassWindow(window))
            AfxThrowNotSupportedException();
        SetUnit(unit, precision, width);
        if (m_bWantSpin)
            AttachSpin();
    }
    if (!pDX->m_bSaveAndValidate)
        m_dLastGood = value;
}

void CEditUnit::DDX_UShort(CDataExchange* pDX, int nIDC, unsigned short& value, int unit, int precision, int width)
{
    PrepareExchange(pDX, nIDC, value, unit, precision, width);
    DDX_UnitValue(pDX, m_hWnd, m_nUnit, &value, value, m_nPrecision, m_nWidth, kUnitValueUShort, kUnitControlEdit);
}

void CEditUnit::DDX_Int(CDataExchange* pDX, int nIDC, int& value, int unit, int precision, int width)
{
    PrepareExchange(pDX, nIDC, value, unit, precision, width);
    DDX_UnitValue(pDX, m_hWnd, m_nUnit, &value, value, m_nPrecision, m_nWidth, kUnitValueInt, kUnitControlEdit);
}

void CEditUnit::DDX_Float(CDataExchange* pDX, int nIDC, float& value, int unit, int precision, int width)
{
    PrepareExchange(pDX, nIDC, value, unit, precision, width);
    DDX_UnitValue(pDX, m_hWnd, m_nUnit, &value, value, m_nPrecision, m_nWidth, kUnitValueFloat, kUnitControlEdit);
}

void CEditUnit::DDX_Double(CDataExchange* pDX, int nIDC, double& value, int unit, int precision, int width)
{
    PrepareExchange(pDX, nIDC, value, unit, precision, width);
    DDX_UnitValue(pDX, m_hWnd, m_nUnit, &value, value, m_nPrecision, m_nWidth, kUnitValueDouble, kUnitControlEdit);
}

void CEditUnit::DDV_MinMax(CDataExchange* pDX, double value, double minimum, double maximum)
{
    // The range is set when loading too, so that the spin button is held to the same limits as the
    // final check.
    SetRange(pDX, minimum, maximum);
    DDV_UnitRange(pDX, value, m_nUnit, m_dMin, m_dMax);
}

void CEditUnit::DDV_Range(CDataExchange* pDX, double value) { DDV_UnitRange(pDX, value, m_nUnit, m_dMin, m_dMax); }

void CEditUnit::DDX_Step(CDataExchange* pDX, double step)
{
    if (!pDX->m_bSaveAndValidate)
        SetStep(step);
}

// On failure the caller still receives a number, the last good value, and must use the result to
// tell the two apart. Success does not update m_dLastGood; loading, SetValue and SetUnit do.
bool CEditUnit::GetValue(double& value)
{
    WCHAR text[kEditTextLength + 1] = {};
    GetControlText(text, kEditTextLength + 1, m_hWnd, kUnitControlEdit);
    double parsed = 0.0;
    if (ParseMeasurement(parsed, text, m_nUnit) && parsed >= m_dMin && parsed <= m_dMax) {
        value = parsed;
        return true;
    }
    value = m_dLastGood;
    return false;
}

bool CEditUnit::SetValue(double value)
{
    // An out-of-range value shows the empty text and leaves the last good value as it was.
    if (value < m_dMin || value > m_dMax) {
        SetWindowText(m_strEmpty);
        return false;
    }
    ShowValue(value);
    m_dLastGood = value;
    return true;
}

void CEditUnit::SetUnit(int unit, int precision, int width)
{
    m_nUnit = unit;
    m_nPrecision = precision;
    m_nWidth = width;
    GetUnitRange(unit, m_dMin, m_dMax);
    m_dLastGood = m_dMin >= 0.0 ? m_dMin : 0.0;
    const int kind = GetUnitRecord(unit).m_nUnit;
    const auto nearMax = [this](double target) { return std::fabs(m_dMax - target) <= 1e-6; };
    // Wrapping needs a range of exactly one turn from 0, such as 0 to 36000 for degrees, because
    // the two ends must mean the same angle.
    m_bWrap = m_dMin == 0.0 && ((kind == kUnitDegrees && nearMax(36000.0)) || (kind == kUnitRadians && nearMax(kTwoPi)) ||
                                (kind == kUnitGradians && nearMax(400.0)));
    if (IsLengthUnit(unit)) {
        // m_dScale converts internal units to displayed ones, so its reciprocal is a step of one
        // displayed unit.
        m_dScale = GetUnitFactor(unit) / GetUnitFactor(kDocumentUnit);
        m_dStep = 1.0 / m_dScale;
        if (precision > 1 || GetUnitFactor(unit) < 5.0)
            m_dStep /= 10.0;
    } else {
        m_dScale = GetUnitFactor(unit);
        m_dStep = m_dScale != 0.0 ? 1.0 / m_dScale : 1.0;
        if (precision > 1)
            m_dStep /= 10.0;
    }
}

void CEditUnit::SetRange(CDataExchange* pDX, double minimum, double maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
    // While saving, only the limits change; wrapping keeps the state it got on loading.
    if (pDX && pDX->m_bSaveAndValidate)
        return;
    const int kind = GetUnitRecord(m_nUnit).m_nUnit;
    m_bWrap = minimum == 0.0 && ((kind == kUnitDegrees && maximum >= 35999.0) ||
                                 (kind == kUnitRadians && maximum >= kTwoPi) || (kind == kUnitGradians && maximum >= 400.0));
}

// Rounds the step up to the next round number as displayed. With a scale of 0.5, a step of 5 shows
// as 2.5, which becomes 5, stored as 10. The sign is kept, and a step showing as more than 100
// stays unrounded.
void CEditUnit::SetStep(double step)
{
    m_dStep = step;
    const double shown = std::fabs(step) * m_dScale;
    for (double nice : kNiceSteps) {
        if (nice >= shown) {
            m_dStep = (step < 0.0 ? -nice : nice) / m_dScale;
            return;
        }
    }
}

void CEditUnit::AttachSpin()
{
    if (m_pSpin)
        return;
    // The spin is found by position: it must directly follow the edit in the dialog template.
    // Without a following window the edit works alone.
    const HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT);
    if (!next)
        return;
    m_pSpin = new CKSpinButton;
    if (!m_pSpin->SubclassWindow(next)) {
        delete m_pSpin;
        m_pSpin = nullptr;
    }
}

double CEditUnit::CurrentValue()
{
    double value = 0.0;
    GetValue(value);
    return value;
}

void CEditUnit::ShowValue(double value)
{
    WCHAR text[kEditTextLength + 1] = {};
    FormatMeasurementToBuffer(text, kEditTextLength + 1, value, m_nUnit, m_nPrecision, m_nWidth < 0 ? 0 : m_nWidth);
    SetWindowText(text);
}

void CEditUnit::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CEditUnit::EndSpin()
{
    m_bSpinning = false;
    Notify(EUN_VALUECHANGED);
    Notify(EUN_EDITFINISHED);
}

void CEditUnit::Reformat()
{
    ShowValue(CurrentValue());
    Notify(EUN_VALUECHANGED);
    // During spinning the finished code is held back; EndSpin sends it once at the end.
    if (!m_bSpinning)
        Notify(EUN_EDITFINISHED);
}

void CEditUnit::OnVScroll(UINT nSBCode, UINT /*nPos*/, CScrollBar* /*pScrollBar*/)
{
    if (nSBCode == SB_ENDSCROLL) {
        EndSpin();
        return;
    }
    m_bSpinning = true;
    double value = CurrentValue();
    if (nSBCode == SB_LINEUP)
        value += m_bReverse ? -m_dStep : m_dStep;
    else if (nSBCode == SB_LINEDOWN)
        value += m_bReverse ? m_dStep : -m_dStep;
    // With a range of 0 to 36000 and a step of 100, stepping down from 0 gives -100, then 35900;
    // stepping up from 36000 gives 100.
    if (m_bWrap) {
        if (value < m_dMin)
            value += m_dMax - m_dMin;
        else if (value > m_dMax)
            value -= m_dMax - m_dMin;
    }
    // Without wrapping, the clamp stops the value at the limits.
    ShowValue(std::clamp(value, m_dMin, m_dMax));
    Notify(EUN_VALUECHANGED);
}

void CEditUnit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    // Leaving for Cancel or Back must not rewrite the text or notify the parent. A null window, as
    // when another program takes the focus, still reformats.
    if (pNewWnd) {
        const UINT id = static_cast<UINT>(pNewWnd->GetDlgCtrlID());
        if (id == IDCANCEL || id == kBackButtonId)
            return;
    }
    Reformat();
}

void CEditUnit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CEdit::OnKeyUp(nChar, nRepCnt, nFlags);
    if (nChar == VK_RETURN)
        Reformat();
    else if ((nChar == VK_UP || nChar == VK_DOWN) && m_bSpinning)
        EndSpin();
}

void CEditUnit::OnEnable(BOOL bEnable)
{
    CEdit::OnEnable(bEnable);
    // The spin is a separate window, so enabling, showing and moving must each be passed on to it.
    if (m_pSpin && m_pSpin->m_hWnd)
        m_pSpin->EnableWindow(bEnable);
}

void CEditUnit::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CEdit::OnShowWindow(bShow, nStatus);
    if (m_pSpin && m_pSpin->m_hWnd)
        m_pSpin->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CEditUnit::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CEdit::OnWindowPosChanging(lpwndpos);
    if (m_pSpin)
        m_pSpin->FollowEdit(*this, *lpwndpos);
}
