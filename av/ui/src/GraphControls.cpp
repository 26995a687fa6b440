/*
 * Ties dialog controls to graph options identified by GUID, in both directions. UpdateControl
 * reads the option and its permitted values into the control, then goes through UpdateEnable to
 * decide whether the user may change it. OnWindowProc turns user messages into m_page.Notify
 * calls, and UpdateGraph carries the control's value back to the option. The specialised classes
 * near the end mostly vary how a value is shown, parsed or enabled. Options() may yield null and a
 * window may not exist yet, so both are tested before use.
 */
#include "AVUI/GraphControls.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/GraphOptions.h"

#include "QuarnAVUIURes.h"

#include <cmath>
#include <cstdlib>

namespace QuarnAV::UI {

namespace {

// Delay passed to Notify for typed input, where a single number arrives as several change
// messages. Picks, clicks and slider moves pass 0 instead.
constexpr long kTypingDelay = 1000;

CString BindingText(UINT id)
{
    // The scope has to be a named local so that it lives until the string has been read; a
    // temporary would be destroyed before the next statement.
    CResourceScope scope;
    return ResourceString(id);
}

// Compares with CString's case-sensitive equality, whereas the combo box's own exact search
// ignores case. Returns the first match, so of two entries with the same text the upper one wins,
// and -1 if there is none.
int FindExact(CComboBox& combo, const CString& text)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString item;
        combo.GetLBText(i, item);
        if (item == text)
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Root

CUpdateGraphControl::CUpdateGraphControl(CGraphOptionPage& page, UINT controlId, const GUID& option)
    : m_page(page), m_id(controlId), m_option(option)
{
}

// The caller passes whether the value could be loaded. Even then the control stays disabled during
// recording or when the option is read-only. If either query fails, its answer counts as false and
// does not disable the control; with no options object the control is disabled.
void CUpdateGraphControl::UpdateEnable(bool wanted)
{
    CGraphOptions* options = Options();
    bool enable = false;
    if (wanted && options) {
        bool capturing = false;
        if (options->Get(GO_Recording, capturing) < 0)
            capturing = false;
        bool readOnly = false;
        if (options->IsReadOnly(m_option, readOnly) < 0)
            readOnly = false;
        enable = !capturing && !readOnly;
    }
    Enable(enable);
}

// ---------------------------------------------------------------------------
// Combos

LRESULT CUpdateGraphControlCombo::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    // CBN_SELENDOK arrives when the user accepts a choice, so moving through an open list and
    // cancelling reports nothing.
    if (IsCommand(message, wParam, CBN_SELENDOK)) {
        m_page.Notify(0L, this);
        return 1;
    }
    return 0;
}

void CUpdateGraphControlCombo::Enable(bool enable)
{
    if (m_combo.GetSafeHwnd())
        m_combo.EnableWindow(enable);
}

// FillList can fail after adding some items, so on failure the list is emptied again before the
// control is disabled.
void CUpdateGraphControlCombo::UpdateControl()
{
    if (!m_combo.GetSafeHwnd())
        return;
    const bool filled = FillList();
    if (!filled)
        m_combo.ResetContent();
    UpdateEnable(filled);
}

// m_values outlives this call because UpdateGraph looks up the chosen item in it. Combo and list
// are therefore cleared and refilled together; changing one alone would leave item data pointing
// at the wrong value.
bool CUpdateGraphControlComboString::FillList()
{
    m_combo.ResetContent();
    CGraphOptions* options = Options();
    m_values.RemoveAll();
    if (!options || options->GetList(m_option, m_values) < 0 || m_values.IsEmpty())
        return false;
    int index = 0;
    for (POSITION at = m_values.GetHeadPosition(); at; ++index) {
        const int item = m_combo.AddString(FormatValue(m_values.GetNext(at)));
        if (item < 0)
            return false;
        // AddString returns the position the item received, which in a sorted box can differ from
        // its place in m_values. With values B, A the box shows A at position 0, and its item data
        // 1 still leads to A.
        m_combo.SetItemData(item, static_cast<DWORD_PTR>(index));
    }
    CString current;
    if (options->Get(m_option, current) < 0)
        return false;
    const int found = FindExact(m_combo, FormatValue(current));
    // Both list and current value pass through FormatValue, so the displayed texts are what is
    // matched. A current value not in the list shows the first item; the option itself is not
    // changed here.
    m_combo.SetCurSel(found >= 0 ? found : 0);
    return true;
}

void CUpdateGraphControlComboString::UpdateGraph()
{
    CGraphOptions* options = Options();
    const int item = m_combo.GetSafeHwnd() ? m_combo.GetCurSel() : -1;
    if (!options || item < 0)
        return;
    // FindIndex returns null for an index outside the list, which ends the update without touching
    // the option.
    POSITION at = m_values.FindIndex(static_cast<INT_PTR>(m_combo.GetItemData(item)));
    if (!at)
        return;
    CString before, after;
    options->Get(m_option, before);
    options->Set(m_option, m_values.GetAt(at).GetString());
    // The option is read back after the write, so the page is told only if the stored value really
    // changed, not merely because a different item was picked.
    options->Get(m_option, after);
    if (before != after)
        m_page.NotifySetOption(m_id);
}

// The number itself fits in the item data, so unlike the string version this one needs no stored
// list and is unaffected by sorting.
bool CUpdateGraphControlComboLong::FillList()
{
    m_combo.ResetContent();
    CGraphOptions* options = Options();
    CList<long, long> values;
    if (!options || options->GetList(m_option, values) < 0 || values.IsEmpty())
        return false;
    for (POSITION at = values.GetHeadPosition(); at;) {
        const long value = values.GetNext(at);
        const int item = m_combo.AddString(FormatValue(value));
        if (item < 0)
            return false;
        m_combo.SetItemData(item, static_cast<DWORD_PTR>(value));
    }
    long current = 0;
    if (options->Get(m_option, current) < 0)
        return false;
    const int found = FindExact(m_combo, FormatValue(current));
    m_combo.SetCurSel(found >= 0 ? found : 0);
    return true;
}

void CUpdateGraphControlComboLong::UpdateGraph()
{
    CGraphOptions* options = Options();
    const int item = m_combo.GetSafeHwnd() ? m_combo.GetCurSel() : -1;
    if (!options || item < 0)
        return;
    long before = 0;
    options->Get(m_option, before);
    // Casting back to long restores negative values too: -1 is widened when stored and narrows to
    // -1 again.
    const long chosen = static_cast<long>(m_combo.GetItemData(item));
    options->Set(m_option, chosen);
    if (chosen != before)
        m_page.NotifySetOption(m_id);
}

LRESULT CUpdateGraphControlComboEditDouble::OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsCommand(message, wParam, CBN_EDITCHANGE)) {
        m_page.Notify(kTypingDelay, this);
        return 1;
    }
    // Selects the whole text on focus so that typing replaces it. The message then still goes to
    // the base class, which does not claim it.
    if (IsCommand(message, wParam, CBN_SETFOCUS))
        m_combo.SetEditSel(0, -1);
    return CUpdateGraphControlCombo::OnWindowProc(message, wParam, lParam);
}

