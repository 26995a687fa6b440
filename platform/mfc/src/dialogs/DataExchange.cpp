// Dialog data exchange and validation. Numbers are parsed and written by
// hand in the C locale's form, whatever locale the process runs in (the
// user interface sets one from the environment), so a value typed in one
// place reads back the same everywhere.
#include "afxwin.h"
#include <commctrl.h>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cwctype>
#include <limits>
#include <string>

namespace {

// The program's own text for a prompt, else the framework's.
CString PromptText(UINT nID)
{
    // On success LoadString leaves the text in place. The framework's lookup runs only when that
    // fails.
    CString text;
    if (!text.LoadString(nID))
        AfxLoadFrameworkString(nID, text);
    return text;
}

// Shows a prompt with up to two inserts. Callers that refuse a value call this before
// CDataExchange::Fail, because the message box takes the focus and Fail must put it on the control
// afterwards.
void TellUser(UINT nID, LPCTSTR lpsz1 = nullptr, LPCTSTR lpsz2 = nullptr)
{
    CString text;
    LPCTSTR args[] = { lpsz1, lpsz2 };
    // The insert count comes from the last non-null argument: a range prompt passes 2, a length
    // prompt 1 and a parse prompt 0.
    AfxFormatStrings(text, PromptText(nID), args, lpsz2 ? 2 : lpsz1 ? 1 : 0);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

CString WindowText(HWND hWnd)
{
    CString text;
    const int nLen = ::GetWindowTextLengthW(hWnd);
    ::GetWindowTextW(hWnd, text.GetBufferSetLength(nLen), nLen + 1);
    // The length asked for beforehand can be larger than the text actually copied, so the string
    // is cut at its terminator.
    text.ReleaseBuffer();
    return text;
}

// The text without surrounding blanks, in ASCII; false when anything but
// ASCII is in it (no number then).
bool TrimmedAscii(const CString &text, std::string &out)
{
    const wchar_t *p = text;
    size_t begin = 0, end = static_cast<size_t>(text.GetLength());
    while (begin < end && std::iswspace(p[begin]))
        ++begin;
    // Text of blanks alone ends with begin equal to end. That gives an empty result and true, so
    // the parsers test for empty themselves.
    while (end > begin && std::iswspace(p[end - 1]))
        --end;
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        if (p[i] > 0x7F)
            return false;
        out += static_cast<char>(p[i]);
    }
    return true;
}

// A whole signed or unsigned decimal integer of type T.
template <typename T>
bool ParseInteger(const CString &text, T &value)
{
    std::string s;
    if (!TrimmedAscii(text, s) || s.empty())
        return false;
    const char *first = s.data();
    const char *last = first + s.size();
    // from_chars takes a leading minus but not a plus, so a typed "+5" is read from the 5.
    if (*first == '+')
        ++first;
    T parsed {};
    const auto [end, error] = std::from_chars(first, last, parsed, 10);
    // The number must use up the whole text: "12a" stops at the a and is refused. For a BYTE,
    // "300" is out of range, and for an unsigned type "-1" is no number at all.
    if (error != std::errc() || end != last || first == last)
        return false;
    // Written only on success, so a refused entry leaves the caller's variable as it was.
    value = parsed;
    return true;
}

// A whole decimal number: digits, one point, an exponent. No hex, no
// infinities, nothing a person does not type as a number.
bool ParseReal(const CString &text, double &value)
{
    std::string s;
    if (!TrimmedAscii(text, s) || s.empty())
        return false;
    // from_chars would also accept words such as "inf" and "nan". This filter stops them, while
    // the order of signs, point and exponent is left to the parse.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    const char *first = s.data();
    const char *last = first + s.size();
    if (*first == '+')
        ++first;
    double parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    // "1.2.3" passes the filter but stops at the second point, and "1e999" is out of range for a
    // double. Both are refused.
    if (error != std::errc() || end != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Writes the value in the shorter of plain and exponent form with at most the given significant
// digits. With 6 digits, a float 0.1 shows as "0.1" and not as the longer expansion of its stored
// value, and 1234567 shows as "1.23457e+06".
CString FormatReal(double value, int digits)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, digits);
    return error == std::errc() ? CString(std::string(buffer, end).c_str()) : CString(L"0");
}

template <typename T>
CString FormatInteger(T value)
{
    return CString(std::to_wstring(value).c_str());
}

void SetText(HWND hWnd, const CString &text) { ::SetWindowTextW(hWnd, text); }

// Reads an integer of type T from the control into value, or tells the user.
template <typename T>
void ExchangeInteger(CDataExchange *pDX, int nIDC, T &value)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!hWnd)
        return;
    // The flag gives the direction: false writes the variable to the control, true reads the
    // control into the variable.
    if (!pDX->m_bSaveAndValidate) {
        SetText(hWnd, FormatInteger(value));
        return;
    }
    const CString text = WindowText(hWnd);
    T parsed {};
    if (ParseInteger(text, parsed)) {
        value = parsed;
        return;
    }
    // BYTE is itself unsigned, so it has to be tested before the general unsigned case to get its
    // own prompt.
    if constexpr (std::is_same_v<T, BYTE>) {
        TellUser(AFX_IDP_PARSE_BYTE);
    } else if constexpr (std::is_unsigned_v<T>) {
        // A minus sign or a number too big for the type.
        TellUser(AFX_IDP_PARSE_UINT);
    } else {
        TellUser(AFX_IDP_PARSE_INT);
    }
    // Fail throws, so nothing after it in the caller's DoDataExchange runs.
    pDX->Fail();
}

