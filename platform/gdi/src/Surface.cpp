// Windows' pixels shared between threads, and the DCs that draw into them.
#include "GdiInternal.h"

#include <algorithm>
#include <cstring>

namespace VnGdi {

namespace {

void FillRows(QImage &image, int top, int bottom, int left, int right)
{
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(row + left, row + right, QRgb(0xFFFFFFFF));
    }
}

}  // namespace

void WindowSurface::Resize(const QSize &size)
{
    const QSize wanted(std::max(0, size.width()), std::max(0, size.height()));
    if (wanted == m_size) return;
    m_size = wanted;
    m_kept = m_kept.intersected(QRect(QPoint(0, 0), wanted));
}

QImage &WindowSurface::Image()
{
    if (m_image.size() == m_size && m_kept == m_image.rect()) return m_image;
    if (m_size.isEmpty()) {
        m_image = QImage();
        m_kept = QRect();
        return m_image;
    }
    const QRect kept = m_kept;
    if (m_image.size() != m_size) {
        QImage image(m_size, QImage::Format_RGB32);
        if (image.isNull()) {
            // No memory for it: the window shows nothing until a size that fits.
            m_image = QImage();
            m_kept = QRect();
            return m_image;
        }
        if (!kept.isEmpty()) {
            const size_t bytes = size_t(kept.width()) * 4;
            for (int y = kept.top(); y <= kept.bottom(); ++y)
                std::memcpy(image.scanLine(y) + size_t(kept.left()) * 4, m_image.constScanLine(y) + size_t(kept.left()) * 4,
                            bytes);
        }
        m_image.swap(image);
    }
    // White where the pixels were not kept: above, beside and below.
    const int width = m_size.width(), height = m_size.height();
    if (kept.isEmpty()) {
        FillRows(m_image, 0, height, 0, width);
    } else {
        FillRows(m_image, 0, kept.top(), 0, width);
        FillRows(m_image, kept.top(), kept.bottom() + 1, 0, kept.left());
        FillRows(m_image, kept.top(), kept.bottom() + 1, kept.right() + 1, width);
        FillRows(m_image, kept.bottom() + 1, height, 0, width);
    }
    m_kept = m_image.rect();
    return m_image;
}

}  // namespace VnGdi