// Replaces the base version so that a failed fill disables the box without emptying it.
void CUpdateGraphControlComboEditDouble::UpdateControl()
{
    if (m_combo.GetSafeHwnd())
        UpdateEnable(FillList());
}

void CUpdateGraphControlComboEditDouble::ShowText(const CString& text)
{
    const int found = FindExact(m_combo, text);
    if (found >= 0)
        m_combo.SetCurSel(found);
    else {
        // Clearing the selection makes GetCurSel negative, which tells UpdateGraph to read the
        // edit text instead of a list item. It also blanks the edit field, so the text must be set
        // afterwards.
        m_combo.SetCurSel(-1);
        m_combo.SetWindowText(text);
    }
}

bool CUpdateGraphControlComboEditDouble::FillList()
{
    CGraphOptions* options = Options();
    CList<double, double> values;
    // An empty list is accepted here, unlike in the other combos, because a number can still be
    // typed.
    if (!options || options->GetList(m_option, values) < 0)
        return false;
    m_combo.ResetContent();
    for (POSITION at = values.GetHeadPosition(); at;)
        m_combo.AddString(FormatValue(values.GetNext(at)));
    double current = 0;
    if (options->Get(m_option, current) < 0)
        return false;
    ShowText(FormatValue(current));
    return true;
}

// Takes the text of the selected item, or the typed text if nothing is selected. The parsed and
// clamped value is shown again before the option is compared: with two decimals and a maximum of
// 30, typing 45 leaves 30.00 in the box and stores 30.
void CUpdateGraphControlComboEditDouble::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options || !m_combo.GetSafeHwnd())
        return;
    CString text;
    const int item = m_combo.GetCurSel();
    if (item >= 0)
        m_combo.GetLBText(item, text);
    else
        m_combo.GetWindowText(text);
    double value = ParseValue(text);
    ClampValue(value);
    ShowText(FormatValue(value));
    double before = 0;
    if (options->Get(m_option, before) >= 0 && before != value)
        options->Set(m_option, value);
}

