/*
 * Moves measured values between dialog controls and variables. On loading, the value is formatted
 * in its unit and written to the control; on saving, the control's text is parsed, clamped to the
 * target type and stored through an untyped pointer. The range check is a separate step, to be
 * called after the exchange with the stored value. Both report bad input in a message box and then
 * fail the exchange.
 */
#include "dialogs/controls/UnitExchange.h"

#include "model/units/Measure.h"

#include "Vectrine/DialogControlsRes.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kExchangeTextLength = 64;

// Moves half a unit away from zero and cuts the fraction: 2.5 gives 3, -2.5 gives -3.
double RoundHalfAway(double value) { return value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5); }

// The kind must match the real type behind pValue, since it alone decides how many bytes are
// written. An unknown kind stores nothing.
void StoreValue(void* pValue, double value, int valueKind)
{
    // Clamping first keeps the narrowing casts below within range, where they would otherwise be
    // undefined.
    const double clamped = ClampUnitValue(value, valueKind);
    switch (valueKind) {
    case kUnitValueShort: *static_cast<short*>(pValue) = static_cast<short>(clamped); break;
    case kUnitValueInt: *static_cast<int*>(pValue) = static_cast<int>(clamped); break;
    case kUnitValueFloat: *static_cast<float*>(pValue) = static_cast<float>(clamped); break;
    case kUnitValueDouble: *static_cast<double*>(pValue) = clamped; break;
    case kUnitValueUShort: *static_cast<unsigned short*>(pValue) = static_cast<unsigned short>(clamped); break;
    case kUnitValueUInt: *static_cast<UINT*>(pValue) = static_cast<UINT>(clamped); break;
    default: break;
    }
}

}  // namespace

double ClampUnitValue(double value, int valueKind)
{
    // Limits apply before rounding, so 40000 as a short gives 32767 and -2.7 gives -2. Float is
    // limited but keeps its fraction; double passes unchanged.
    switch (valueKind) {
    case kUnitValueShort: return std::trunc(std::clamp(value, -32768.0, 32767.0));
    case kUnitValueInt: return RoundHalfAway(std::clamp(value, -2147483648.0, 2147483647.0));
    case kUnitValueFloat: return std::clamp(value, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX));
    case kUnitValueUShort: return std::trunc(std::clamp(value, 0.0, 65535.0));
    case kUnitValueUInt: return RoundHalfAway(std::clamp(value, 0.0, 4294967295.0));
    default: return value;
    }
}

void GetControlText(LPWSTR buffer, int length, HWND window, int controlKind)
{
    if (length <= 0)
        return;
    // The buffer is emptied first, so a list without a selection yields an empty text.
    buffer[0] = L'\0';
    if (controlKind != kUnitControlList) {
        ::GetWindowTextW(window, buffer, length);
        return;
    }
    const LRESULT index = ::SendMessageW(window, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return;
    const LRESULT size = ::SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (size == LB_ERR)
        return;
    CString text;
    ::SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(size) + 1)));
    text.ReleaseBuffer();
    wcsncpy(buffer, text, static_cast<size_t>(length) - 1);
    // wcsncpy writes no terminator when the text fills the space, so the last place is set by
    // hand.
    buffer[length - 1] = L'\0';
}

void SetControlText(LPCWSTR text, HWND window, int controlKind)
{
    switch (controlKind) {
    // A list can only select an existing item; without a match its selection stays as it was.
    case kUnitControlList:
        ::SendMessageW(window, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(text));
        break;
    case kUnitControlCombo: {
        // An exact match selects the item, so text and selection agree. Other text goes into the
        // edit field.
        const LRESULT index = ::SendMessageW(window, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(text));
        if (index != CB_ERR)
            ::SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        else
            ::SetWindowTextW(window, text);
        break;
    }
    default: ::SetWindowTextW(window, text); break;
    }
}

void AFXAPI DDX_UnitValue(CDataExchange* pDX, HWND window, int unit, void* pValue, double current, int precision,
                          int width, int valueKind, int controlKind)
{
    // One place more than the text length, for the terminator.
    WCHAR shown[kExchangeTextLength + 1] = {};
    GetControlText(shown, kExchangeTextLength + 1, window, controlKind);
    if (!pDX->m_bSaveAndValidate) {
        WCHAR text[kExchangeTextLength + 1] = {};
        FormatMeasurementToBuffer(text, kExchangeTextLength + 1, current, unit, precision, width < 0 ? 0 : width);
        // Rewriting equal text would needlessly raise change notifications and move the caret.
        if (wcscmp(text, shown) != 0)
            SetControlText(text, window, controlKind);
        return;
    }
    double parsed = 0.0;
    if (!ParseMeasurement(parsed, shown, unit)) {
        AfxMessageBox(AFX_IDP_PARSE_REAL, MB_ICONEXCLAMATION);
        // Fail throws, so the store below is not reached and the variable keeps its old value.
        pDX->Fail();
    }
    StoreValue(pValue, parsed, valueKind);
}

void AFXAPI DDX_UnitValueById(CDataExchange* pDX, int nIDC, int unit, void* pValue, double current, int precision,
                              int width, int valueKind, int controlKind)
{
    // Preparing the control records it, so that a failed exchange can return the focus to it; the
    // edit form also lets its text be selected.
    const HWND window = controlKind == kUnitControlEdit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
    if (!window)
        return;
    DDX_UnitValue(pDX, window, unit, pValue, current, precision, width, valueKind, controlKind);
}

void AFXAPI DDV_UnitRange(CDataExchange* pDX, double value, int unit, double minimum, double maximum)
{
    // The test is written as a pass condition, so a value that is not a number fails it too.
    if (!pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    CString format;
    format.LoadString(IDS_EDITUNIT_RANGE);
    CString message;
    FormatUnits(message, format, unit, minimum, unit, maximum);
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}
