#include "dialogs/controls/FontFaceToolbarCombo.h"

#include "dialogs/controls/ScreenFonts.h"

#include <cwchar>

IMPLEMENT_DYNCREATE(CFontFaceToolbarCombo, CToolbarComboBox)

namespace {

// A preview's letters: the row less a margin above and below.
constexpr int kPreviewPixels = CFontFaceToolbarCombo::kItemHeight - 4;
constexpr int kTextIndent = 2;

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
    // The field of an editable box is its edit control's.
    if (pItem->itemID == static_cast<UINT>(-1) || (pItem->itemState & ODS_COMBOBOXEDIT) != 0)
        return;
    CDC* pDC = CDC::FromHandle(pItem->hDC);
    const CRect rect(pItem->rcItem);
    const bool selected = (pItem->itemState & ODS_SELECTED) != 0;
    const bool enabled = IsWindowEnabled() != FALSE;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    pDC->SetTextColor(!enabled ? RGB(128, 128, 128) : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);

    CString face;
    GetLBText(static_cast<int>(pItem->itemID), face);
    CFont preview;
    CFont* pFont = GetFont();
    if (m_showPreview) {
        LOGFONTW logFont {};
        logFont.lfHeight = -kPreviewPixels;
        logFont.lfWeight = FW_NORMAL;
        logFont.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(logFont.lfFaceName, face.GetString(), LF_FACESIZE - 1);
        if (preview.CreateFontIndirect(&logFont))
            pFont = &preview;
    }
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CRect text(rect);
    text.left += kTextIndent;
    pDC->DrawText(face, -1, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (pOld)
        pDC->SelectObject(pOld);
}
