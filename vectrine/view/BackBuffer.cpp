/*
 * Lends a paint a memory device that lives from Begin to End, while the bitmap behind it is kept
 * between paints. A Begin that returned a device needs its End before the next Begin.
 */
#include "view/BackBuffer.h"

// The device goes first, because the base class can't delete a bitmap that is still selected into
// one.
BackBuffer::~BackBuffer()
{
    if (m_memory.GetSafeHdc() != nullptr)
        m_memory.DeleteDC();
}

CDC* BackBuffer::Begin(CDC& paint, const CRect& client)
{
    paint.GetClipBox(&m_clipBox);
    m_clipBox.right += 2;
    m_clipBox.bottom += 2;
    if (GetSafeHandle() == nullptr || client.Width() != m_width || client.Height() != m_height) {
        DeleteObject();
        m_width = client.Width();
        m_height = client.Height();
        if (m_width <= 0 || m_height <= 0 || !CreateCompatibleBitmap(&paint, m_width, m_height))
            return nullptr;
    }
    if (!m_memory.CreateCompatibleDC(&paint))
        return nullptr;
    m_pOld = m_memory.SelectObject(this);
    if (m_clip.CreateRectRgnIndirect(&m_clipBox))
        m_memory.SelectClipRgn(&m_clip);
    return &m_memory;
}

void BackBuffer::End(CDC& paint)
{
    if (m_memory.GetSafeHdc() == nullptr)
        return;
    paint.BitBlt(m_clipBox.left, m_clipBox.top, m_clipBox.Width(), m_clipBox.Height(), &m_memory, m_clipBox.left,
                 m_clipBox.top, SRCCOPY);
    // Deselecting frees the bitmap for a later resize.
    m_memory.SelectObject(m_pOld);
    m_pOld = nullptr;
    m_memory.DeleteDC();
    m_clip.DeleteObject();
}
