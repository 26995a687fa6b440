// CPrinterRC: a device-context render context over a printer's page: a
// layout rectangle (a sheet, in document units) maps onto the printable
// area.
#pragma once
#include "DeviceContextRC.h"
#include "Trapping.h"

#include <vector>

namespace QuarnGDI {

// A picture sent as a reference to its file (OPI): the file, its size in
// pixels, where its corners fall on the printer's page (device pixels:
// lower left, upper left, upper right, lower right of the picture as it
// shows) and a small copy of it (straight 0xAARRGGBB, rows top down) to
// stand in for it where nothing replaces the reference.
struct COpiPicture {
    CString fileName;
    CSize pixels;
    double corners[4][2] {};
    int proxyWidth { 0 }, proxyHeight { 0 };
    std::vector<DWORD> proxy;
};

class CPrinterRC : public CDeviceContextRC {
public:
    CPrinterRC();
    ~CPrinterRC() override;

    // Draws on the printer DC (not owned): the layout rectangle onto the
    // printable area, keeping its proportions unless told to stretch.
    BOOL Create(HDC hdcPrinter, const CRect &layoutRect, BOOL bStretch = FALSE);
    // The printable area in device pixels.
    CRect GetPrintableRect() const { return m_printable; }

    // Trapping of the separation plates drawn on this printer (sizes in
    // its device units); the plates' drawing applies it.
    const CTrapSettings &GetTrapping() const { return m_trapping; }
    void SetTrapping(const CTrapSettings &trapping) { m_trapping = trapping; }

    // With OPI images on, a picture from a file that is drawn plainly (an
    // opaque bitmap; no transparency, re-colour, shade or clip area; wholly
    // inside the clip) and that nothing drawn after it on the page meets is
    // not drawn: it is kept as a reference for the page, which the job puts
    // on top of the page in its PostScript output, where it lay anyway.
    // What comes later is known from a probe: the page drawn once between
    // BeginOpiProbe and EndOpiProbe, which draws nothing. Without a probe
    // no picture becomes a reference.
    bool GetOpiImages() const { return m_opiImages; }
    void SetOpiImages(bool on) { m_opiImages = on; }
    void BeginOpiProbe();
    void EndOpiProbe();
    bool DrawPictureReference(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect,
                              const CDrawState &state) override;
    bool DrawTextRun(const CTextRun &run, const CDrawState &state) override;
    // The references taken since the last call, in drawing order; the
    // page is done (its probe is forgotten).
    std::vector<COpiPicture> TakeOpiPictures();

    // Longest side of a reference's stand-in picture.
    static constexpr int kOpiProxySide = 256;

protected:
    void FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                        const CDrawState &state) override;
    void PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                           const CDrawState &state) override;

private:
    // Device corners of a plain picture (lower left, upper left, upper
    // right, lower right); false when it cannot go as a reference.
    bool ReferenceCorners(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect,
                          const CDrawState &state, double corners[4][2]) const;
    // While probing: drawing over the device box marks the references it
    // meets as covered.
    void ProbeDrawing(double left, double top, double right, double bottom);

    CRect m_printable;
    CTrapSettings m_trapping;
    bool m_opiImages { false };
    bool m_probing { false };
    // Per reference of the probed page: its device box, and whether later
    // drawing met it.
    struct ProbedPicture {
        double left, top, right, bottom;
        bool covered;
    };
    std::vector<ProbedPicture> m_probed;
    size_t m_nextPicture { 0 };
    std::vector<COpiPicture> m_opiPictures;
};

}  // namespace QuarnGDI