CString CUpdateGraphControlComboEditDouble::FormatValue(double value)
{
    CString text;
    text.Format(L"%.*f", m_decimals, value);
    return text;
}

// Parsing stops at the first character that does not fit, so "12abc" gives 12 and text without a
// number gives 0, which ClampValue may then raise to the minimum.
double CUpdateGraphControlComboEditDouble::ParseValue(const CString& text)
{
    return std::wcstod(text.GetString(), nullptr);
}

void CUpdateGraphControlComboEditDouble::ClampValue(double& value)
{
    double minimum = 0, maximum = 0, step = 0;
    CGraphOptions* options = Options();
    // Without a known range the value passes through unchanged.
    if (!options || options->GetRange(m_option, minimum, maximum, step) < 0)
        return;
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
}

// ---------------------------------------------------------------------------
// Check box

void CUpdateGraphControlCheckBox::UpdateControl()
{
    if (m_button.GetSafeHwnd())
        UpdateEnable(LoadValue());
}

// Returns false if the option cannot be read; the check mark then stays as it was and the caller
// disables the box.
bool CUpdateGraphControlCheckBox::LoadValue()
{
    bool value = false;
    CGraphOptions* options = Options();
    if (!options || options->Get(m_option, value) < 0)
        return false;
    m_button.SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void CUpdateGraphControlCheckBox::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options || !m_button.GetSafeHwnd())
        return;
    const bool value = m_button.GetCheck() == BST_CHECKED;
    bool before = false;
    // Writing only on a difference keeps a click that ends at the stored state from setting the
    // option again.
    if (options->Get(m_option, before) >= 0 && before != value)
        options->Set(m_option, value);
}

LRESULT CUpdateGraphControlCheckBox::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (IsCommand(message, wParam, BN_CLICKED)) {
        m_page.Notify(0L, this);
        return 1;
    }
    return 0;
}

void CUpdateGraphControlCheckBox::Enable(bool enable)
{
    if (m_button.GetSafeHwnd())
        m_button.EnableWindow(enable);
}

// ---------------------------------------------------------------------------
// Edits

void CUpdateGraphControlEditDouble::UpdateControl()
{
    if (m_edit.GetSafeHwnd())
        UpdateEnable(LoadValue());
}

// An unreadable option empties the field. A stored value outside the range is shown at the nearer
// limit, while the option keeps its own value.
bool CUpdateGraphControlEditDouble::LoadValue()
{
    double value = 0;
    CGraphOptions* options = Options();
    if (!options || options->Get(m_option, value) < 0) {
        m_edit.SetWindowText(L"");
        return false;
    }
    ClampValue(value);
    CString text;
    text.Format(L"%.*f", m_decimals, value);
    m_edit.SetWindowText(text);
    return true;
}

void CUpdateGraphControlEditDouble::ClampValue(double& value)
{
    double minimum = 0, maximum = 0, step = 0;
    CGraphOptions* options = Options();
    if (!options || options->GetRange(m_option, minimum, maximum, step) < 0)
        return;
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
}

// Clamps before comparing, so with a maximum of 100 and 100 already stored, typing 500 causes no
// write. The typed text is left alone, which avoids disturbing the user in mid-edit.
void CUpdateGraphControlEditDouble::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options || !m_edit.GetSafeHwnd())
        return;
    CString text;
    m_edit.GetWindowText(text);
    double value = std::wcstod(text.GetString(), nullptr);
    double before = 0;
    if (options->Get(m_option, before) < 0)
        return;
    ClampValue(value);
    if (value != before)
        options->Set(m_option, value);
}

LRESULT CUpdateGraphControlEditDouble::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (IsCommand(message, wParam, EN_UPDATE)) {
        m_page.Notify(kTypingDelay, this);
        return 1;
    }
    return 0;
}

void CUpdateGraphControlEditDouble::Enable(bool enable)
{
    if (m_edit.GetSafeHwnd())
        m_edit.EnableWindow(enable);
}

// m_id belongs to the width box and m_heightId to the height box. The other methods test these
// window handles, so they do nothing useful until this has run.
void CUpdateGraphControlEditSize::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_id, m_width);
    DDX_Control(pDX, m_heightId, m_height);
}

void CUpdateGraphControlEditSize::UpdateControl()
{
    if (m_width.GetSafeHwnd() && m_height.GetSafeHwnd())
        UpdateEnable(LoadValue());
}

bool CUpdateGraphControlEditSize::LoadValue()
{
    SIZE size {};
    CGraphOptions* options = Options();
    if (!options || options->Get(m_option, size) < 0) {
        m_width.SetWindowText(L"");
        m_height.SetWindowText(L"");
        return false;
    }
    CString text;
    text.Format(L"%i", static_cast<int>(size.cx));
    m_width.SetWindowText(text);
    text.Format(L"%i", static_cast<int>(size.cy));
    m_height.SetWindowText(text);
    return true;
}

