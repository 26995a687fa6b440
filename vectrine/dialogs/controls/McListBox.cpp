/*
 * Draws an owner-drawn list box in one of two layouts, chosen by whether a cell width has been
 * set: a grid of edged cells with cached pictures and optional captions, or plain rows with an
 * uncached image and text. LayoutGrid works out the cell size, SetCellSize applies it and
 * FitWindow trims the window to whole cells. Derived classes supply the picture through
 * DrawItemImage and clear their own item data in OnReset.
 */
#include "dialogs/controls/McListBox.h"

#include <afxdc.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CMcListBox, CListBox)

BOOL CMcListBox::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    // Owner drawing is what brings DrawItem its calls, and LBS_HASSTRINGS makes the list box keep
    // the strings that GetText returns for captions and labels.
    return CListBox::Create(style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, rect, pParent, id);
}

CMcListBox::CMcListBox() = default;

CMcListBox::~CMcListBox() = default;

void CMcListBox::ResetList()
{
    // The bitmaps are kept by index, so they must go before new items take the same indexes.
    // OnReset comes last, when the list box no longer has items that need the derived data.
    m_pictures.clear();
    ResetContent();
    OnReset();
}

void CMcListBox::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    // The fallback of 20 serves a list measured before SetCellSize; that call sends the real
    // height itself.
    pMeasure->itemHeight = m_cellHeight > 0 ? m_cellHeight : 20;
}

bool CMcListBox::HasClientEdge() const { return (GetExStyle() & WS_EX_CLIENTEDGE) != 0; }

CSize CMcListBox::WindowSize()
{
    // Taken once: fitting the window to whole cells must not shrink the
    // grid the next layout works from.
    if (m_windowWidth < 0) {
        CRect window;
        GetWindowRect(window);
        m_windowWidth = window.Width();
        m_windowHeight = window.Height();
    }
    return CSize(m_windowWidth, m_windowHeight);
}

void CMcListBox::SetCellSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
    // Without a window the sizes are only stored; MeasureItem and DrawItem read them later.
    if (GetSafeHwnd() == nullptr)
        return;
    SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
    SendMessage(LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
    FitWindow();
}

void CMcListBox::LayoutGrid(int rows, int columns)
{
    const CSize window = WindowSize();
    const int edge = HasClientEdge() ? 4 : 0;
    const int width = window.cx - edge;
    const int height = window.cy - edge;
    // Room for the horizontal scroll bar is set aside whether or not the bar is showing.
    const int scrollBar = ::GetSystemMetrics(SM_CYHSCROLL);
    rows = std::max(rows, 1);
    const int cellHeight = (height - scrollBar) / rows;
    if (columns <= 0) {
        // Columns of 0 or less ask for cells about as wide as their picture is high. With 380 x
        // 217 inside the edge, a scroll bar of 17 and 2 rows, the cells are 100 high and 380 / 100
        // gives 3 columns. With captions the picture height is (200 - 15) / 2 = 92, which gives 4
        // columns of 95.
        const int pictureHeight = m_captions ? (height - scrollBar - 15) / rows : cellHeight;
        columns = std::max(pictureHeight > 0 ? width / pictureHeight : 1, 1);
    }
    SetCellSize(width / columns, cellHeight);
}

void CMcListBox::FitWindow()
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0 || GetSafeHwnd() == nullptr)
        return;
    const CSize window = WindowSize();
    const int border = HasClientEdge() ? 4 : 0;
    const int scrollBar = ::GetSystemMetrics(SM_CYHSCROLL);
    // The division drops a part cell: a recorded width of 404 with a border of 4 and cells of 150
    // gives 4 + 2 * 150 = 304.
    int width = border + (window.cx - border) / m_cellWidth * m_cellWidth;
    int height = border + (window.cy - border - scrollBar) / m_cellHeight * m_cellHeight;
    // The scroll bar's height was taken off above in either case; it is added back only for a
    // window with that style.
    if ((GetStyle() & WS_HSCROLL) != 0)
        height += scrollBar;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CString CMcListBox::GetCaption(int index) const
{
    // A negative index means the selection; with none, GetCurSel gives -1 and the text stays
    // empty.
    if (index < 0)
        index = GetCurSel();
    CString text;
    if (index >= 0 && index < GetCount())
        GetText(index, text);
    return text;
}

