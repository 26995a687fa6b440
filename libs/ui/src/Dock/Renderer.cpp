/*
 * Draws the tab strip of a shed and the splitter bars in system colours. Tab positions come from
 * LayoutTabs, which both the painting here and the shed's hit test use, so a click lands on the
 * tab that was drawn. Rectangles and visible panes are matched by index.
 */
#include <QUI/Dock/Renderer.h>

#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Shed.h>

namespace QUI::Dock {

std::vector<CRect> Renderer::LayoutTabs(CDC& dc, const Shed& shed, int width) const
{
    std::vector<CRect> tabs;
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    const int height = GetHeaderHeight();
    int x = 2;
    // A text 40 pixels wide gives a tab from 2 to 54, and the next one starts at 55.
    for (Pane* pPane : shed.GetVisiblePanes()) {
        const int textWidth = dc.GetTextExtent(pPane->GetTitle()).cx;
        const int right = x + textWidth + 12;
        tabs.emplace_back(x, 2, right, height);
        x = right + 1;
    }
    dc.SelectObject(pOld);
    // Tabs that do not fit share the strip.
    if (!tabs.empty() && x > width && width > 4) {
        // With width 100 and three tabs each slot is 32 wide: 2 to 33, 34 to 65, 66 to 97. A slot
        // never gets narrower than 8.
        const int each = std::max(8, (width - 4) / static_cast<int>(tabs.size()));
        for (size_t i = 0; i < tabs.size(); ++i)
            tabs[i] = CRect(2 + static_cast<int>(i) * each, 2, 2 + static_cast<int>(i + 1) * each - 1, height);
    }
    return tabs;
}

void Renderer::DrawHeader(CDC& dc, const Shed& shed, const CRect& strip) const
{
    dc.FillSolidRect(strip, ::GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(strip.left, strip.bottom - 1, strip.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
    // The tabs start from x 0, not from strip.left, so the strip must begin at the client's left
    // edge, as in Shed::OnPaint.
    const std::vector<CRect> tabs = LayoutTabs(dc, shed, strip.Width());
    const std::vector<Pane*> panes = shed.GetVisiblePanes();
    Pane* pShown = shed.GetShownPane();
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < tabs.size() && i < panes.size(); ++i) {
        CRect tab = tabs[i];
        const bool front = panes[i] == pShown && shed.IsExpanded();
        dc.FillSolidRect(tab, ::GetSysColor(front ? COLOR_WINDOW : COLOR_3DLIGHT));
        dc.Draw3dRect(tab, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        CRect text = tab;
        text.DeflateRect(2, 0);
        const CString title = panes[i]->GetTitle();
        dc.DrawText(title, title.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // A collapsed shed shows a mark at the strip's right end.
    if (!shed.IsExpanded() && strip.Width() > 16) {
        // For a strip 20 high from y 0 the centre is y 10, and the triangle points down from 8 to
        // 13.
        const int cx = strip.right - 9, cy = strip.top + strip.Height() / 2;
        const POINT mark[3] = { { cx - 4, cy - 2 }, { cx + 4, cy - 2 }, { cx, cy + 3 } };
        CBrush brush(::GetSysColor(COLOR_BTNTEXT));
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.SelectStockObject(NULL_PEN);
        dc.Polygon(mark, 3);
        // The brush must leave the DC before its destructor deletes it.
        dc.SelectObject(pOldBrush);
    }
    dc.SelectObject(pOld);
}

void Renderer::DrawSplitter(CDC& dc, const CRect& bar) const
{
    dc.FillSolidRect(bar, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

} // namespace QUI::Dock