template <typename T>
void ExchangeReal(CDataExchange *pDX, int nIDC, T &value, int digits)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!hWnd)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetText(hWnd, FormatReal(static_cast<double>(value), digits));
        return;
    }
    double parsed = 0;
    // A float is parsed as a double first, so "1e39" parses but exceeds FLT_MAX (about 3.4e38). It
    // is refused here, before the cast, which has no defined result for such a value.
    if (ParseReal(WindowText(hWnd), parsed)
        && (!std::is_same_v<T, float> || std::fabs(parsed) <= static_cast<double>(FLT_MAX))) {
        value = static_cast<T>(parsed);
        return;
    }
    TellUser(AFX_IDP_PARSE_REAL);
    pDX->Fail();
}

// Checks only when saving, with both bounds allowed. It has no control of its own: Fail goes to
// the one prepared last, so the check belongs directly after the DDX call for the same field.
template <typename T>
void CheckRange(CDataExchange *pDX, T value, T minVal, T maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    // The formatted bounds are temporaries that live until this call returns, long enough for the
    // message box.
    TellUser(AFX_IDP_PARSE_INT_RANGE, FormatInteger(minVal), FormatInteger(maxVal));
    pDX->Fail();
}

// The counterpart of CheckRange for floating point. The test asks whether the value is inside the
// bounds, so a NaN, which compares false with both, is refused.
void CheckRealRange(CDataExchange *pDX, double value, double minVal, double maxVal, int digits)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    TellUser(AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, digits), FormatReal(maxVal, digits));
    pDX->Fail();
}

// Serves list boxes and combo boxes alike: their length and text messages differ in number but
// take the same arguments. An index the control rejects gives an empty string.
CString ListText(HWND hWnd, UINT lenMessage, UINT textMessage, LRESULT index)
{
    CString text;
    const LRESULT nLen = ::SendMessageW(hWnd, lenMessage, static_cast<WPARAM>(index), 0);
    if (nLen < 0) // LB_ERR, CB_ERR
        return text;
    ::SendMessageW(hWnd, textMessage, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.GetBufferSetLength(static_cast<int>(nLen))));
    text.ReleaseBuffer();
    return text;
}

// The text of a combo box: the selected item's for a drop-down list,
// the edit's otherwise.
CString ComboText(HWND hWnd)
{
    // The styles are the values 1, 2 and 3 in the same two bits, not separate flags. They are
    // masked and compared whole, since testing a single bit would confuse a drop-down list with
    // the other kinds.
    const DWORD kind = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_STYLE)) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST);
    if (kind == CBS_DROPDOWNLIST) {
        const LRESULT index = ::SendMessageW(hWnd, CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? CString() : ListText(hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
    }
    return WindowText(hWnd);
}

} // namespace

