/*
 * Collects drawing in a bitmap the size of the rectangle and copies it to the target DC in one
 * step when the object is destroyed.
 */
#include <QUI/MemoryDC.h>

#include <algorithm>

QUIMemoryDC::QUIMemoryDC(CDC* dc, const CRect& rect) : m_target(dc), m_rect(rect)
{
    CreateCompatibleDC(dc);
    m_bitmap.CreateCompatibleBitmap(dc, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
    m_oldBitmap = SelectObject(&m_bitmap);
    // Callers draw in the target's own coordinates: this origin maps rect.left, rect.top to bitmap
    // pixel 0, 0.
    SetWindowOrg(m_rect.left, m_rect.top);
    SelectObject(dc->GetCurrentFont());
    SetTextColor(dc->GetTextColor());
}

QUIMemoryDC::~QUIMemoryDC()
{
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
}
