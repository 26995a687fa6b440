/*
 * Draws pages on a printer device context and works out which pictures can be passed on as
 * references to their files rather than as pixels. A page is drawn twice: the pass between
 * BeginOpiProbe and EndOpiProbe paints nothing through the fill, bitmap and text overrides here,
 * but records the device box of each qualifying picture and marks those that later drawing
 * overlaps. In the second pass, DrawPictureReference matches pictures to those records by order
 * and collects the uncovered ones with a small proxy. TakeOpiPictures then hands over the
 * collection and resets the records. Both passes must draw the same things in the same order,
 * since a running index is the sole link between them.
 */
#include <vngdi.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/PrinterRC.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace QuarnGDI {

CPrinterRC::CPrinterRC()
{
    // Printers and PDF pages get rasterised fills finer than the screen's.
    SetRasterDpi(300);
    // The print draw mode: printable layers only, and nothing that helps on
    // the screen alone (page guides, guides, the grid, selection feedback).
    SetDrawMode(1);
}

CPrinterRC::~CPrinterRC() = default;

// Maps the layout onto the printable area, stretched to fill it or fitted in proportion. FALSE
// means a null DC, an empty layout or a device that reports no printable size.
BOOL CPrinterRC::Create(HDC hdcPrinter, const CRect &layoutRect, BOOL bStretch)
{
    if (!hdcPrinter) return FALSE;
    const int w = ::GetDeviceCaps(hdcPrinter, HORZRES), h = ::GetDeviceCaps(hdcPrinter, VERTRES);
    const int dpi = ::GetDeviceCaps(hdcPrinter, LOGPIXELSX);
    CRect layout = layoutRect;
    // A layout given with its sides swapped would otherwise count as empty in the test below.
    layout.NormalizeRect();
    if (w <= 0 || h <= 0 || layout.IsRectEmpty()) return FALSE;
    m_printable.SetRect(0, 0, w, h);
    CRect device = m_printable;
    if (!bStretch) {
        // The largest rectangle of the layout's proportions, centred.
        const double k = std::min(double(w) / layout.Width(), double(h) / layout.Height());
        // With 2000 x 3000 printable pixels and a 100 x 100 layout, k is 20, dw and dh are 2000,
        // and the device rectangle is (0, 500, 2000, 2500).
        const LONG dw = LONG(std::lround(layout.Width() * k)), dh = LONG(std::lround(layout.Height() * k));
        device.SetRect((w - dw) / 2, (h - dh) / 2, (w - dw) / 2 + dw, (h - dh) / 2 + dh);
    }
    if (!InitOnDC(hdcPrinter, device, dpi, layout)) return FALSE;
    // The clip is the whole printable area, not the fitted rectangle, so drawing that runs past
    // the layout still shows in the margins beside it.
    SetClipRect(m_printable);
    return TRUE;
}

// Must come before the probing pass. Records of an earlier page are dropped here, as their indices
// would be matched against the wrong pictures.
void CPrinterRC::BeginOpiProbe()
{
    m_probing = true;
    m_probed.clear();
    m_nextPicture = 0;
}

// The records stay, because the real pass reads them; the index goes back to zero so that its
// first qualifying picture meets the first record.
void CPrinterRC::EndOpiProbe()
{
    m_probing = false;
    m_nextPicture = 0;
}

