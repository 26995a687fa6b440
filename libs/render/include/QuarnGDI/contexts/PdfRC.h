// CPdfRC: a render context drawing into the current page of a PDF document.
// A layout rectangle (a sheet, in document units) fills the page. A plain
// colour goes as a vector outline in RGB or, with colour order 2, in CMYK;
// graded, plasma, bitmap and mesh fills, pictures and transparencies are
// rasterised at the raster resolution and laid as pictures, with their
// opacity as a soft mask where the document can hold one (1.4 and later,
// not PDF/X), else composited over white inside the shape. Text of a plain
// opaque colour, upright and undecorated, goes as text in its TrueType font,
// embedded, each character at its advance; other text as its outlines.
#pragma once
#include "DeviceContextRC.h"
#include "PDFDevice.h"

#include <vnpdflib.h>

namespace QuarnGDI {

class CPdfRC : public CDeviceContextRC {
public:
    // Colour orders: 1 RGB, 2 CMYK.
    enum ColourOrder : int { OrderRGB = 1, OrderCMYK = 2 };

    explicit CPdfRC(int nColourOrder = OrderRGB);
    ~CPdfRC() override;

    // Draws on the document's pages, each the sheet's size (document units,
    // 72000 an inch). False without a document or with an empty sheet.
    BOOL Create(const CRect &sheetRect, PDF *pdf);
    // Soft masks are not written when the document cannot hold them.
    void SetTransparency(bool allowed) { m_transparency = allowed; }
    // A new page has begun: the clip and the session state start afresh.
    void Reset();

    int GetColourOrder() const { return m_order; }
    CPDFDevice &GetPDFDevice() { return m_device; }
    // The page size in points.
    double GetPageWidth() const { return m_pageWidth; }
    double GetPageHeight() const { return m_pageHeight; }

    bool DrawTextRun(const CTextRun &run, const CDrawState &state) override;

protected:
    bool KeepsAlpha() const override { return m_transparency; }
    void FillSolid(const CDevicePath &path, bool evenOdd, COLORREF colour, const CRect &clip) override;
    void LayPiece(const DWORD *pixels, int w, int h, const CRect &dest, bool alpha, const CDevicePath &path,
                  bool evenOdd) override;

private:
    void SetFillColour(COLORREF colour);
    void AddPath(const CDevicePath &path);
    void ClipTo(const CRect &clip);

    PDF *m_pdf { nullptr };
    int m_order { OrderRGB };
    bool m_transparency { true };
    double m_pageWidth { 0 }, m_pageHeight { 0 };
    CPDFDevice m_device;
};

}  // namespace QuarnGDI
