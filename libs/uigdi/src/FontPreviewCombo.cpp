/*
 * A combo box of font names that can draw each list row in its own font. The field itself, and the
 * list when previews are off, use the plain text drawing.
 */
#include "QuarnUiGdi/FontPreviewCombo.h"

#include <cwchar>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CFontPreviewCombo, QUIFlatComboBox)

namespace {

// A preview's letters: the row less a margin above and below.
constexpr int kPreviewPixels = CFontPreviewCombo::kItemHeight - 4;

} // namespace

void CFontPreviewCombo::SetShowPreview(bool show)
{
    if (show == m_showPreview)
        return;
    m_showPreview = show;
    if (GetSafeHwnd())
        Invalidate();
}

void CFontPreviewCombo::SelectByText(LPCTSTR text, bool exact)
{
    const int index = exact ? FindStringExact(-1, text) : FindString(-1, text);
    if (index >= 0) {
        SetCurSel(index);
        return;
    }
    // Clearing the selection also empties the edit field, so the text has to be set afterwards.
    SetCurSel(-1);
    SetWindowText(text);
}

void CFontPreviewCombo::SetPreviewHeights()
{
    SetItemHeight(0, kItemHeight);
    // Index -1 means the field, not a row.
    SetItemHeight(-1, kFieldHeight);
}

void CFontPreviewCombo::MeasureItem(LPMEASUREITEMSTRUCT pItem)
{
    pItem->itemHeight = pItem->itemID == static_cast<UINT>(-1) ? kFieldHeight : kItemHeight;
}

void CFontPreviewCombo::DrawItem(LPDRAWITEMSTRUCT pItem)
{
    if (!m_showPreview || pItem->itemID == static_cast<UINT>(-1) || (pItem->itemState & ODS_COMBOBOXEDIT) != 0) {
        DrawItemText(pItem, nullptr);
        return;
    }
    CString face;
    GetLBText(static_cast<int>(pItem->itemID), face);
    LOGFONTW logFont {};
    // A negative height asks for the size of the characters without the internal leading.
    logFont.lfHeight = -kPreviewPixels;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // The structure starts zeroed, so stopping one short keeps the ending null.
    wcsncpy(logFont.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    CFont preview;
    DrawItemText(pItem, preview.CreateFontIndirect(&logFont) ? &preview : nullptr);
}

} // namespace QuarnUiGdi
