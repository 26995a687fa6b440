#include "dialogs/controls/FontFaceToolbarCombo.h"

#include "dialogs/controls/ScreenFonts.h"

#include <cwchar>

IMPLEMENT_DYNCREATE(CFontFaceToolbarCombo, CToolbarComboBox)

namespace {

// A preview's letters: the row less a margin above and below.
constexpr int kPreviewPixels = CFontFaceToolbarCombo::kItemHeight - 4;

} // namespace

void CFontFaceToolbarCombo::SetShowPreview(bool show)
{
    if (show == m_showPreview)
        return;
    m_showPreview = show;
    if (GetSafeHwnd())
        Invalidate();
}

void CFontFaceToolbarCombo::SelectByText(LPCTSTR text, bool exact)
{
    const int index = exact ? FindStringExact(-1, text) : FindString(-1, text);
    if (index >= 0) {
        SetCurSel(index);
        return;
    }
    SetCurSel(-1);
    SetWindowText(text);
}

void CFontFaceToolbarCombo::FillFaces()
{
    const QCFontManager& fonts = ScreenFontSet();
    for (int i = 0; i < fonts.GetNumFonts(); ++i) {
        const QCFontRecord* pFont = fonts.GetFont(i);
        if (pFont && (pFont->flags & QCFontRecord::FlagHidden) == 0)
            AddString(pFont->faceName);
    }
}

void CFontFaceToolbarCombo::OnCreated()
{
    FillFaces();
    SetItemHeight(0, kItemHeight);
    SetItemHeight(-1, 15);
}

void CFontFaceToolbarCombo::MeasureItem(LPMEASUREITEMSTRUCT pItem)
{
    pItem->itemHeight = pItem->itemID == static_cast<UINT>(-1) ? 15 : kItemHeight;
}

void CFontFaceToolbarCombo::DrawItem(LPDRAWITEMSTRUCT pItem)
{
    if (!m_showPreview || pItem->itemID == static_cast<UINT>(-1) || (pItem->itemState & ODS_COMBOBOXEDIT) != 0) {
        DrawItemText(pItem, nullptr);
        return;
    }
    CString face;
    GetLBText(static_cast<int>(pItem->itemID), face);
    LOGFONTW logFont {};
    logFont.lfHeight = -kPreviewPixels;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(logFont.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    CFont preview;
    DrawItemText(pItem, preview.CreateFontIndirect(&logFont) ? &preview : nullptr);
}
