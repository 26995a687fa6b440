/*
 * Shows documents as posters or as rows under column titles, keeps them sorted, and reports
 * selection, zoom, opening and context menu requests to the parent through WM_NOTIFY. Each entry
 * pairs an item with its file size and stands in the order that Less defines; Sort restores that
 * order when the key or direction changes, and Add inserts at the matching place. Painting and hit
 * testing both take positions from ItemRect, which works from the item size, the window width and
 * m_scroll. A change of m_scroll is followed by UpdateScroll, which clamps it. The list is changed
 * under m_listLock.
 */
#include "QuarnUiGdi/AlbumWnd.h"

#include <algorithm>

namespace QuarnUiGdi {
namespace Album {

namespace {

constexpr int kGap = 8;
constexpr int kRowHeight = 20;
// The caption strip under a poster; an item is this much taller than it is wide.
constexpr int kTextHeight = 18;
constexpr int kMinItem = 48, kMaxItem = 256;

// The dot counts when it comes after the last separator, so "C:\a.b\file" has no extension. With
// neither dot nor separator both searches give -1 and the result is empty.
CString Extension(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return dot > slash ? path.Mid(dot + 1) : CString();
}

// Joins the two halves into one 64-bit number, so that times compare with a plain less-than.
LONGLONG Ticks(const FILETIME& time) { return (LONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// A zero time counts as not set and gives an empty text. The time is shown as stored, without
// conversion to local time.
CString DateText(const FILETIME& time)
{
    if (Ticks(time) == 0)
        return CString();
    SYSTEMTIME system {};
    ::FileTimeToSystemTime(&time, &system);
    CString text;
    text.Format(L"%04u-%02u-%02u %02u:%02u", system.wYear, system.wMonth, system.wDay, system.wHour, system.wMinute);
    return text;
}

// Falls back from the name to the file name and then to the last part of the path. A path without
// separators gives -1 + 1 = 0, which is the whole path.
CString ShownName(const PhotowellItem& item)
{
    if (!item.GetName().IsEmpty())
        return item.GetName();
    if (!item.GetFileName().IsEmpty())
        return item.GetFileName();
    const CString& path = item.GetPath();
    return path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
}

// Each target pixel the mean of the source pixels it covers.
std::vector<DWORD> BoxShrink(const std::vector<DWORD>& source, int w, int h, int dw, int dh)
{
    std::vector<DWORD> target(size_t(dw) * dh);
    for (int ty = 0; ty < dh; ++ty) {
        // Integer bounds make neighbouring cells meet without gap or overlap: 5 source rows onto 2
        // give rows 0-1 and 2-4. The max keeps at least one source row per target row, so the
        // division below never meets zero.
        const int y0 = ty * h / dh, y1 = std::max(y0 + 1, (ty + 1) * h / dh);
        for (int tx = 0; tx < dw; ++tx) {
            const int x0 = tx * w / dw, x1 = std::max(x0 + 1, (tx + 1) * w / dw);
            unsigned sum[4] {};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const DWORD p = source[size_t(y) * w + x];
                    // The four bytes are summed apart, so that no channel carries into its
                    // neighbour.
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            DWORD out = 0;
            for (int c = 0; c < 4; ++c)
                out |= DWORD(sum[c] / n) << (8 * c);
            target[size_t(ty) * dw + tx] = out;
        }
    }
    return target;
}

} // namespace

BEGIN_MESSAGE_MAP(AlbumWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_SIZE()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

BOOL AlbumWnd::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    // Without CS_DBLCLKS the window would get no double click messages, and OnLButtonDblClk would
    // not run.
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(cls, L"", style | WS_VSCROLL, rect, pParent, id);
}

// The order behind both Sort and Add. Keys that compare equal fall back to the shown name, and
// sorting by name arrives there directly through the default case.
bool AlbumWnd::Less(const Entry& a, const Entry& b) const
{
    const PhotowellItem& x = *a.item;
    const PhotowellItem& y = *b.item;
    int order = 0;
    switch (m_sortKey) {
    case SortSize:
        // Compared rather than subtracted, because a difference of 64-bit sizes need not fit in an
        // int.
        order = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        break;
    case SortPages:
        order = x.GetSummary().pages - y.GetSummary().pages;
        break;
    case SortType:
        order = Extension(x.GetPath()).CompareNoCase(Extension(y.GetPath()));
        break;
    case SortCreated: {
        const LONGLONG p = Ticks(x.GetSummary().created), q = Ticks(y.GetSummary().created);
        order = p < q ? -1 : p > q ? 1 : 0;
        break;
    }
    case SortModified: {
        const LONGLONG p = Ticks(x.GetSummary().saved), q = Ticks(y.GetSummary().saved);
        order = p < q ? -1 : p > q ? 1 : 0;
        break;
    }
    default:
        break;
    }
    if (order == 0)
        order = ShownName(x).CompareNoCase(ShownName(y));
    // Equal entries give false in both directions, as the standard sort and search require;
    // negating the ascending result would break that. The fallback by name is reversed along with
    // the key.
    return m_ascending ? order < 0 : order > 0;
}

void AlbumWnd::Sort()
{
    // The selection belongs to the item and not to the position, so the item is remembered here
    // and looked up again after the sort. The parent is not notified, as the same item stays
    // selected.
    Kernel::CPtr<PhotowellItem> selected = m_selected >= 0 ? m_entries[m_selected].item : nullptr;
    {
        std::lock_guard<std::mutex> hold(m_listLock);
        std::stable_sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) { return Less(a, b); });
    }
    // With nothing selected the remembered pointer is null, which matches no entry because Add
    // refuses null items.
    m_selected = -1;
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[i].item == selected)
            m_selected = i;
}

// Inserts one item at its sorted place; null is ignored. The binary search relies on the list
// already being in the current order.
void AlbumWnd::Add(PhotowellItem* pItem)
{
    if (pItem == nullptr)
        return;
    Entry entry;
    entry.item = pItem;
    // The file size is read once, here, and before the lock is taken, so that disk access does not
    // hold up other users of the list. If the read fails, the entry keeps the size it was created
    // with.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (::GetFileAttributesExW(pItem->GetPath(), GetFileExInfoStandard, &data))
        entry.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    Kernel::CPtr<PhotowellItem> selected = m_selected >= 0 ? m_entries[m_selected].item : nullptr;
    {
        std::lock_guard<std::mutex> hold(m_listLock);
        // The upper bound puts a new entry after those that compare equal to it.
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                         [this](const Entry& a, const Entry& b) { return Less(a, b); });
        m_entries.insert(at, entry);
    }
    // An insertion before the selected entry moves it down by one, so its index is searched again.
    if (selected)
        for (int i = 0; i < int(m_entries.size()); ++i)
            if (m_entries[i].item == selected)
                m_selected = i;
    UpdateScroll();
}

