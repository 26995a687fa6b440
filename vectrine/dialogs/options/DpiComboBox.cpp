/*
 * Fills the list from a string resource and reads values back by parsing the item texts. No table
 * of numbers is kept, so that resource must start with the number.
 */
#include "dialogs/options/DpiComboBox.h"

#include "Vectrine/OptionsRes.h"

#include <cwchar>

namespace {

int LeadingNumber(const CString& text)
{
    // Parsing stops at the first character that is not a digit: "96 DPI" gives 96, a text without
    // a leading number 0.
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

} // namespace

void CDpiComboBox::Fill(std::initializer_list<int> dpis)
{
    CString format;
    format.LoadString(IDS_OPTIONS_DPI);
    ResetContent();
    for (int dpi : dpis) {
        CString text;
        text.Format(format, dpi);
        AddString(text);
    }
}

bool CDpiComboBox::SelectDpi(int dpi)
{
    for (int i = 0; i < GetCount(); ++i) {
        CString text;
        GetLBText(i, text);
        if (LeadingNumber(text) == dpi) {
            SetCurSel(i);
            return true;
        }
    }
    SetCurSel(-1);
    return false;
}

int CDpiComboBox::GetDpi() const
{
    const int index = GetCurSel();
    if (index < 0)
        return kDefaultDpi;
    CString text;
    GetLBText(index, text);
    return LeadingNumber(text);
}
