// CDeviceContextRC: a render context drawing through a device context (a
// metafile recorder, a printer or PDF page). Each shape goes to the DC as
// what the DC keeps best: a solid, opaque fill (strokes and text too) as a
// GDI polygon of its device outline; anything else (graded, plasma, bitmap
// and mesh fills, transparencies, pictures, shapes under clip areas) is
// rasterised anti-aliased over its device box at the raster resolution and
// laid on the DC with its alpha (AlphaBlend), in at most the fill-band count
// of horizontal bands. Contexts that cannot keep alpha (Windows metafiles)
// lay the picture, composited over white, inside the shape's region.
//
// A context with a device of its own (a PDF page) begins with InitDevice and
// takes the two outputs: a plain colour's outline, and a rasterised piece.
//
// With the flag RCFlag_TextAsText, a text run of a plain opaque colour
// under an upright, unturned transform goes to the DC as text (a font of
// the run's size in device units, characters at the run's advances), so
// that a PDF or metafile keeps it as text; other runs are outlines.
#pragma once
#include "RenderContext.h"

namespace QuarnGDI {

class CDeviceContextRC : public CRenderContext {
public:
    CDeviceContextRC();
    ~CDeviceContextRC() override;

    // Draws on the DC (not owned): the layout rectangle maps onto the device
    // rectangle (the DC's logical units), whose resolution is nDeviceDpi
    // pixels an inch. False for a null DC or empty rectangles.
    BOOL InitOnDC(HDC hdc, const CRect &deviceRect, int nDeviceDpi, const CRect &layoutRect);
    HDC GetDeviceDC() const override { return m_hdc; }
    CRect GetDeviceRect() const override { return m_deviceRect; }
    int GetDeviceDpi() const { return m_deviceDpi; }
    // Bands for rasterised fills (1 .. 4096).
    void SetFillBands(int nBands);
    int GetFillBands() const { return m_bands; }
    // Draws the renderer's picture on a stack over this context.
    void Render(CRenderer *pRenderer);
    bool DrawTextRun(const CTextRun &run, const CDrawState &state) override;

protected:
    void FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                        const CDrawState &state) override;
    void PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                           const CDrawState &state) override;
    // Whether the DC keeps alpha (AlphaBlend).
    virtual bool KeepsAlpha() const { return true; }

    // Draws on a device of the subclass's own, whose outputs are FillSolid
    // and LayPiece; the mapping as InitOnDC's.
    BOOL InitDevice(const CRect &deviceRect, int nDeviceDpi, const CRect &layoutRect);
    // A plain opaque colour filling the device outline, within the clip
    // rectangle (device units).
    virtual void FillSolid(const CDevicePath &path, bool evenOdd, COLORREF colour, const CRect &clip);
    // A rasterised piece: premultiplied 0xAARRGGBB pixels, rows top down, w
    // by h, over dest (device units). Without alpha the pixels are opaque
    // (composited over white) and belong inside the path alone.
    virtual void LayPiece(const DWORD *pixels, int w, int h, const CRect &dest, bool alpha, const CDevicePath &path,
                          bool evenOdd);

private:
    void Rasterise(const CDevicePath &path, bool evenOdd, CFillPainter *pFill, const CFill *pFillSource,
                   const CLtBitmap *pBitmap, const Q2DLtGeneral *pPixelsToDevice, const CFill *pTransparency,
                   const CDrawState &state);

    HDC m_hdc { nullptr };
    bool m_ready { false };
    CRect m_deviceRect;
    int m_deviceDpi { 96 };
    int m_bands { 1 };
};

}  // namespace QuarnGDI