// Decides whether a picture may be a reference and gives its four device corners, in the order
// left-bottom, left-top, right-top, right-bottom of worldRect. Both passes ask it before they
// record or count anything, so its answer for a picture must be the same in each, or the indices
// drift apart. On false the corners may be partly written.
bool CPrinterRC::ReferenceCorners(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect,
                                  const CDrawState &state, double corners[4][2]) const
{
    if (!m_opiImages || fileName.IsEmpty() || bitmap.Width() <= 0 || bitmap.Height() <= 0) return false;
    // Only what the file itself shows can stand for it.
    const CFill *transparency = state.brush.GetTransparency();
    if (state.recolour || state.shade != 0 || state.pClipMask || (transparency && !transparency->IsNone()))
        return false;
    const double xs[4] = { double(worldRect.left), double(worldRect.left), double(worldRect.right),
                           double(worldRect.right) };
    const double ys[4] = { double(worldRect.bottom), double(worldRect.top), double(worldRect.top),
                           double(worldRect.bottom) };
    const Q2DLtGeneral &t = state.toDevice;
    // The full map is applied to each corner, so a turned or sheared picture keeps its true
    // outline. The half pixel of slack lets through corners that miss the clip edge by rounding
    // alone.
    for (int k = 0; k < 4; ++k) {
        const double x = t.GetM11() * xs[k] + t.GetM12() * ys[k] + t.GetM13();
        const double y = t.GetM21() * xs[k] + t.GetM22() * ys[k] + t.GetM23();
        // A picture the clip would cut is drawn: a reference cannot be cut.
        if (!std::isfinite(x) || !std::isfinite(y) || x < state.clip.left - 0.5 || x > state.clip.right + 0.5 ||
            y < state.clip.top - 0.5 || y > state.clip.bottom + 0.5)
            return false;
        corners[k][0] = x;
        corners[k][1] = y;
    }
    // What shows through a picture's clear pixels would be lost under it.
    for (LONG y = 0; y < bitmap.Height(); ++y)
        for (LONG x = 0; x < bitmap.Width(); ++x)
            if ((bitmap.GetPixel(x, y) >> 24) != 0xFF) return false;
    return true;
}

// Marks the recorded pictures whose boxes overlap this one. The comparisons are strict, so boxes
// that merely share an edge do not count. As boxes stand for shapes, a picture may be marked
// although the shape itself misses it; it then loses its reference but is still drawn right.
void CPrinterRC::ProbeDrawing(double left, double top, double right, double bottom)
{
    for (ProbedPicture &picture : m_probed)
        if (left < picture.right && right > picture.left && top < picture.bottom && bottom > picture.top)
            picture.covered = true;
}

// In the probe, true means the picture was recorded. In the real pass, true means the reference
// was collected, and false means the picture has to be drawn as pixels.
bool CPrinterRC::DrawPictureReference(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect,
                                      const CDrawState &state)
{
    double corners[4][2];
    if (!ReferenceCorners(fileName, bitmap, worldRect, state, corners)) return false;
    // The upright box around the four corners, which for a turned picture is larger than the
    // picture.
    double left = corners[0][0], right = left, top = corners[0][1], bottom = top;
    for (const auto &corner : corners) {
        left = std::min(left, corner[0]), right = std::max(right, corner[0]);
        top = std::min(top, corner[1]), bottom = std::max(bottom, corner[1]);
    }
    if (m_probing) {
        // Drawing after it is what may cover it; the picture itself counts
        // as drawing over the ones before it.
        ProbeDrawing(left, top, right, bottom);
        // Recorded after the overlap check, or the picture would be marked as covered by itself.
        m_probed.push_back({ left, top, right, bottom, false });
        return true;
    }
    // The page is drawn as it was probed: the n-th plain picture then is
    // the n-th one now.
    const size_t index = m_nextPicture++;
    // The index has already moved on, so a covered picture uses up its number too and the ones
    // after it stay in step. Running past the records, as when no probe was made, also falls back
    // to drawing.
    if (index >= m_probed.size() || m_probed[index].covered) return false;
    COpiPicture picture;
    std::copy(&corners[0][0], &corners[0][0] + 8, &picture.corners[0][0]);
    picture.fileName = fileName;
    picture.pixels = CSize(bitmap.Width(), bitmap.Height());
    // The stand-in: the picture made small, each pixel the mean of the
    // pixels it covers.
    const double k = std::min(1.0, double(kOpiProxySide) / std::max(bitmap.Width(), bitmap.Height()));
    // Were kOpiProxySide 100, a 4000 x 1000 picture would get k = 0.025 and a 100 x 25 proxy. A
    // picture within the limit keeps its size, and a very narrow one keeps at least one pixel
    // across.
    picture.proxyWidth = std::max(1, int(std::lround(bitmap.Width() * k)));
    picture.proxyHeight = std::max(1, int(std::lround(bitmap.Height() * k)));
    picture.proxy.resize(size_t(picture.proxyWidth) * picture.proxyHeight);
    for (int py = 0; py < picture.proxyHeight; ++py) {
        // Neighbouring blocks share their bounds, so no source row is missed or counted twice: 10
        // rows made into 4 give 0-2, 2-5, 5-7 and 7-10, the end left out.
        const LONG y0 = LONG(py * bitmap.Height() / picture.proxyHeight);
        const LONG y1 = std::max(y0 + 1, LONG((py + 1) * bitmap.Height() / picture.proxyHeight));
        for (int px = 0; px < picture.proxyWidth; ++px) {
            const LONG x0 = LONG(px * bitmap.Width() / picture.proxyWidth);
            const LONG x1 = std::max(x0 + 1, LONG((px + 1) * bitmap.Width() / picture.proxyWidth));
            unsigned long long sum[3] {}, count = 0;
            for (LONG y = y0; y < y1; ++y)
                for (LONG x = x0; x < x1; ++x) {
                    const DWORD c = bitmap.GetPixel(x, y);
                    // Channel 0 is the byte at bit 16, channel 1 at bit 8 and channel 2 at bit 0;
                    // the mean goes back to the same place. Alpha is set to full because
                    // ReferenceCorners has turned away pictures with any other.
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += (c >> (16 - 8 * ch)) & 0xFF;
                    ++count;
                }
            DWORD pixel = 0xFF000000;
            for (int ch = 0; ch < 3; ++ch) pixel |= DWORD(sum[ch] / count) << (16 - 8 * ch);
            picture.proxy[size_t(py) * picture.proxyWidth + px] = pixel;
        }
    }
    m_opiPictures.push_back(std::move(picture));
    return true;
}

