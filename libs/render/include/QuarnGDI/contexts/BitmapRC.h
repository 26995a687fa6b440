// CBitmapRC: a render context drawing into a 32-bit bitmap of premultiplied
// pixels (0xAARRGGBB values, blue first in memory), anti-aliased, with the
// library's own rasteriser and fill painters. Create makes the bitmap (white
// and opaque) and maps a layout rectangle onto it; a context may also draw
// into a bitmap the caller gives.
#pragma once
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <memory>
#include "RenderContext.h"

namespace QuarnGDI {

namespace Detail {
class CSettledPixels;
}

class CBitmapRC : public CRenderContext {
public:
    CBitmapRC();
    // Draws into the caller's 32-bit bitmap (shared, not copied).
    explicit CBitmapRC(CLtBitmap *pTarget);
    ~CBitmapRC() override;

    // A new bitmap of the size; the view maps the layout rectangle onto it
    // (identity without one). False for sizes the bitmap class refuses.
    bool Create(int width, int height, const CRect *pLayoutRect = nullptr);
    bool Create(const CSize &size, const CRect &layoutRect) { return Create(size.cx, size.cy, &layoutRect); }
    // The bitmap drawn into (premultiplied pixels).
    CLtBitmap *GetBitmap() const { return m_bitmap.Get(); }
    // Hands the bitmap to the caller (who takes its reference); the context is left without one.
    CLtBitmap *DetachLtBitmap();

    // Every pixel of the clip the colour, at the alpha (premultiplied).
    void Clear(COLORREF colour, BYTE alpha = 255);
    // Every pixel opaque: what is not is laid over white.
    void MakeOpaque();
    // The pixel as straight 0xAARRGGBB (0 outside).
    DWORD GetPixel(int x, int y) const;

    CRect GetDeviceRect() const override;
    bool IsBitmapContext() const override { return true; }
    // With the flag RCFlag_TextAsText, small runs of a plain opaque colour
    // under an upright transform are drawn from the font engine's hinted
    // glyphs at the device size (the characters at the run's advances);
    // everything else from outlines.
    bool DrawTextRun(const CTextRun &run, const CDrawState &state) override;

    // A colour-counting draw mode (not owned) hears of every fill and
    // picture painted until it is popped.
    void PushDrawMode(CDrawModeColourCount *pMode) { m_pColourCount = pMode; }
    void PopDrawMode() { m_pColourCount = nullptr; }
    CDrawModeColourCount *GetColourCount() const { return m_pColourCount; }

    // Settles what solid opaque colours cover wholly through coverage masks
    // (the screen's text and tiny shapes), and keeps such coverage for its
    // records; an object drawn otherwise is drawn anew. Not while colours
    // are counted or a device session is open. The screen's glyph masks
    // stay kept (not dropped for room) until DropSettled.
    bool BeginSettling(const CRect &deviceArea) override;
    void EndSettling() override { m_settling = false; }
    bool IsSettled(const CRect &deviceRect) const override;
    void BeginSettlingObject() override;
    int EndSettlingObject() override;
    void DrawSettled(int record) override;
    void DropSettled() override;

protected:
    void FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                        const CDrawState &state) override;
    void FillDeviceCoverage(const BYTE *mask, int stride, const CRect &rect, const CFill &fill, const CFill *pTransparency,
                            const CDrawState &state) override;
    void FillDeviceCoveragePieces(const std::vector<CCoveragePiece> &pieces, const CFill &fill,
                                  const CDrawState &state) override;
    void PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                           const CDrawState &state) override;

    // FillDevicePath while settling.
    void SettlePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                    const CDrawState &state);

    Kernel::CPtr<CLtBitmap> m_bitmap;
    CDrawModeColourCount *m_pColourCount { nullptr };
    std::unique_ptr<Detail::CSettledPixels> m_pSettled;
    bool m_settling { false };
    bool m_masksPinned { false };
};

}  // namespace QuarnGDI
