/*
 * Offers a grid of small images cut from one bitmap strip and records the one clicked. The
 * constructor derives the entry count from the strip, and size, painting and hit test share the
 * same cell grid. A button release inside a cell stores the choice and closes the flyout, which
 * ends the tracking loop.
 */
#include <QUI/FlyoutBar.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QUIFlyoutBar, QUIFlyout)

namespace {

constexpr int kImageWidth = 16, kImageHeight = 15;

} // namespace

QUIFlyoutBar::QUIFlyoutBar(HBITMAP hStrip, int columns)
    : QUIFlyout(false, true), m_hStrip(hStrip), m_columns(std::max(columns, 1))
{
    BITMAP info {};
    // A strip 80 pixels wide holds 5 images.
    if (m_hStrip && ::GetObjectW(m_hStrip, sizeof(info), &info) == sizeof(info))
        m_entries = info.bmWidth / kImageWidth;
}

QUIFlyoutBar::~QUIFlyoutBar()
{
    // The strip belongs to this object from construction on.
    if (m_hStrip)
        ::DeleteObject(m_hStrip);
}

CSize QUIFlyoutBar::GetFlyoutSize() const
{
    const int columns = std::min(m_columns, std::max(m_entries, 1));
    // Rounds up: 7 entries in 3 columns need 3 rows.
    const int rows = std::max((m_entries + m_columns - 1) / m_columns, 1);
    // Two pixels of border on each side.
    return CSize(columns * kCellWidth + 4, rows * kCellHeight + 4);
}

int QUIFlyoutBar::EntryAt(CPoint point) const
{
    // Division rounds toward zero, so without this test a point on the border would count as part
    // of the first cell.
    if (point.x < 2 || point.y < 2)
        return -1;
    const int column = (point.x - 2) / kCellWidth, row = (point.y - 2) / kCellHeight;
    const int entry = row * m_columns + column;
    // The column test stops a point right of the grid from naming an entry of the next row.
    return column < m_columns && entry < m_entries ? entry : -1;
}

void QUIFlyoutBar::Choose(int entry)
{
    if (entry < 0 || entry >= m_entries)
        return;
    m_chosen = entry;
    Close();
}

void QUIFlyoutBar::Paint()
{
    PAINTSTRUCT paint;
    HDC hDC = ::BeginPaint(m_hWnd, &paint);
    HDC hSource = ::CreateCompatibleDC(hDC);
    HGDIOBJ hOld = ::SelectObject(hSource, m_hStrip);
    for (int entry = 0; entry < m_entries; ++entry) {
        const int x = 2 + (entry % m_columns) * kCellWidth, y = 2 + (entry / m_columns) * kCellHeight;
        ::BitBlt(hDC, x + (kCellWidth - kImageWidth) / 2, y + (kCellHeight - kImageHeight) / 2, kImageWidth,
                 kImageHeight, hSource, entry * kImageWidth, 0, SRCCOPY);
    }
    ::SelectObject(hSource, hOld);
    ::DeleteDC(hSource);
    ::EndPaint(m_hWnd, &paint);
}

LRESULT QUIFlyoutBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONUP: {
        const int entry = EntryAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (entry >= 0)
            Choose(entry);
        return 0;
    }
    default: return QUIFlyout::WindowProc(message, wParam, lParam);
    }
}