// The base version turns glyphs into paths and hands them to FillDevicePath, which records their
// box while probing.
bool CPrinterRC::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    // A probe sees text as the outlines it covers.
    if (m_probing) return CRenderContext::DrawTextRun(run, state);
    return CDeviceContextRC::DrawTextRun(run, state);
}

// While probing, nothing is painted and the path's bounding box counts as cover. The fill and its
// transparency are not looked at, so even a faint shape over a picture rules out its reference.
void CPrinterRC::FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                                const CDrawState &state)
{
    if (!m_probing) {
        CDeviceContextRC::FillDevicePath(path, evenOdd, fill, pTransparency, state);
        return;
    }
    if (path.xy.size() < 2) return;
    double left = path.xy[0], right = left, top = path.xy[1], bottom = top;
    for (size_t i = 0; i + 1 < path.xy.size(); i += 2) {
        left = std::min(left, path.xy[i]), right = std::max(right, path.xy[i]);
        top = std::min(top, path.xy[i + 1]), bottom = std::max(bottom, path.xy[i + 1]);
    }
    ProbeDrawing(left, top, right, bottom);
}

// While probing, the bitmap's pixel rectangle is mapped to the device and its bounding box counts
// as cover. Pictures refused as references thus still mark the ones beneath them.
void CPrinterRC::PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                                   const CDrawState &state)
{
    if (!m_probing) {
        CDeviceContextRC::PaintDeviceBitmap(bitmap, pixelsToDevice, state);
        return;
    }
    const double xs[4] = { 0, double(bitmap.Width()), double(bitmap.Width()), 0 };
    const double ys[4] = { 0, 0, double(bitmap.Height()), double(bitmap.Height()) };
    double left = 0, right = 0, top = 0, bottom = 0;
    for (int k = 0; k < 4; ++k) {
        const double x = pixelsToDevice.GetM11() * xs[k] + pixelsToDevice.GetM12() * ys[k] + pixelsToDevice.GetM13();
        const double y = pixelsToDevice.GetM21() * xs[k] + pixelsToDevice.GetM22() * ys[k] + pixelsToDevice.GetM23();
        // The first corner seeds the box; starting from zero would stretch it to the device
        // origin.
        if (k == 0) left = right = x, top = bottom = y;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    ProbeDrawing(left, top, right, bottom);
}

// Call it once the page's second pass is done. The swap leaves the member list empty, so the next
// page collects afresh.
std::vector<COpiPicture> CPrinterRC::TakeOpiPictures()
{
    // A probe serves the page it probed only.
    m_probed.clear();
    m_nextPicture = 0;
    std::vector<COpiPicture> taken;
    taken.swap(m_opiPictures);
    return taken;
}

}  // namespace QuarnGDI
