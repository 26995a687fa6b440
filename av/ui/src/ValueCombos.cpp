/*
 * Combo boxes and two edit helpers convert between numbers and the text shown for them. The
 * interlacing and CLongCombo lists keep each number as item data beside its text, whereas frame
 * rates and bitrates are parsed back from the window text. Populate must run before a value can be
 * selected from a list.
 */
#include "AVUI/ValueCombos.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

CString ComboString(UINT id)
{
    CResourceScope scope;
    return ResourceString(id);
}

CString ComboFormatted(UINT id, long value)
{
    CString text;
    text.Format(ComboString(id), static_cast<int>(value));
    return text;
}

} // namespace

void CInterlacingCombo::Populate()
{
    ResetContent();
    for (long value = 0; value <= 2; ++value) {
        const int index = AddString(CVideoInterlacingTranslator(value).Format(true));
        // The number travels with the row, so reading it back does not depend on the row's index
        // or its wording.
        if (index >= 0)
            SetItemData(index, static_cast<DWORD_PTR>(value));
    }
}

void CInterlacingCombo::SetInterlacing(long value)
{
    // Matches on text, so it must format exactly as Populate does. A value without a row leaves
    // the selection unchanged.
    const int index = FindStringExact(-1, CVideoInterlacingTranslator(value).Format(true));
    if (index >= 0)
        SetCurSel(index);
}

long CInterlacingCombo::GetInterlacing() const
{
    const int index = GetCurSel();
    return index < 0 ? 0 : static_cast<long>(GetItemData(index));
}

void CFrameRateCombo::Populate()
{
    ResetContent();
    for (double rate : { 12.5, 14.985, 24.0, 25.0, 29.97 })
        AddString(CFrameRateTranslator(rate).Format(true));
}

void CFrameRateCombo::SetFrameRate(double rate)
{
    const CString text = CFrameRateTranslator(rate).Format(true);
    const int index = FindStringExact(-1, text);
    if (index >= 0) {
        SetCurSel(index);
        return;
    }
    // A rate outside the list, such as 30, is shown as typed text. The selection is cleared first
    // because clearing it also empties the edit field.
    SetCurSel(-1);
    SetWindowText(text);
}

double CFrameRateCombo::GetFrameRate() const
{
    CString text;
    GetWindowText(text);
    double rate = 0;
    // The parsed number comes back through rate, which stays 0 if UnFormat does not change it.
    CFrameRateTranslator(rate).UnFormat(text);
    return rate;
}

void CLongCombo::Populate(const CList<long, long>& values)
{
    const int selected = GetCurSel();
    const long kept = selected < 0 ? 0 : static_cast<long>(GetItemData(selected));
    ResetContent();
    for (POSITION at = values.GetHeadPosition(); at != nullptr;) {
        const long value = values.GetNext(at);
        const int index = AddString(FormatItem(value));
        if (index >= 0)
            SetItemData(index, static_cast<DWORD_PTR>(value));
    }
    // The chosen value survives a refill, not its row. If 48000 was selected and is missing from
    // the new list, SetValue falls back to the first row.
    if (selected < 0)
        SetCurSel(0);
    else
        SetValue(kept);
}

void CLongCombo::SetValue(long value)
{
    const int count = GetCount();
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        if (static_cast<long>(GetItemData(i)) == value) {
            SetCurSel(i);
            return;
        }
    SetCurSel(0);
}

long CLongCombo::GetValue() const
{
    if (GetCount() <= 0)
        return 0;
    // With no selection the first row's value is returned; an empty list has already given 0.
    const int index = GetCurSel();
    return static_cast<long>(GetItemData(index < 0 ? 0 : index));
}

CString CChannelsCombo::FormatItem(long value) const
{
    if (value == 1)
        return ComboString(IDS_AVUI_MONO);
    if (value == 2)
        return ComboString(IDS_AVUI_STEREO);
    CString text;
    text.Format(L"%i", static_cast<int>(value));
    return text;
}

CString CAudioBitDepthCombo::FormatItem(long value) const { return ComboFormatted(IDS_AVUI_BITS, value); }

CString CSamplingRateCombo::FormatItem(long value) const { return ComboFormatted(IDS_AVUI_HZ_ITEM, value); }

long ReadBitrate(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    if (text.IsEmpty())
        return 0;
    long rate = 0;
    CBitrateTranslator(rate).UnFormat(text);
    return rate;
}

void WriteBitrate(CWnd& window, long rate)
{
    // Zero is written as an empty field, which ReadBitrate turns back into 0.
    window.SetWindowText(rate == 0 ? CString() : CBitrateTranslator(rate).Format(true));
}

} // namespace QuarnAV::UI
