/*
 * Places a preview inside a rectangle of the parent window, with no window of its own. The
 * rectangle's corner is combined with the view transform for the handler, and repaints go through
 * the parent.
 */
#include <AVPreview/VideoPreviewRect.h>

#include "engine/preview/VideoWindowHandler.h"

#include <afxwin.h>

namespace QuarnAV {

void CVideoPreviewRect::OnParentCreate(CWnd* parent, unsigned)
{
    m_parent = parent ? parent->GetSafeHwnd() : nullptr;
}

void CVideoPreviewRect::GetRect(CRect* rect)
{
    if (rect)
        *rect = m_rect;
}

void CVideoPreviewRect::MoveRect(const CRect& rect, bool repaint)
{
    // Invalidated before and after the change, so that both the area left and the area entered are
    // repainted.
    if (repaint)
        Invalidate();
    m_rect = rect;
    UpdateTransform(false);
    if (repaint)
        Invalidate();
}

void CVideoPreviewRect::SetViewTransform(const Q2DLtGeneral& transform, bool repaint)
{
    m_view = transform;
    UpdateTransform(repaint);
}

void CVideoPreviewRect::UpdateTransform(bool repaint)
{
    if (!m_handler)
        return;
    // Works on a copy, so offsets do not pile up in m_view. With an identity view and a rectangle
    // at (40, 30), the image origin lands at (40, 30).
    Q2DLtGeneral placed(m_view);
    placed += Q2DLtGeneral(1, 0, m_rect.left, 0, 1, m_rect.top);
    m_handler->SetViewTransform(placed, repaint);
}

void CVideoPreviewRect::Invalidate()
{
    if (m_parent && ::IsWindow(m_parent))
        ::InvalidateRect(m_parent, &m_rect, FALSE);
}

void CVideoPreviewRect::OnParentPaint(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(rect);
    dc->SelectStockObject(NULL_BRUSH);
}

} // namespace QuarnAV
