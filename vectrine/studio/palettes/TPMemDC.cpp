/*
 * Collects drawing in a bitmap that the destructor copies to the target, which must therefore
 * outlive this object.
 */
#include "studio/palettes/TPMemDC.h"

#include <algorithm>

CTPMemDC::CTPMemDC(CDC* pTarget, const CRect& rect) : m_pTarget(pTarget), m_rect(rect)
{
    CreateCompatibleDC(pTarget);
    // An empty rectangle still gets a bitmap of 1 by 1.
    m_bitmap.CreateCompatibleBitmap(pTarget, std::max(1, rect.Width()), std::max(1, rect.Height()));
    m_pOldBitmap = SelectObject(&m_bitmap);
    // The bitmap's origin is the rectangle's corner.
    SetWindowOrg(rect.left, rect.top);
}

CTPMemDC::~CTPMemDC()
{
    m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
    SelectObject(m_pOldBitmap);
}