void CMcListBox::DrawGridItem(CDC& dc, LPDRAWITEMSTRUCT pDraw)
{
    const int item = static_cast<int>(pDraw->itemID);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    CRect cell(pDraw->rcItem);
    dc.FillSolidRect(cell, ::GetSysColor(COLOR_BTNFACE));
    // BF_ADJUST shrinks the cell to the area inside the edge, from which the picture and caption
    // are then measured.
    dc.DrawEdge(cell, selected ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_RECT | BF_ADJUST);
    CRect picture(cell);
    // Captions in the control's own font.
    CFont* pFont = GetFont();
    CFont* pOldFont = pFont != nullptr ? dc.SelectObject(pFont) : nullptr;
    int captionHeight = 0;
    if (m_captions) {
        // Measured after the control's font is selected, so the strip fits the font that
        // DrawCaption uses.
        captionHeight = dc.GetTextExtent(L"Q", 1).cy;
        picture.bottom -= captionHeight + 2;
    }
    DrawPicture(dc, picture, item);
    if (m_captions)
        DrawCaption(dc, cell, picture, item, selected);
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}

// Empties only the bitmap slot, so the next DrawPicture draws it anew; an index that has no slot
// yet is ignored.
void CMcListBox::DeleteCachedPicture(int index)
{
    if (index >= 0 && index < static_cast<int>(m_pictures.size()))
        m_pictures[static_cast<size_t>(index)] = {};
}

void CMcListBox::DrawPicture(CDC& dc, const CRect& rect, int item)
{
    // Without a real item or area there is nothing to cache, so the image is drawn straight to the
    // target.
    if (item < 0 || rect.Width() <= 0 || rect.Height() <= 0) {
        DrawItemImage(dc, rect, item);
        return;
    }
    if (item >= static_cast<int>(m_pictures.size()))
        m_pictures.resize(static_cast<size_t>(item) + 1);
    // The reference points into the vector and is used again after DrawItemImage, so an override
    // must not reset the list or make the vector grow.
    CachedPicture& cached = m_pictures[static_cast<size_t>(item)];
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc)) {
        DrawItemImage(dc, rect, item);
        return;
    }
    // A cell of another size is drawn afresh.
    if (cached.bitmap == nullptr || cached.size != rect.Size()) {
        auto bitmap = std::make_unique<CBitmap>();
        if (!bitmap->CreateCompatibleBitmap(&dc, rect.Width(), rect.Height())) {
            cached = {};
            DrawItemImage(dc, rect, item);
            return;
        }
        CBitmap* pOld = memory.SelectObject(bitmap.get());
        // The image is drawn with its corner at (0, 0), so an override has to place everything by
        // the rectangle it is given. It is not told of the selection, which lets the same bitmap
        // serve both states.
        DrawItemImage(memory, CRect(CPoint(0, 0), rect.Size()), item);
        // The bitmap must leave the DC before it is kept; the copy below selects it again.
        memory.SelectObject(pOld);
        cached.bitmap = std::move(bitmap);
        cached.size = rect.Size();
    }
    CBitmap* pOld = memory.SelectObject(cached.bitmap.get());
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(pOld);
}

void CMcListBox::DrawCaption(CDC& dc, const CRect& cell, const CRect& picture, int item, bool selected)
{
    CRect strip(cell.left, picture.bottom, cell.right, cell.bottom);
    const CString caption = GetCaption(item);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    const CSize extent = dc.GetTextExtent(caption);
    // The caption is centred and moves one pixel right and one up when selected: 60 pixels of text
    // in a strip of 100 start at 20, or at 21 selected. Text wider than the strip starts left of
    // it and is clipped at both ends.
    const int x = strip.left + (strip.Width() - extent.cx) / 2 + (selected ? 1 : 0);
    // ETO_OPAQUE fills the strip with the background colour in the same call that writes the text.
    dc.ExtTextOut(x, strip.top + (selected ? 1 : 2), ETO_OPAQUE | ETO_CLIPPED, strip, caption, nullptr);
}

void CMcListBox::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    // An empty list with the focus is drawn with item number -1, which has no text or image.
    if (pDraw == nullptr || static_cast<int>(pDraw->itemID) < 0)
        return;
    CDC& dc = *CDC::FromHandle(pDraw->hDC);
    if (m_cellWidth > 0) {
        DrawGridItem(dc, pDraw);
        return;
    }
    const CRect row(pDraw->rcItem);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    dc.FillSolidRect(row, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CRect image(row.left + 2, row.top + 2, row.left + 2 + m_imageWidth, row.bottom - 2);
    // Without text the image takes the row's whole width but for the margin of 2.
    if (!m_showText)
        image.right = row.right - 2;
    DrawItemImage(dc, image, static_cast<int>(pDraw->itemID));
    if (!m_showText)
        return;
    CString text;
    GetText(static_cast<int>(pDraw->itemID), text);
    CRect label(image.right + 4, row.top, row.right, row.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.DrawText(text, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
