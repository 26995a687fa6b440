/*
 * Lays out and draws the preview and name of one effect, as a list row or as a tile. DrawInGrid
 * adds the selection or hover mark and leaves the content to Draw. The order differs: a row's
 * frame goes over its content, a tile's ground goes under it. A null effect gives neither preview
 * nor name.
 */
#include "dialogs/controls/InstantEffectsGridCell.h"

#include "model/fills/patterns/TiledBitmap.h"
#include "model/tables/gallery/InstantEffect.h"
#include "studio/panes/PaneBitmapDrawing.h"

#include <QuarnUiGdi/GridCtrl.h>

namespace {

constexpr int kStyleInset = 4;
constexpr int kStyleNamedHeight = 50;

} // namespace

CInstantEffectsGridCell::CInstantEffectsGridCell(CInstantEffect* pEffect) : m_pEffect(pEffect)
{
    if (pEffect != nullptr)
        SetToolTip(pEffect->GetName());
}

CString CInstantEffectsGridCell::GetText() const
{
    return m_pEffect != nullptr ? m_pEffect->GetName() : CString();
}

void CInstantEffectsGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    // Selected before the layout, because the height of the name strip is measured with the font
    // in the DC.
    CFont* pOldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    const Kernel::CPtr<QuarnGDI::CLtBitmap> preview = m_pEffect != nullptr ? m_pEffect->GetPreview() : nullptr;
    const CSize size = preview ? CSize(preview->Width(), preview->Height()) : CSize(0, 0);
    CRect picture(rect);
    CRect text;
    if (list) {
        // The picture is a square as high as the row: in a row 24 high starting at x = 0 it takes
        // 20 x 20 after the inset, and the name starts at 27.
        picture.right = picture.left + rect.Height();
        text = CRect(picture.right + 3, rect.top, rect.right, rect.bottom);
        picture.DeflateRect(kStyleInset / 2, kStyleInset / 2);
    } else {
        picture.DeflateRect(kStyleInset, kStyleInset);
        // A tile 60 high with text 13 high ends its picture at 60 - 4 - 13 - 4 = 39 and gives the
        // name the rest. At 50 or less the text rectangle stays empty, so no name is drawn.
        if (rect.Height() > kStyleNamedHeight) {
            picture.bottom -= dc.GetTextExtent(L"Ty").cy + kStyleInset;
            text = CRect(rect.left + kStyleInset, picture.bottom, rect.right - kStyleInset, rect.bottom);
        }
    }
    if (preview) {
        CRect fitted;
        FitRectToAspect(fitted, picture, size);
        DrawPaneBitmap(dc, *preview, fitted, preview->IsTransparent());
    }
    if (!text.IsRectEmpty())
        dc.DrawText(GetText(), -1, text,
                    (list ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc.SelectObject(pOldFont);
}

void CInstantEffectsGridCell::DrawInGrid(const QuarnUiGdi::CGridCtrl& grid, CDC& dc, const CRect& rect, bool list,
                                         bool selected, bool hovered) const
{
    const bool marked = selected || hovered;
    if (list) {
        Draw(dc, rect, true);
        if (marked) {
            CBrush frame(::GetSysColor(COLOR_HIGHLIGHT));
            dc.FrameRect(rect, &frame);
        }
        return;
    }
    CRect ground(rect);
    if (marked)
        grid.DrawMarkedCell(dc, ground, selected);
    // Draw fills no background, which is why the marked ground from above stays visible around the
    // picture and name.
    Draw(dc, rect, false);
}