// ---------------------------------------------------------------------------
// CDataExchange

CDataExchange::CDataExchange(CWnd *pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Looks the control up and remembers it for Fail and DDV_MaxChars. A missing id also clears the
// remembered window, so a later failure does not send the focus to an earlier field. The DDX
// routines then return and leave the variable alone.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWnd = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    m_hWndLastControl = hWnd;
    m_bEditLastControl = FALSE;
    return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    // PrepareCtrl clears the edit flag, so the flag can only be set after it.
    HWND hWnd = PrepareCtrl(nIDC);
    m_bEditLastControl = hWnd != nullptr;
    return hWnd;
}

// Ends the exchange at the first bad field. CWnd::UpdateData catches the exception and returns
// FALSE, on which CDialog::OnOK leaves the dialog open. Fields already exchanged keep their new
// values.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        // The dialog's own way to the control, so the default button follows.
        ::SendMessageW(m_pDlgWnd->GetSafeHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), TRUE);
        // UpdateData works on any CWnd, and a window that is not a dialog does not act on
        // WM_NEXTDLGCTL, so the focus is then set directly.
        if (::GetFocus() != m_hWndLastControl)
            ::SetFocus(m_hWndLastControl);
        // The whole entry is selected, so that typing replaces it.
        if (m_bEditLastControl)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// ---------------------------------------------------------------------------
// DDX

void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!hWnd)
        return;
    // Any text is accepted here; a length limit comes from a DDV_MaxChars call after this one.
    if (pDX->m_bSaveAndValidate)
        value = WindowText(hWnd);
    else
        SetText(hWnd, value);
}

void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, int &value) { ExchangeInteger(pDX, nIDC, value); }
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, UINT &value) { ExchangeInteger(pDX, nIDC, value); }
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, long &value) { ExchangeInteger(pDX, nIDC, value); }
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, short &value) { ExchangeInteger(pDX, nIDC, value); }
// A byte is exchanged as a number, not as a character: 65 shows as "65".
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, BYTE &value) { ExchangeInteger(pDX, nIDC, value); }
// FLT_DIG (6) and DBL_DIG (15) are the decimal digits that the type is sure to keep, so a typed
// number of that many digits shows again as the same number.
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, float &value) { ExchangeReal(pDX, nIDC, value, FLT_DIG); }
void AFXAPI DDX_Text(CDataExchange *pDX, int nIDC, double &value) { ExchangeReal(pDX, nIDC, value, DBL_DIG); }