void AlbumWnd::DeleteAll()
{
    {
        std::lock_guard<std::mutex> hold(m_listLock);
        m_entries.clear();
    }
    m_selected = -1;
    m_scroll = 0;
    UpdateScroll();
}

// Returns a snapshot of the listed items and leaves the selection alone, in spite of the name. The
// references in it keep the items alive even if the list is emptied afterwards.
std::vector<Kernel::CPtr<PhotowellItem>> AlbumWnd::SelectAll() const
{
    std::lock_guard<std::mutex> hold(m_listLock);
    std::vector<Kernel::CPtr<PhotowellItem>> items;
    items.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        items.push_back(entry.item);
    return items;
}

int AlbumWnd::GetCount() const { return int(m_entries.size()); }

// Null for an index outside the list. The pointer carries no reference, so a caller that keeps it
// beyond the entry's life must take its own.
PhotowellItem* AlbumWnd::GetItem(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[index].item.Get() : nullptr;
}

// An index outside the list clears the selection. Selecting the current index again does nothing,
// so the parent hears of real changes and not of repeated clicks.
void AlbumWnd::Select(int index)
{
    if (index < -1 || index >= int(m_entries.size()))
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    if (GetSafeHwnd() != nullptr) {
        if (index >= 0) {
            const CRect rect = ItemRect(index);
            CRect client;
            GetClientRect(&client);
            // Scrolls just far enough to bring the item into view: a bottom edge at 450 in a
            // window 400 high adds 50.
            if (rect.top < 0)
                m_scroll += rect.top;
            else if (rect.bottom > client.bottom)
                m_scroll += rect.bottom - client.bottom;
            UpdateScroll();
        }
        Invalidate();
    }
    // Sent last, so that a parent asking for the selection or scroll position sees the new state.
    Notify(kAlbumSelectionChanged);
}

