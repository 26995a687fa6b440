// Windows' pixels shared between threads, and the DCs that draw into them.
#include "GdiInternal.h"

#include <memoryapi.h>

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

// A window's pixels, white once Image has filled them. A screen's worth is
// megabytes, every byte of it touched at once: such an image lies on large
// pages, which fault once each rather than once every four kilobytes.
QImage NewImage(const QSize &size)
{
    const size_t row = size_t(size.width()) * 4, bytes = row * size_t(size.height());
    const size_t large = GetLargePageMinimum();
    constexpr size_t kMostOnLargePages = size_t(1) << 30;
    if (bytes >= large && bytes <= kMostOnLargePages) {
        const size_t pages = (bytes + large - 1) / large * large;
        if (void *p = VirtualAlloc(nullptr, pages, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) {
            QImage image(static_cast<uchar *>(p), size.width(), size.height(), qsizetype(row), QImage::Format_RGB32,
                         [](void *pages) { VirtualFree(pages, 0, MEM_RELEASE); }, p);
            if (!image.isNull()) return image;
            VirtualFree(p, 0, MEM_RELEASE);
        }
    }
    return QImage(size, QImage::Format_RGB32);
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
        QImage image = NewImage(m_size);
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
