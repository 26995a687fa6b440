/*
 * Paints a cell from a kept bitmap and has that bitmap made later through a queue shared by the
 * cells. Paint queues the task, DoIdleWork draws into a new bitmap and Repaint invalidates the
 * cell, so that the next Paint can copy it. The cell and the queued call share the task object, so
 * either may go first.
 */
#include "dialogs/controls/IdleDrawingSwatchCell.h"

#include <utility>

namespace {

CIdleDrawingSwatchCell::IdleQueue& Queue()
{
    static CIdleDrawingSwatchCell::IdleQueue queue;
    return queue;
}

} // namespace

void CIdleDrawingSwatchCell::SetIdleQueue(IdleQueue queue) { Queue() = std::move(queue); }

CIdleDrawingSwatchCell::CIdleDrawingSwatchCell(QUISwatchWnd* pSwatch) : m_pSwatch(pSwatch) {}

CIdleDrawingSwatchCell::~CIdleDrawingSwatchCell()
{
    if (m_pending)
        m_pending->cell = nullptr;
}

void CIdleDrawingSwatchCell::Paint(CDC& dc, const CRect& rect)
{
    const int width = rect.Width(), height = rect.Height();
    if (m_picture && (width != m_width || height != m_height))
        m_picture.reset();
    // With a task pending a new size is not taken over: the picture comes out at the old size, and
    // the paint that follows drops it and queues again.
    if (!m_picture && !m_pending && Queue()) {
        m_width = width;
        m_height = height;
        m_pending = std::make_shared<Task>(Task { this });
        Queue()([task = m_pending] {
            if (task->cell)
                task->cell->DoIdleWork();
        });
    }
    if (!m_picture) {
        DrawPlaceholder(dc, rect);
        return;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc)) {
        DrawPlaceholder(dc, rect);
        return;
    }
    CBitmap* pOld = memory.SelectObject(m_picture.get());
    dc.BitBlt(rect.left, rect.top, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(pOld);
}

void CIdleDrawingSwatchCell::DrawPlaceholder(CDC& dc, const CRect& rect) { dc.FillSolidRect(rect, RGB(255, 255, 255)); }

void CIdleDrawingSwatchCell::DoIdleWork()
{
    // Cleared before the checks, so that after an early return the next paint can queue the work
    // again.
    m_pending.reset();
    if (m_picture || m_width <= 0 || m_height <= 0 || !m_pSwatch || !m_pSwatch->GetSafeHwnd() ||
        !m_pSwatch->IsWindowVisible())
        return;
    CClientDC screen(m_pSwatch);
    CDC memory;
    auto picture = std::make_shared<CBitmap>();
    if (!memory.CreateCompatibleDC(&screen) || !picture->CreateCompatibleBitmap(&screen, m_width, m_height))
        return;
    CBitmap* pOld = memory.SelectObject(picture.get());
    const bool drawn = DrawPicture(memory, CRect(0, 0, m_width, m_height));
    // The bitmap must leave this DC before it is kept, because Paint selects it into another one.
    memory.SelectObject(pOld);
    if (!drawn)
        return;
    m_picture = std::move(picture);
    Repaint();
}

void CIdleDrawingSwatchCell::Repaint()
{
    // The cell does not know its own index, so the swatch is searched for it; a cell no longer in
    // the swatch repaints nothing.
    for (int i = 0; i < m_pSwatch->GetCount(); ++i)
        if (m_pSwatch->CellFromIndex(i) == this) {
            const CRect rect = m_pSwatch->GetCellRect(i);
            m_pSwatch->InvalidateRect(&rect, FALSE);
            return;
        }
}