void AFXAPI DDX_Check(CDataExchange *pDX, int nIDC, int &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The state is 0 for unchecked, 1 for checked and 2 for the third, indeterminate state.
        value = static_cast<int>(::SendMessageW(hWnd, BM_GETCHECK, 0, 0));
    } else {
        // A value outside 0 to 2 is reset in the caller's variable too, not just in the button.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageW(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// nIDC has to be the first button of the group. The value is the position among the group's radio
// buttons, counted from 0, not a control id; -1 means that none is checked.
void AFXAPI DDX_Radio(CDataExchange *pDX, int nIDC, int &value)
{
    HWND hWndFirst = pDX->PrepareCtrl(nIDC);
    if (!hWndFirst)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group: from the first button to the next control that starts one.
    int index = 0;
    for (HWND hWnd = hWndFirst; hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        // The first button usually carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (hWnd != hWndFirst && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls inside the group are passed over without using up an index: with a radio
        // button, an edit and a second radio button, the second button is 1.
        if (!(::SendMessageW(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        // When loading, each button is set or cleared explicitly, because BM_SETCHECK does not
        // clear the others. A value of -1 therefore clears the whole group.
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageW(hWnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void AFXAPI DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    // No selection reads as CB_ERR, which is -1, and writing -1 clears the selection, so "none"
    // survives both directions.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(hWnd, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading matches by prefix, ignoring case, from the top of the list: "Re" can select "Red", and
// saving then returns "Red". DDX_CBStringExact is the one that needs the whole text to match.
void AFXAPI DDX_CBString(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = ComboText(hWnd);
        return;
    }
    // The first item starting with the text; else the text itself, in the edit.
    if (::SendMessageW(hWnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == CB_ERR)
        SetText(hWnd, value);
}

void AFXAPI DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = ComboText(hWnd);
        return;
    }
    const LRESULT index = ::SendMessageW(hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    // Text that is not in the list goes to the edit part instead.
    if (index == CB_ERR)
        SetText(hWnd, value);
    else
        ::SendMessageW(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    // As with DDX_CBIndex, -1 stands for no selection in both directions.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(hWnd, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBString(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT index = ::SendMessageW(hWnd, LB_GETCURSEL, 0, 0);
        // With nothing selected the caller's string becomes empty and does not keep its old text.
        value = index == LB_ERR ? CString() : ListText(hWnd, LB_GETTEXTLEN, LB_GETTEXT, index);
        return;
    }
    // A list box has no edit to hold unmatched text, so a miss clears the selection.
    if (::SendMessageW(hWnd, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == LB_ERR)
        ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void AFXAPI DDX_LBStringExact(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT index = ::SendMessageW(hWnd, LB_GETCURSEL, 0, 0);
        value = index == LB_ERR ? CString() : ListText(hWnd, LB_GETTEXTLEN, LB_GETTEXT, index);
        return;
    }
    // Matches the whole item, ignoring case, where DDX_LBString is content with a prefix.
    const LRESULT index = ::SendMessageW(hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index == LB_ERR ? -1 : index), 0);
}

// Attaches the object to the control on the first exchange, in either direction;
// CDialog::OnInitDialog normally brings it about through UpdateData(FALSE). Later exchanges find
// the object attached and return before PrepareCtrl, so the remembered control stays that of the
// previous field.
void AFXAPI DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl)
{
    if (rControl.m_hWnd)
        return;
    if (HWND hWnd = pDX->PrepareCtrl(nIDC))
        rControl.SubclassWindow(hWnd);
}

// A trackbar clamps the position to its current range, so the range has to be set before the value
// is loaded.
void AFXAPI DDX_Slider(CDataExchange *pDX, int nIDC, int &value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(hWnd, TBM_GETPOS, 0, 0));
    else
        ::SendMessageW(hWnd, TBM_SETPOS, TRUE, value);
}

// ---------------------------------------------------------------------------
// DDV

void AFXAPI DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxLong(CDataExchange *pDX, long value, long minVal, long maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxDWord(CDataExchange *pDX, DWORD value, DWORD minVal, DWORD maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxShort(CDataExchange *pDX, short value, short minVal, short maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void AFXAPI DDV_MinMaxByte(CDataExchange *pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    // The bytes widen to int, which holds 0 to 255 exactly.
    CheckRange<int>(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange *pDX, const double &value, double minVal, double maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}

void AFXAPI DDV_MinMaxFloat(CDataExchange *pDX, const float &value, float minVal, float maxVal)
{
    // Widening a float to double is exact, so the comparison comes out as it would in float. The 6
    // digits keep the bounds in the prompt short.
    CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}

// Works in both directions: loading limits what can be typed, saving checks the length. It acts on
// the control prepared last, so it has to follow that field's DDX call.
void AFXAPI DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars)
{
    HWND hWnd = pDX->m_hWndLastControl;
    if (!pDX->m_bSaveAndValidate) {
        if (hWnd) {
            wchar_t cls[16] {};
            ::GetClassNameW(hWnd, cls, 16);
            // A combo box takes its own limit message, since EM_LIMITTEXT is meant for edit
            // controls.
            const bool combo = CString(cls).CompareNoCase(L"ComboBox") == 0;
            ::SendMessageW(hWnd, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(std::max(nChars, 0)), 0);
        }
        return;
    }
    // The control's limit holds for typing but not for text set by the program, so the length is
    // checked again here. Exactly nChars characters still pass.
    if (value.GetLength() > nChars) {
        TellUser(AFX_IDP_PARSE_STRING_SIZE, FormatInteger(nChars));
        pDX->Fail();
    }
}
