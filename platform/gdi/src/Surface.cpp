// Windows' pixels shared between threads, and the DCs that draw into them.
#include "GdiInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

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

// A window's pixels are megabytes of fresh memory, all written when the
// window first shows. Mapped on their own, aligned to and asking for pages
// of two megabytes, first touching them faults once a large page rather than
// once every four kilobytes (on a virtual machine each small fault can cost
// tens of microseconds). Smaller images, or none mapped, come from the heap
// as usual; the layout is QImage's own either way (rows of width * 4 bytes).
constexpr size_t kLargePage = size_t(2) << 20;

struct MappedPixels {
    void *block;
    size_t size;
};

void UnmapPixels(void *info)
{
    auto *pixels = static_cast<MappedPixels *>(info);
    munmap(pixels->block, pixels->size);
    delete pixels;
}

QImage NewImage(const QSize &size)
{
    const size_t row = size_t(size.width()) * 4, bytes = row * size_t(size.height());
    if (bytes < kLargePage || bytes > SIZE_MAX / 2) return QImage(size, QImage::Format_RGB32);
    const size_t mappedSize = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    const size_t spare = mappedSize + kLargePage;
    void *map = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return QImage(size, QImage::Format_RGB32);
    char *const first = static_cast<char *>(map);
    char *const block = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(first) + kLargePage - 1) & ~(kLargePage - 1));
    if (block != first) munmap(first, size_t(block - first));
    if (block + mappedSize != first + spare) munmap(block + mappedSize, size_t(first + spare - (block + mappedSize)));
    madvise(block, mappedSize, MADV_HUGEPAGE);
    auto *info = new MappedPixels { block, mappedSize };
    QImage image(reinterpret_cast<uchar *>(block), size.width(), size.height(), qsizetype(row), QImage::Format_RGB32,
                 UnmapPixels, info);
    // Valid sizes and rows never make a null image; were one made, the block
    // is left to it rather than risk unmapping it twice.
    if (image.isNull()) return QImage(size, QImage::Format_RGB32);
    return image;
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
