/*
 * Offers font sizes in a combo box and converts between its text and a long in thousandths of a
 * point. Each list entry carries its size as item data, which AddSize relies on for ordering.
 * Creation fills the list from the font manager and shows 10 points.
 */
#include "dialogs/controls/FontSizeToolbarCombo.h"

#include <Common/FontManager.h>
#include <Common/Unit.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CFontSizeToolbarCombo, CToolbarComboBox)

BEGIN_MESSAGE_MAP(CFontSizeToolbarCombo, CToolbarComboBox)
    ON_WM_ENABLE()
END_MESSAGE_MAP()

void CFontSizeToolbarCombo::FormatSize(CString& text, long size)
{
    text.Empty();
    if (size >= 0)
        text = QCUnit(size / 1000.0, QCUnit::Points).FormatUnits(false);
}

bool CFontSizeToolbarCombo::ParseSize(long& size) const
{
    CString text;
    GetWindowText(text);
    QCUnit value;
    if (!QCUnit::ParseUnits(text, QCUnit::Points, value))
        return false;
    const double points = value.GetValue();
    // Written as a negated test so that NaN is refused too. A typed 12.5 becomes 12500.
    if (!(points >= 0.0 && points < 100000.0))
        return false;
    size = std::lround(points * 1000.0);
    return true;
}

bool CFontSizeToolbarCombo::SetSize(long size)
{
    long old = -1;
    const bool hadSize = ParseSize(old);
    CString text;
    FormatSize(text, size);
    CString shown;
    GetWindowText(shown);
    if (text != shown)
        SetWindowText(text);
    // Unreadable old text counts as a change. Text that is merely written differently is replaced,
    // yet gives false.
    return !hadSize || old != size;
}

void CFontSizeToolbarCombo::AddSize(long size)
{
    CString text;
    FormatSize(text, size);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString item;
        GetLBText(i, item);
        // Duplicates are judged by displayed text, so sizes that print alike are listed once.
        if (item == text)
            return;
    }
    int at = count;
    for (int i = 0; i < count; ++i)
        if (static_cast<long>(GetItemData(i)) > size) {
            at = i;
            break;
        }
    const int index = InsertString(at, text);
    if (index >= 0)
        SetItemData(index, static_cast<DWORD_PTR>(size));
}

void CFontSizeToolbarCombo::FillSizes()
{
    const QCFontManager& fonts = QCFontManager::Instance();
    // The manager counts in tenths of a point: 120 becomes 12000.
    for (int i = 0; i < fonts.GetNumPtSizes(); ++i)
        AddSize(fonts.GetPtSize(i) * 100L);
}

void CFontSizeToolbarCombo::OnCreated()
{
    FillSizes();
    SetSize(10000);
    SetItemHeight(-1, 15);
}

void CFontSizeToolbarCombo::OnEnable(BOOL bEnable)
{
    CToolbarComboBox::OnEnable(bEnable);
    if (!bEnable)
        return;
    // The font manager's sizes may have changed while the box was disabled.
    const QCFontManager& fonts = QCFontManager::Instance();
    if (GetCount() > 0 && static_cast<long>(GetItemData(0)) == fonts.GetPtSize(0) * 100L)
        return;
    ResetContent();
    FillSizes();
}
