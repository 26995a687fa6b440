#include <vngdi.h>
#include <QuarnGDI/contexts/Renderer.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <vngdi_backend.h>
#include "GDIInternal.h"
#include "TilePool.h"
#include <QuarnGDI/colour/GDIColourTransform.h>

#include <QImage>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <thread>
#include <cstring>

namespace QuarnGDI {

// The invalid region (and the part of it to erase) in buffer pixels, and the
// image the bitmap DC draws into: the buffer's own pixels, not a copy.
struct CScreenRC::CImpl {
    QRegion invalid;
    QRegion erase;
    QImage image;
    HDC bitmapDC = nullptr;
};

namespace {

QRect ToQRect(const CRect &r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect ToCRect(const QRect &r)
{
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

}  // namespace

CScreenRC::CScreenRC(int nColourOrder)
    : CRenderContextStack(static_cast<CBitmapRC *>(this)), m_impl(std::make_unique<CImpl>()),
      m_colourOrder(nColourOrder), m_screenRect(0, 0, 1, 1)
{
    // What is about a pixel on screen is drawn from its box.
    SetTakesTinyShapes(true);
    ResizeBuffer(1, 1);
    // Nothing is drawn yet: what a later size keeps of this must be drawn too.
    InvalidateAll(TRUE);
}

CScreenRC::~CScreenRC()
{
    if (m_impl->bitmapDC) ::DeleteDC(m_impl->bitmapDC);
}

void CScreenRC::ResizeBuffer(int width, int height)
{
    // One buffer, reshaped: what both sizes show stays where it is, the
    // memory grows only past the largest size so far, and only the new
    // pixels are erased. A view passes through many sizes while it opens.
    const bool had = m_bitmap && m_bitmap->IsValid() && m_bitmap->GetBitsPerPixel() == 32 &&
                     m_bitmap->GetColourOrder() == Kernel::ColourOrder_BGR && m_bitmap->GetRefCount() == 1;
    const int oldWidth = had ? int(m_bitmap->Width()) : 0, oldHeight = had ? int(m_bitmap->Height()) : 0;
    if (had) {
        if (!m_bitmap->Reshape(width, height)) return;
    } else {
        Kernel::CPtr<CLtBitmap> fresh(new CLtBitmap);
        if (!fresh->Create(width, height, 32)) return;
        m_bitmap = fresh;
    }
    const int w = std::min(width, oldWidth), h = std::min(height, oldHeight);
    QRegion fresh(0, 0, width, height);
    fresh -= QRegion(0, 0, w, h);
    const bool ownClip = HasClipRect();
    const CRect clip = GetClipRect();
    for (const QRect &r : fresh) {
        SetClipRect(ToCRect(r));
        Clear(m_eraseColour, 255);
    }
    ownClip ? SetClipRect(clip) : ResetClipRect();
    if (had) {
        // What both sizes show stays; the rest must be drawn.
        m_impl->invalid = (m_impl->invalid & QRect(0, 0, width, height)) | fresh;
        m_impl->erase = (m_impl->erase & QRect(0, 0, width, height)) | fresh;
    }
    SyncImage();
}

void CScreenRC::SyncImage() const
{
    // The buffer may have been made anew (Create) or handed away (DetachLtBitmap).
    const bool valid = m_bitmap && m_bitmap->IsValid() && m_bitmap->GetBitsPerPixel() == 32;
    const BYTE *bits = valid ? m_bitmap->GetBits(CPoint(0, 0)) : nullptr;
    QImage &image = m_impl->image;
    if (bits && image.constBits() == bits && image.width() == m_bitmap->Width() && image.height() == m_bitmap->Height())
        return;
    if (!bits) {
        if (m_impl->bitmapDC) ::DeleteDC(m_impl->bitmapDC);
        m_impl->bitmapDC = nullptr;
        image = QImage();
        return;
    }
    image = QImage(const_cast<BYTE *>(bits), m_bitmap->Width(), m_bitmap->Height(), m_bitmap->GetRowByteInc(),
                   QImage::Format_ARGB32_Premultiplied);
    if (m_impl->bitmapDC) VnGdi::SetImageDCTarget(m_impl->bitmapDC, &image);
}

BOOL CScreenRC::SetScreenRect(const CRect &rect)
{
    CRect r = rect;
    r.NormalizeRect();
    if (r.Width() < 1) r.right = r.left + 1;
    if (r.Height() < 1) r.bottom = r.top + 1;
    // Sides past what a bitmap may have are held to it.
    r.right = r.left + std::min<LONG>(r.Width(), CLtBitmap::MaxSide);
    r.bottom = r.top + std::min<LONG>(r.Height(), CLtBitmap::MaxSide);
    if (r.Width() != m_screenRect.Width() || r.Height() != m_screenRect.Height() || !m_bitmap) {
        ResizeBuffer(r.Width(), r.Height());
        if (!m_bitmap || m_bitmap->Width() != r.Width() || m_bitmap->Height() != r.Height()) return FALSE;
    }
    m_screenRect = r;
    return TRUE;
}

void CScreenRC::SetTileSize(int nSize)
{
    m_tileSize = Detail::ClampInt(nSize, 16, 4096);
}

void CScreenRC::SetTileAspect(double widthOverHeight)
{
    // Within a half of square, the shape gains too little to leave it.
    constexpr double kNearSquare = 1.5, kMost = 16;
    if (!std::isfinite(widthOverHeight) || !(widthOverHeight > 0))
        m_tileAspect = 1.0;
    else if (!(widthOverHeight > 1 / kNearSquare && widthOverHeight < kNearSquare))
        m_tileAspect = widthOverHeight > 1 ? std::min(widthOverHeight, kMost) : std::max(widthOverHeight, 1 / kMost);
    else
        m_tileAspect = 1.0;
}

void CScreenRC::AddInvalidRect(const CRect &worldRect, BOOL bErase)
{
    CRect r = worldRect;
    r.NormalizeRect();
    if (r.IsRectEmpty()) return;
    GetDeviceTransform().ApplyToMaxRect(r);
    AddInvalidDeviceRect(r, bErase);
}

void CScreenRC::AddInvalidDeviceRect(const CRect &rect, BOOL bErase)
{
    CRect r = rect;
    r.NormalizeRect();
    CRect clipped;
    const CRect all = GetDeviceRect();
    if (!clipped.IntersectRect(&r, &all)) return;
    m_impl->invalid |= ToQRect(clipped);
    if (bErase) m_impl->erase |= ToQRect(clipped);
}

void CScreenRC::InvalidateAll(BOOL bErase)
{
    AddInvalidDeviceRect(GetDeviceRect(), bErase);
}

void CScreenRC::RemoveInvalidRegions()
{
    m_impl->invalid = QRegion();
    m_impl->erase = QRegion();
}

BOOL CScreenRC::HasInvalidRegions() const
{
    return !m_impl->invalid.isEmpty();
}

CRect CScreenRC::GetInvalidBounds() const
{
    return m_impl->invalid.isEmpty() ? CRect() : ToCRect(m_impl->invalid.boundingRect());
}

BOOL CScreenRC::IsPixelInvalid(int x, int y) const
{
    return m_impl->invalid.contains(QPoint(x, y));
}

// One tile of an update: where it is drawn, and the region's rectangles in
// it when the region covers it only in part (empty when wholly).
struct CScreenRC::CTileJob {
    CRect bounds;
    std::vector<CRect> rects;
    std::vector<CRect> erase;  // to erase first
};

int CScreenRC::GetRenderThreads() const
{
    const int cores = Detail::CTilePool::AllowedCores();
    return m_renderThreads == 0 ? cores : std::min(m_renderThreads, cores);
}

void CScreenRC::RunOnRenderThreads(int count, const std::function<void(int)> &job) const
{
    Detail::CTilePool::Shared().Run(count, GetRenderThreads(), job);
}

BOOL CScreenRC::UpdateInvalidRegions(CRenderer *pRenderer)
{
    CRenderer *renderer = pRenderer ? pRenderer : m_renderer;
    // A device clip the owner set (a pane's content) bounds every update.
    const bool ownClip = HasClipRect();
    const CRect clip = GetClipRect();
    const QRegion invalid = m_impl->invalid & ToQRect(clip);
    const QRegion erase = m_impl->erase & invalid;
    // What the renderer invalidates while drawing waits for the next update.
    RemoveInvalidRegions();
    if (invalid.isEmpty()) return FALSE;
    const QRect bounds = invalid.boundingRect();
    int tileWidth = m_tileSize, tileHeight = m_tileSize;
    int x0 = bounds.left() / tileWidth * tileWidth;
    if (m_tileAspect != 1.0) {
        const double k = std::sqrt(m_tileAspect);
        tileWidth = Detail::ClampInt(int(m_tileSize * k + 0.5), 4, 4096);
        tileHeight = Detail::ClampInt(int(m_tileSize / k + 0.5), 4, 4096);
        const int columns = std::max(1, bounds.width() / tileWidth);
        tileWidth = (bounds.width() + columns - 1) / columns;
        x0 = bounds.left();
    }
    const int y0 = bounds.top() / tileHeight * tileHeight;
    // The tiles are apart: each is erased, then drawn, as if one by one.
    std::vector<CTileJob> jobs;
    for (int ty = y0; ty <= bounds.bottom(); ty += tileHeight) {
        for (int tx = x0; tx <= bounds.right(); tx += tileWidth) {
            const QRegion part = invalid & QRect(tx, ty, tileWidth, tileHeight);
            if (part.isEmpty()) continue;
            CTileJob job;
            for (const QRect &e : erase & part) job.erase.push_back(ToCRect(e));
            job.bounds = ToCRect(part.boundingRect());
            // A tile the region covers only in part is clipped to exactly
            // that part, so that nothing outside the region changes.
            if (part.rectCount() != 1)
                for (const QRect &r : part) job.rects.push_back(ToCRect(r));
            jobs.push_back(std::move(job));
        }
    }
    const int threads = renderer ? std::min<int>(GetRenderThreads(), int(jobs.size())) : 1;
    if (threads > 1 && renderer->BeginConcurrentRender()) {
        try {
            RenderTilesAtOnce(renderer, jobs, threads);
        } catch (...) {
            renderer->EndConcurrentRender();
            ownClip ? SetClipRect(clip) : ResetClipRect();
            throw;
        }
        renderer->EndConcurrentRender();
    } else {
        for (const CTileJob &job : jobs) {
            for (const CRect &e : job.erase) {
                SetClipRect(e);
                Clear(m_eraseColour, m_eraseAlpha);
            }
            if (!renderer) continue;
            SetClipRect(job.bounds);
            if (!job.rects.empty()) PushDeviceClipRects(job.rects.data(), int(job.rects.size()));
            renderer->Render(this);
            if (!job.rects.empty()) PopClip();
        }
    }
    ownClip ? SetClipRect(clip) : ResetClipRect();
    return TRUE;
}

void CScreenRC::RenderTilesAtOnce(CRenderer *renderer, const std::vector<CTileJob> &jobs, int threads)
{
    // A colour transform builds its tables on first use: here, not on a worker.
    if (CGDIColourTransform *ct = GetColourTransform()) ct->TransformRGB(0);
    Detail::CTilePool::Shared().Run(int(jobs.size()), threads, [&](int index) {
        const CTileJob &job = jobs[size_t(index)];
        // A context of its own over the same pixels, set as this one is.
        CBitmapRC context(m_bitmap.Get());
        context.SetViewTransform(GetViewTransform());
        context.SetDrawMode(GetDrawMode());
        context.SetDrawQuality(CRenderContext::GetDrawQuality());
        context.SetRasterDpi(GetRasterDpi());
        context.SetColourTransform(GetColourTransform());
        context.SetBlendMode(GetBlendMode());
        context.SetBitmapSmoothing(GetBitmapSmoothing());
        context.SetFlags(GetFlags());
        context.SetTakesTinyShapes(TakesTinyShapes());
        for (const CRect &e : job.erase) {
            context.SetClipRect(e);
            context.Clear(m_eraseColour, m_eraseAlpha);
        }
        context.SetClipRect(job.bounds);
        CRenderContextStack stack(&context);
        stack.SetConcurrent(true);
        if (!job.rects.empty()) stack.PushDeviceClipRects(job.rects.data(), int(job.rects.size()));
        renderer->RenderPass(&stack, 0);
    });
    for (const CTileJob &job : jobs) {
        SetClipRect(job.bounds);
        if (!job.rects.empty()) PushDeviceClipRects(job.rects.data(), int(job.rects.size()));
        renderer->RenderPass(this, 1);
        if (!job.rects.empty()) PopClip();
    }
}

void CScreenRC::Erase()
{
    EraseAll(m_eraseColour, m_eraseAlpha);
}

void CScreenRC::Erase(COLORREF colour)
{
    EraseAll(colour, 255);
}

void CScreenRC::EraseAll(COLORREF colour, BYTE alpha)
{
    const bool ownClip = HasClipRect();
    const CRect clip = GetClipRect();
    ResetClipRect();
    Clear(colour, alpha);
    if (ownClip) SetClipRect(clip);
}

void CScreenRC::Scroll(int dx, int dy)
{
    if (!m_bitmap || !m_bitmap->IsValid() || (dx == 0 && dy == 0)) return;
    const int w = m_bitmap->Width(), h = m_bitmap->Height();
    const QRect all(0, 0, w, h);
    // In 64 bits: a scroll by the most negative int has no 32-bit magnitude.
    if (std::llabs((long long)dx) >= w || std::llabs((long long)dy) >= h) {
        InvalidateAll(TRUE);
        return;
    }
    // Rows move in the order that never reads a row already overwritten.
    const int rowBytes = (w - std::abs(dx)) * 4;
    const int srcX = dx >= 0 ? 0 : -dx, dstX = dx >= 0 ? dx : 0;
    auto moveRow = [&](int y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= h) return;
        std::memmove(m_bitmap->GetBits(CPoint(dstX, y)), m_bitmap->GetBits(CPoint(srcX, sy)), size_t(rowBytes));
    };
    if (dy > 0)
        for (int y = h - 1; y >= 0; --y) moveRow(y);
    else
        for (int y = 0; y < h; ++y) moveRow(y);
    m_impl->invalid = m_impl->invalid.translated(dx, dy) & all;
    m_impl->erase = m_impl->erase.translated(dx, dy) & all;
    QRegion uncovered(all);
    uncovered -= QRegion(all.translated(dx, dy) & all);
    m_impl->invalid |= uncovered;
    m_impl->erase |= uncovered;
}

HDC CScreenRC::BitmapDC() const
{
    SyncImage();
    if (!m_impl->bitmapDC && !m_impl->image.isNull()) m_impl->bitmapDC = VnGdi::CreateImageDC(&m_impl->image);
    return m_impl->bitmapDC;
}

HDC CScreenRC::AttachBitmapDC()
{
    HDC dc = BitmapDC();
    if (dc) ++m_bitmapDCUsers;
    return dc;
}

void CScreenRC::ReleaseBitmapDC()
{
    if (m_bitmapDCUsers > 0) --m_bitmapDCUsers;
}

HDC CScreenRC::GetBitmapDC() const
{
    return m_bitmapDCUsers > 0 ? BitmapDC() : nullptr;
}

HDC CScreenRC::DetachDeviceDC()
{
    HDC dc = m_deviceDC;
    m_deviceDC = nullptr;
    return dc;
}

HDC CScreenRC::GetDeviceDC() const
{
    return m_deviceDC ? m_deviceDC : GetBitmapDC();
}

CPoint CScreenRC::GetDeviceOrigin() const
{
    return m_deviceDC ? GetTarget() : CPoint(0, 0);
}

BOOL CScreenRC::UpdateDC(HDC hdc, const CRect *pClip)
{
    if (!hdc) hdc = m_deviceDC;
    HDC src = BitmapDC();
    if (!hdc || !src) return FALSE;
    CRect area = m_screenRect;
    if (pClip) {
        CRect clip = *pClip;
        clip.NormalizeRect();
        if (!area.IntersectRect(&area, &clip)) return TRUE;
    }
    return ::BitBlt(hdc, area.left, area.top, area.Width(), area.Height(), src, area.left - m_screenRect.left,
                    area.top - m_screenRect.top, SRCCOPY);
}

// ---- CLocalScreenRC -----------------------------------------------------------

CLocalScreenRC::CLocalScreenRC(HDC hdc, const CRect &rect, int nColourOrder) : CScreenRC(nColourOrder), m_hdc(hdc)
{
    SetScreenRect(rect);
    // World coordinates are the DC's.
    SetViewTransform(Q2DLtGeneral(1, 0, -GetScreenRect().left, 0, 1, -GetScreenRect().top));
    Erase(RGB(255, 255, 255));
    RemoveInvalidRegions();
    AttachBitmapDC();
}

CLocalScreenRC::CLocalScreenRC(const CRect &rect, int nColourOrder) : CLocalScreenRC(nullptr, rect, nColourOrder) {}

CLocalScreenRC::~CLocalScreenRC() = default;

BOOL CLocalScreenRC::UpdateDC()
{
    return CScreenRC::UpdateDC(m_hdc);
}

}  // namespace QuarnGDI