// Reads leading decimal digits: "640px" gives 640, and an empty field gives 0.
long CUpdateGraphControlEditSize::ParseValue(CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return std::wcstol(text.GetString(), nullptr, 10);
}

void CUpdateGraphControlEditSize::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options || !m_width.GetSafeHwnd() || !m_height.GetSafeHwnd())
        return;
    const SIZE value { static_cast<LONG>(ParseValue(m_width)), static_cast<LONG>(ParseValue(m_height)) };
    SIZE before {};
    // Width and height are one option, so a change to either writes both: going from 640x480 to
    // 640x360 is a single Set.
    if (options->Get(m_option, before) >= 0 && (before.cx != value.cx || before.cy != value.cy))
        options->Set(m_option, value);
}

LRESULT CUpdateGraphControlEditSize::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    // Two control ids have to be accepted here, since an edit in either box changes the same
    // option.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && (LOWORD(wParam) == m_id || LOWORD(wParam) == m_heightId)) {
        m_page.Notify(kTypingDelay, this);
        return 1;
    }
    return 0;
}

void CUpdateGraphControlEditSize::Enable(bool enable)
{
    if (m_width.GetSafeHwnd())
        m_width.EnableWindow(enable);
    if (m_height.GetSafeHwnd())
        m_height.EnableWindow(enable);
}

// ---------------------------------------------------------------------------
// Slider and edit pairs

void CUpdateGraphControlSliderEdit::UpdateControl()
{
    UpdateEnable(LoadValue());
}

void CUpdateGraphControlSliderEdit::SetRange(double minimum, double maximum, double step, int decimals, double value)
{
    // The pair expects the current value before the step, while this method takes it last. Keep
    // the order in mind when editing either list, as all are numbers and a swap would compile.
    m_pair.SetRange(minimum, maximum, value, step, decimals, true);
}

// Settles which half of the pair holds the user's latest input: 1 is the slider, 2 the text, 0
// nothing pending. UpdateGraph calls this before GetValue, so that the value reflects that input,
// and the reset stops it being taken twice.
void CUpdateGraphControlSliderEdit::BringIntoLine()
{
    if (m_lastChanged == 1)
        m_pair.GetValueFromSlider();
    else if (m_lastChanged == 2)
        m_pair.GetValueFromText();
    m_lastChanged = 0;
}

LRESULT CUpdateGraphControlSliderEdit::OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsCommand(message, wParam, EN_CHANGE)) {
        m_lastChanged = 2;
        m_page.Notify(kTypingDelay, this);
        return 1;
    }
    // Trackbars send WM_HSCROLL to their parent with their window handle in lParam; a standard
    // scroll bar of the window sends zero. The id check leaves other sliders on the page alone.
    if (message == WM_HSCROLL && lParam && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == static_cast<int>(m_sliderId)) {
        m_lastChanged = 1;
        m_page.Notify(0L, this);
        return 1;
    }
    return 0;
}

// For 2.5 the two roundings give 2 and 4, half of which is 3; for 3.5 both give 4. For 2.3 they
// give 2 and 3, and floor turns 2.5 into 2. A negative half also goes up: -2.5 becomes -2. This
// relies on the default rounding mode, to nearest with ties to even.
long CUpdateGraphControlSliderEditLong::RoundHalfUp(double value)
{
    // The arithmetic half, rounded down, of x and x + 1 each rounded to even.
    return static_cast<long>(std::floor((std::nearbyint(value) + std::nearbyint(value + 1.0)) / 2.0));
}

bool CUpdateGraphControlSliderEditLong::LoadValue()
{
    CGraphOptions* options = Options();
    long value = 0, minimum = 0, maximum = 0, step = 0, fallback = 0;
    if (!options || options->Get(m_option, value) < 0 ||
        options->GetRange(m_option, minimum, maximum, step, fallback) < 0)
        return false;
    // Zero decimals, since the option is a whole number; the step comes from the option's range.
    SetRange(minimum, maximum, step, 0, value);
    return true;
}

void CUpdateGraphControlSliderEditLong::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options)
        return;
    BringIntoLine();
    const long value = RoundHalfUp(m_pair.GetValue());
    long before = 0;
    if (options->Get(m_option, before) >= 0 && before != value)
        options->Set(m_option, value);
}

