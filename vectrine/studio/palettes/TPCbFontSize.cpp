/*
 * Fills a combo box with point sizes and converts between its text and a size in document units.
 * Create fills the list, SetPointSize shows a size and GetPointSize reads one back. The last two
 * format and parse under a units scale of 1, which a guard object puts back afterwards.
 */
#include "studio/palettes/TPCbFontSize.h"

#include "model/units/Measure.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CTPCbFontSize, CTPComboBox)

namespace {

// The units scale is 1 while a size is shown or read: point sizes are not scaled.
class UnscaledUnits
{
public:
    UnscaledUnits() : m_scale(SetUnitsScale(1.0)) {}
    ~UnscaledUnits() { SetUnitsScale(m_scale); }

private:
    double m_scale;
};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
long RoundHalfAway(double value) { return static_cast<long>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5)); }

} // namespace

BOOL CTPCbFontSize::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    if (!CComboBox::Create(style, rect, pParent, id))
        return FALSE;
    SetFont(GetComboFont(), TRUE);
    FillSizes();
    return TRUE;
}

void CTPCbFontSize::FillSizes()
{
    static const int kPoints[] = { 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 120, 160, 200, 250, 300 };
    for (int points : kPoints) {
        CString text;
        // With 1440 units to the inch, 11 points become 11 * 1440 / 72 = 220 units.
        FormatMeasurement(text, static_cast<double>(RoundHalfAway(points * GetUnitsPerInch() / 72.0)), kUnitPoints);
        AddString(text);
    }
}

void CTPCbFontSize::SetPointSize(long size, bool valid)
{
    if (HasFocus())
        return;
    if (!valid) {
        SetText(L"", true);
        return;
    }
    CString text;
    {
        UnscaledUnits unscaled;
        FormatMeasurement(text, static_cast<double>(size), kUnitPoints);
    }
    SetText(text, true);
}

bool CTPCbFontSize::GetPointSize(long& size) const
{
    CString text;
    GetText(text);
    double value = 0;
    bool parsed = false;
    {
        UnscaledUnits unscaled;
        parsed = !text.IsEmpty() && ParseMeasurement(value, text, kUnitPoints);
    }
    // The upper limit is 100,000 / 72 inches turned into units, so it compares directly with
    // value.
    if (!parsed || value < 1.0 || value >= 1388.888888888889 * GetUnitsPerInch())
        return false;
    size = RoundHalfAway(value);
    return true;
}
