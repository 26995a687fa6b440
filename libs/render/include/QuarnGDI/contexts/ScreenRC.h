// CScreenRC: the double-buffered screen of a window. Its buffer is a bitmap
// context over the window's client area (or any rectangle of a DC), and it
// is its own render-context stack, so that sessions open on it directly.
//
// Whatever changes on screen is added to its invalid region first (world
// rectangles through the stack's current transform, or its pixels); an
// update then redraws only that region, tile by tile: each tile of the
// region is erased where asked, clipped exactly to the region, and handed
// to the renderer. Painting copies the buffer to the window (UpdateDC).
// Scrolling moves the buffer and invalidates only the uncovered strips.
//
// Device DCs: a window or paint DC may be attached (AttachDeviceDC); device
// sessions (tool feedback) draw there, never into the buffer. The buffer's
// own bitmap DC serves them while it is attached and no device DC is.
//
// Pixels of the context are buffer pixels; the buffer's pixel (0, 0) lies at
// the target point of the DC (the screen rectangle's top left).
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include "BitmapRC.h"
#include "RenderContextStack.h"

namespace QuarnGDI {

class CScreenRC : public CBitmapRC, public CRenderContextStack {
public:
    // Colour order 1: the Windows device-independent layout (blue first);
    // others are red first. The buffer itself is always blue first, as the
    // device contexts take it.
    explicit CScreenRC(int nColourOrder = 1);
    ~CScreenRC() override;

    using CRenderContext::GetDrawMode;
    using CRenderContext::GetDrawQuality;
    using CRenderContextStack::DrawBitmap;
    using CBitmapRC::DrawBitmap;

    int GetColourOrder() const { return m_colourOrder; }

    // The rectangle of the DC the buffer covers (at least 1 x 1 pixel). A
    // new size keeps what both sizes show and invalidates the rest.
    BOOL SetScreenRect(const CRect &rect);
    const CRect &GetScreenRect() const { return m_screenRect; }
    // Where the buffer's pixel (0, 0) lies on the DC.
    void SetTarget(const CPoint &pt) { m_screenRect.MoveToXY(pt.x, pt.y); }
    CPoint GetTarget() const { return m_screenRect.TopLeft(); }

    void SetEraseColour(COLORREF colour) { m_eraseColour = colour & 0xFFFFFF; }
    COLORREF GetEraseColour() const { return m_eraseColour; }
    // Erased pixels' opacity (255 unless a picking context wants transparent).
    void SetEraseAlpha(BYTE alpha) { m_eraseAlpha = alpha; }
    void SetRenderer(CRenderer *pRenderer) { m_renderer = pRenderer; }
    CRenderer *GetRenderer() const { return m_renderer; }
    // The side of the square tiles updates draw in (pixels, 16 .. 4096).
    void SetTileSize(int nSize);
    int GetTileSize() const { return m_tileSize; }
    // The tiles' width against their height (1, the default: square). Away
    // from square, tiles keep the area of the square ones and span what an
    // update draws in columns of even width, as few as the shape allows: an
    // object is drawn once for every tile it meets, and tiles shaped like
    // the objects on the whole are crossed by fewest (lines of text are
    // wide and low). Kept between 1/16 and 16; near 1 is square.
    void SetTileAspect(double widthOverHeight);
    double GetTileAspect() const { return m_tileAspect; }
    // How many threads an update may draw tiles on at once (1: the calling
    // thread alone; 0, the default: one per core the thread may run on;
    // never more than those). Tiles go to several
    // threads only when the renderer agrees (CRenderer::BeginConcurrentRender);
    // the pixels are the same either way.
    void SetRenderThreads(int nThreads) { m_renderThreads = nThreads < 0 ? 0 : nThreads; }
    int GetRenderThreads() const;
    // job(i) for every i below count on the threads tiles are drawn on, the
    // calling thread among them; returns once all are done, rethrowing the
    // first exception a job threw. For what a renderer fills in before its
    // tiles go to the threads (from BeginConcurrentRender), never from a job.
    void RunOnRenderThreads(int count, const std::function<void(int)> &job) const;