bool CUpdateGraphControlSliderEditDouble::LoadValue()
{
    CGraphOptions* options = Options();
    double value = 0, minimum = 0, maximum = 0, fallback = 0;
    if (!options || options->Get(m_option, value) < 0 || options->GetRange(m_option, minimum, maximum, fallback) < 0)
        return false;
    // The range supplies only the limits here; step and decimals are the control's own.
    SetRange(minimum, maximum, m_step, m_decimals, value);
    return true;
}

void CUpdateGraphControlSliderEditDouble::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options)
        return;
    BringIntoLine();
    const double value = m_pair.GetValue();
    double before = 0;
    // Differences of up to half a step count as unchanged, so rounding in the slider or text does
    // not rewrite the option. With a step of 0.1 and 0.5 stored, 0.52 is ignored and 0.6 is
    // written.
    if (options->Get(m_option, before) >= 0 && std::fabs(value - before) > m_step / 2)
        options->Set(m_option, value);
}

// ---------------------------------------------------------------------------
// Specialisations

long CUpdateGraphControlFrameSize::ParseValue(CEdit& edit)
{
    const long value = CUpdateGraphControlEditSize::ParseValue(edit);
    // Keeps each dimension within 1 to 3000: 5000 becomes 3000, while -20 or an empty field
    // becomes 1.
    return value > 3000 ? 3000 : value <= 0 ? 1 : value;
}

CString CUpdateGraphControlFrameRate::FormatValue(double value)
{
    return CFrameRateTranslator(value).Format(true);
}

// Must accept what FormatValue produces, because list entries are formatted there and parsed here
// when picked.
double CUpdateGraphControlFrameRate::ParseValue(const CString& text)
{
    double value = 0;
    CFrameRateTranslator(value).UnFormat(text);
    return value;
}

// Changes only the text on display. The option still receives the original name, since UpdateGraph
// finds it through the item's index and not its text.
CString CUpdateGraphControlCompression::FormatValue(const CString& value)
{
    if (value.IsEmpty())
        return BindingText(IDS_AVUI_NO_CODEC);
    if (value == L"DV Video Encoder")
        return BindingText(IDS_AVUI_DV_ENCODER);
    if (value == L"MJPEG Compressor")
        return BindingText(IDS_AVUI_MJPEG_COMPRESSOR);
    return value;
}

CString CUpdateGraphControlInterlacing::FormatValue(long value)
{
    return TextFromEnum(static_cast<InterlaceType>(value), 0);
}

// Can only narrow the caller's decision: a non-empty audio compressor disables the part unless
// m_independent is set. If the compressor cannot be read, the caller's decision stands.
void CUpdateGraphControlAudioFormatPart::Enable(bool enable)
{
    if (enable && !m_independent) {
        CString compressor;
        CGraphOptions* options = Options();
        if (options && options->Get(GO_AudioCompressor, compressor) >= 0 && !compressor.IsEmpty())
            enable = false;
    }
    CUpdateGraphControlComboLong::Enable(enable);
}

CString CUpdateGraphControlChannels::FormatValue(long value)
{
    if (value == 1)
        return BindingText(IDS_AVUI_MONO);
    if (value == 2)
        return BindingText(IDS_AVUI_STEREO);
    CString text;
    text.Format(L"%i", static_cast<int>(value));
    return text;
}

CString CUpdateGraphControlBitdepth::FormatValue(long value)
{
    CString text;
    // The resource string serves as the format, so a translation must keep exactly one integer
    // placeholder.
    text.Format(BindingText(IDS_AVUI_BITS), static_cast<int>(value));
    return text;
}

CString CUpdateGraphControlSamplingRate::FormatValue(long value)
{
    CString text;
    // Here too the resource text must contain one integer placeholder.
    text.Format(BindingText(IDS_AVUI_HZ_ITEM), static_cast<int>(value));
    return text;
}

// An unreadable compressor option counts as not DV.
bool CUpdateGraphControlType1DV::IsDVCompressor() const
{
    CString compressor;
    CGraphOptions* options = Options();
    return options && options->Get(GO_VideoCompressor, compressor) >= 0 && compressor == L"DV Video Encoder";
}

void CUpdateGraphControlType1DV::Enable(bool enable)
{
    CUpdateGraphControlCheckBox::Enable(enable && IsDVCompressor());
}

// With another compressor the box is shown unchecked without altering the stored option. It still
// reports success, because Enable makes the same compressor test and greys the box.
bool CUpdateGraphControlType1DV::LoadValue()
{
    if (!IsDVCompressor()) {
        m_button.SetCheck(BST_UNCHECKED);
        return true;
    }
    return CUpdateGraphControlCheckBox::LoadValue();
}

} // namespace QuarnAV::UI