void AlbumWnd::SetLoD(int lod)
{
    // The value 4 is taken as the detailed view too; other values give posters. The scroll offset
    // restarts at the top because the two views have different heights.
    m_lod = lod == AlbumLoDDetailed || lod == 4 ? AlbumLoDDetailed : AlbumLoDMedium;
    m_scroll = 0;
    UpdateScroll();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void AlbumWnd::SetSortKey(int key)
{
    // Keys outside the range from SortName to SortModified fall back to sorting by name.
    m_sortKey = key >= SortName && key <= SortModified ? key : SortName;
    Sort();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void AlbumWnd::SetSortAscending(bool ascending)
{
    m_ascending = ascending;
    Sort();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Maps a slider position onto the item width. Position 5 of 0 to 10 gives zoom 50, width 48 + 208
// * 50 / 100 = 152 and height 170. An empty or reversed range is ignored, which also avoids
// dividing by zero.
void AlbumWnd::SetItemDimFromZoom(int position, int low, int high)
{
    if (high <= low)
        return;
    position = std::clamp(position, low, high);
    m_zoom = (position - low) * 100 / (high - low);
    const int width = kMinItem + (kMaxItem - kMinItem) * m_zoom / 100;
    m_itemDim = CSize(width, width + kTextHeight);
    UpdateScroll();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    Notify(kAlbumZoomChanged);
}

void AlbumWnd::SetItemDim(CSize dim)
{
    const int width = std::clamp(int(dim.cx), kMinItem, kMaxItem);
    m_itemDim = CSize(width, width + kTextHeight);
    // The inverse of the mapping in SetItemDimFromZoom: a width of 152 gives 104 * 100 / 208 = 50.
    m_zoom = (width - kMinItem) * 100 / (kMaxItem - kMinItem);
}

int AlbumWnd::Columns() const
{
    CRect client;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    // One gap stands before the first column and one after each: 500 pixels with items 152 wide
    // give 492 / 160 = 3. The result is at least 1, even without a window, because ItemRect and
    // ContentHeight divide by it.
    return std::max(1, int((client.Width() - kGap) / (m_itemDim.cx + kGap)));
}

// Client coordinates of an item with the scroll offset taken off, so parts above the window have
// negative values.
CRect AlbumWnd::ItemRect(int index) const
{
    if (m_lod == AlbumLoDDetailed) {
        CRect client;
        GetClientRect(&client);
        // The added row leaves room for the column titles.
        const int top = kRowHeight * (index + 1) - m_scroll;
        return CRect(0, top, client.right, top + kRowHeight);
    }
    const int columns = Columns();
    // With 3 columns of items 152 by 170, index 4 is in column 1 of row 1, at x = 8 + 160 = 168
    // and y = 8 + 178 = 186 before scrolling.
    const int x = kGap + (index % columns) * (m_itemDim.cx + kGap);
    const int y = kGap + (index / columns) * (m_itemDim.cy + kGap) - m_scroll;
    return CRect(x, y, x + m_itemDim.cx, y + m_itemDim.cy);
}

int AlbumWnd::ContentHeight() const
{
    const int count = int(m_entries.size());
    if (m_lod == AlbumLoDDetailed)
        return kRowHeight * (count + 1);
    const int columns = Columns();
    // Rounds up, so a part-filled last row counts: 7 items in 3 columns take 3 rows.
    const int rows = (count + columns - 1) / columns;
    return kGap + rows * (m_itemDim.cy + kGap);
}

// Clamps the scroll offset to the content and passes it to the scroll bar. Callers may therefore
// add to or take from m_scroll freely and leave the limits to this call.
void AlbumWnd::UpdateScroll()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // Content that fits in the window gives a range of zero, which brings the offset back to the
    // top.
    const int range = std::max(0, ContentHeight() - int(client.Height()));
    m_scroll = std::clamp(m_scroll, 0, range);
    SCROLLINFO info { sizeof info };
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = ContentHeight();
    info.nPage = UINT(client.Height());
    info.nPos = m_scroll;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

int AlbumWnd::HitTest(CPoint point) const
{
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (ItemRect(i).PtInRect(point))
            return i;
    return -1;
}

// Does nothing without a window or parent. SendMessage returns after the parent has handled the
// code, so the parent may already have changed the list by then.
void AlbumWnd::Notify(UINT code)
{
    CWnd* pParent = GetSafeHwnd() != nullptr ? GetParent() : nullptr;
    if (pParent == nullptr)
        return;
    NMHDR header {};
    header.hwndFrom = m_hWnd;
    header.idFrom = UINT_PTR(GetDlgCtrlID());
    header.code = code;
    pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void AlbumWnd::DrawPoster(CDC& dc, const Entry& entry, const CRect& rect, bool selected) const
{
    const PhotowellItem& item = *entry.item;
    CRect picture(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - kTextHeight);
    if (selected)
        dc.FillSolidRect(rect, ::GetSysColor(COLOR_HIGHLIGHT));
    Kernel::CPtr<QuarnGDI::CLtBitmap> preview = item.GetPreview();
    if (preview && preview->IsValid()) {
        const int w = preview->Width(), h = preview->Height();
        // The smaller ratio makes the whole preview fit with its proportions kept: 296 by 150 in a
        // space of 148 by 150 scales by 0.5 to 148 by 75. At least one pixel is kept each way for
        // very thin pictures.
        const double scale = std::min(double(picture.Width()) / w, double(picture.Height()) / h);
        const int dw = std::max(1, int(w * scale)), dh = std::max(1, int(h * scale));
        const CRect place(picture.CenterPoint().x - dw / 2, picture.CenterPoint().y - dh / 2,
                          picture.CenterPoint().x - dw / 2 + dw, picture.CenterPoint().y - dh / 2 + dh);
        dc.FillSolidRect(place, RGB(255, 255, 255));
        std::vector<DWORD> pixels;
        preview->GetARGB(pixels);
        // Transparent pixels show over white; a picture without alpha is
        // opaque whatever its fourth byte holds.
        const bool alphaUsed = preview->HasAlpha();
        for (DWORD& pixel : pixels) {
            const DWORD alpha = alphaUsed ? pixel >> 24 : 255;
            if (!alphaUsed)
                pixel |= 0xFF000000;
            if (alpha == 255)
                continue;
            // Mixes one channel with white by its alpha: a black channel at alpha 128 becomes 255
            // * 127 / 255 = 127.
            auto blend = [alpha](DWORD c) { return (c * alpha + 255 * (255 - alpha)) / 255; };
            pixel = 0xFF000000 | (blend((pixel >> 16) & 0xFF) << 16) | (blend((pixel >> 8) & 0xFF) << 8)
                | blend(pixel & 0xFF);
        }
        // Posters are drawn smoothed: the preview is averaged down to its
        // place, so that thin lines stay visible as grey.
        int sw = w, sh = h;
        // Just shrinking is done here; a preview smaller than its place keeps its size and is
        // enlarged by StretchDIBits.
        if (dw < w || dh < h) {
            pixels = BoxShrink(pixels, w, h, dw, dh);
            sw = dw;
            sh = dh;
        }
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = sw;
        // A negative height tells GDI that the first row in memory is the top one.
        info.bmiHeader.biHeight = -sh;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc.SetStretchBltMode(HALFTONE);
        ::StretchDIBits(dc.GetSafeHdc(), place.left, place.top, dw, dh, 0, 0, sw, sh, pixels.data(), &info,
                        DIB_RGB_COLORS, SRCCOPY);
        CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
        dc.FrameRect(place, &frame);
    } else {
        CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
        dc.FrameRect(picture, &frame);
    }
    CRect text(rect.left, rect.bottom - kTextHeight, rect.right, rect.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.DrawText(ShownName(item), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void AlbumWnd::DrawRow(CDC& dc, const Entry& entry, const CRect& rect, bool selected) const
{
    const PhotowellItem& item = *entry.item;
    if (selected)
        dc.FillSolidRect(rect, ::GetSysColor(COLOR_HIGHLIGHT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CString size;
    // Rounds up to whole kilobytes, so a file of 1 byte shows as 1 KB.
    size.Format(L"%llu KB", (entry.size + 1023) / 1024);
    CString pages;
    if (item.GetSummary().pages > 0)
        pages.Format(L"%d", item.GetSummary().pages);
    const CString cells[] = { ShownName(item), Extension(item.GetPath()).MakeUpper(), size, pages,
                              DateText(item.GetSummary().created), DateText(item.GetSummary().saved) };
    // Percentages of the row width, which must match those of the titles in OnPaint or the columns
    // no longer line up. In a row 800 wide the first column takes 240 pixels, 4 of them left free
    // after the text.
    const int widths[] = { 30, 10, 12, 8, 20, 20 };
    int x = rect.left + 4;
    for (int i = 0; i < 6; ++i) {
        const int w = rect.Width() * widths[i] / 100;
        CRect cell(x, rect.top, x + w - 4, rect.bottom);
        dc.DrawText(cells[i], cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        x += w;
    }
}

void AlbumWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    CFont* pOld = dc.SelectObject(GetParent() != nullptr ? GetParent()->GetFont() : nullptr);
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> hold(m_listLock);
        // Drawing works on a copy, so the lock is not held during the slow part and the loop is
        // not disturbed by changes to the list.
        entries = m_entries;
    }
    if (m_lod == AlbumLoDDetailed) {
        // The column titles over the rows.
        CRect header(0, 0, client.right, kRowHeight);
        dc.FillSolidRect(header, ::GetSysColor(COLOR_BTNFACE));
        static const wchar_t* titles[] = { L"Document Name", L"Document Type", L"File Size",
                                          L"Pages", L"Date Created", L"Date Modified" };
        const int widths[] = { 30, 10, 12, 8, 20, 20 };
        int x = 4;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        for (int i = 0; i < 6; ++i) {
            const int w = client.Width() * widths[i] / 100;
            CRect cell(x, 0, x + w - 4, kRowHeight);
            dc.DrawText(titles[i], cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            x += w;
        }
    }
    for (int i = 0; i < int(entries.size()); ++i) {
        const CRect rect = ItemRect(i);
        if (rect.bottom < 0 || rect.top > client.bottom)
            continue;
        if (m_lod == AlbumLoDDetailed) {
            // A row reaching up into the title band is left out, as it would paint over the titles
            // drawn before it.
            if (rect.top < kRowHeight)
                continue;
            DrawRow(dc, entries[i], rect, i == m_selected);
        } else {
            DrawPoster(dc, entries[i], rect, i == m_selected);
        }
    }
    if (pOld != nullptr)
        dc.SelectObject(pOld);
}

// OnPaint fills the whole client area itself; erasing first would add flicker.
BOOL AlbumWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void AlbumWnd::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    Select(HitTest(point));
}

void AlbumWnd::OnLButtonDblClk(UINT, CPoint point)
{
    const int index = HitTest(point);
    // Selecting first means that the parent learns of the new selection before it is asked to open
    // the item.
    Select(index);
    if (index >= 0)
        Notify(kAlbumOpenItem);
}

void AlbumWnd::OnRButtonUp(UINT, CPoint point)
{
    const int index = HitTest(point);
    // A click beside the items keeps the selection, and the parent still gets the menu request.
    if (index >= 0)
        Select(index);
    Notify(kAlbumContextMenu);
}

void AlbumWnd::OnKeyDown(UINT nChar, UINT, UINT)
{
    const int count = GetCount();
    if (count == 0)
        return;
    // Up and down move by a whole row of posters, or by one line in the detailed view.
    const int step = m_lod == AlbumLoDDetailed ? 1 : Columns();
    int at = m_selected;
    switch (nChar) {
    case VK_LEFT: at = std::max(0, at - 1); break;
    case VK_RIGHT: at = std::min(count - 1, at + 1); break;
    case VK_UP: at = std::max(0, at - step); break;
    // With nothing selected the index is -1, and adding a step of 3 would land on the third item;
    // the first is taken instead. The other arrows reach 0 through their limits.
    case VK_DOWN: at = at < 0 ? 0 : std::min(count - 1, at + step); break;
    case VK_HOME: at = 0; break;
    case VK_END: at = count - 1; break;
    case VK_RETURN:
        if (m_selected >= 0)
            Notify(kAlbumOpenItem);
        return;
    default: return;
    }
    Select(at);
}

void AlbumWnd::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    const int line = m_lod == AlbumLoDDetailed ? kRowHeight : m_itemDim.cy / 2;
    switch (code) {
    case SB_LINEUP: m_scroll -= line; break;
    case SB_LINEDOWN: m_scroll += line; break;
    case SB_PAGEUP: m_scroll -= client.Height(); break;
    case SB_PAGEDOWN: m_scroll += client.Height(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: m_scroll = int(pos); break;
    default: return;
    }
    // Takes back any step that went past either end.
    UpdateScroll();
    Invalidate();
}

BOOL AlbumWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    // One wheel notch moves three rows, or half an item height among posters; turning away from
    // the user scrolls up.
    m_scroll -= delta / WHEEL_DELTA * (m_lod == AlbumLoDDetailed ? 3 * kRowHeight : m_itemDim.cy / 2);
    UpdateScroll();
    Invalidate();
    return TRUE;
}

void AlbumWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The width decides the number of poster columns, so a resize can change the content height as
    // well as the page size.
    UpdateScroll();
    Invalidate();
}

// Keeps a dialog from using the arrow keys to move the focus, so that they reach OnKeyDown.
UINT AlbumWnd::OnGetDlgCode() { return DLGC_WANTARROWS; }

} // namespace Album
} // namespace QuarnUiGdi