    // Invalid region. A world rectangle goes through the stack's current
    // transform to its enclosing pixels; erase asks for the erase colour
    // beneath what the renderer draws there.
    void AddInvalidRect(const CRect &worldRect, BOOL bErase = TRUE);
    void AddInvalidDeviceRect(const CRect &rect, BOOL bErase = TRUE);
    void InvalidateAll(BOOL bErase = TRUE);
    void RemoveInvalidRegions();
    BOOL HasInvalidRegions() const;
    CRect GetInvalidBounds() const;
    BOOL IsPixelInvalid(int x, int y) const;
    // Redraws the invalid region with the renderer given (the context's own
    // when null) and empties it; within the device clip rectangle when one
    // is set (SetClipRect), which stays. Regions added while drawing wait
    // for the next update. False when there was nothing to do.
    BOOL UpdateInvalidRegions(CRenderer *pRenderer = nullptr);
    // The whole buffer in the colour (the erase colour when not given).
    void Erase();
    void Erase(COLORREF colour);
    // Moves the buffer's pixels (and what is still invalid) by dx, dy and
    // invalidates the strips this uncovers, with erase.
    void Scroll(int dx, int dy);

    // The DC over the buffer: attached while a caller draws through it, and
    // serving device sessions meanwhile when no device DC is attached.
    HDC AttachBitmapDC();
    void ReleaseBitmapDC();
    HDC GetBitmapDC() const;
    // The DC that device sessions draw on (a window's, a paint DC); not owned.
    void AttachDeviceDC(HDC hdc) { m_deviceDC = hdc; }
    HDC DetachDeviceDC();
    HDC GetDeviceDC() const override;
    CPoint GetDeviceOrigin() const override;
    // Copies the buffer to the DC at the target point, within the clip
    // (DC coordinates) when given. The attached device DC when hdc is null.
    BOOL UpdateDC(HDC hdc = nullptr, const CRect *pClip = nullptr);

private:
    struct CImpl;
    HDC BitmapDC() const;
    void EraseAll(COLORREF colour, BYTE alpha);
    void SyncImage() const;
    void ResizeBuffer(int width, int height);
    struct CTileJob;
    void RenderTilesAtOnce(CRenderer *pRenderer, const std::vector<CTileJob> &jobs, int threads);

    std::unique_ptr<CImpl> m_impl;
    int m_colourOrder;
    CRect m_screenRect;
    COLORREF m_eraseColour { 0xFFFFFF };
    BYTE m_eraseAlpha { 255 };
    CRenderer *m_renderer { nullptr };
    int m_tileSize { 512 };
    double m_tileAspect { 1.0 };
    int m_renderThreads { 0 };
    HDC m_deviceDC { nullptr };
    int m_bitmapDCUsers { 0 };
};

// CLocalScreenRC: a screen context for one paint of a small window or item:
// its buffer covers a rectangle of a DC, world coordinates are that DC's
// coordinates, device sessions draw into the buffer, and UpdateDC copies it
// to the DC. It starts white.
class CLocalScreenRC : public CScreenRC {
public:
    CLocalScreenRC(HDC hdc, const CRect &rect, int nColourOrder = 1);
    explicit CLocalScreenRC(const CRect &rect, int nColourOrder = 1);
    ~CLocalScreenRC() override;

    // Copies the buffer to the DC given at construction.
    BOOL UpdateDC();
    // Copies it to another DC, as the screen context does (no default for
    // the DC here, so that a call without arguments means the one above).
    BOOL UpdateDC(HDC hdc, const CRect *pClip = nullptr) { return CScreenRC::UpdateDC(hdc, pClip); }

private:
    HDC m_hdc;
};

}  // namespace QuarnGDI
