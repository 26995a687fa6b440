/*
 * Writes drawing to a PDF page by giving the raster device context a DC-less device and overriding
 * its output steps. Create must come first, as it sets the device, the page size and the PDF
 * handle. Solid paths become PDF paths, rasterised pieces become images and plain text stays text
 * with an embedded font. Device coordinates run downwards in tenths of a point, so each output
 * step scales by 0.1 and flips y against the page height.
 */
#include <QuarnGDI/contexts/PdfRC.h>

#include <vngdi.h>

#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/lines/LineStyle.h>
#include "text/TextOutline.h"

#include <vntext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace QuarnGDI {

namespace {

// The device is a tenth of a point (720 an inch): fine enough for outlines,
// and the raster resolution stays below it.
constexpr int kDeviceDpi = 720;
constexpr double kPointsPerDevice = 72.0 / kDeviceDpi;

// Process colour from screen colour where no press profile is given: the
// grey part goes to black.
void ToCmyk(unsigned r, unsigned g, unsigned b, double out[4])
{
    // Black takes the part shared by all three inks. For (102, 51, 0) the inks are 0.6, 0.8 and 1,
    // so k is 0.6 and the result is 0, 0.5, 1, 0.6.
    const double c = 1 - r / 255.0, m = 1 - g / 255.0, y = 1 - b / 255.0;
    const double k = std::min({ c, m, y });
    // Pure black is handled apart, as the division by 1 - k below would be by zero.
    if (k >= 1) {
        out[0] = out[1] = out[2] = 0;
        out[3] = 1;
        return;
    }
    out[0] = (c - k) / (1 - k);
    out[1] = (m - k) / (1 - k);
    out[2] = (y - k) / (1 - k);
    out[3] = k;
}

}  // namespace

// Any order other than OrderCMYK is taken as RGB.
CPdfRC::CPdfRC(int nColourOrder) : m_order(nColourOrder == OrderCMYK ? OrderCMYK : OrderRGB) {}

CPdfRC::~CPdfRC() = default;

BOOL CPdfRC::Create(const CRect &sheetRect, PDF *pdf)
{
    CRect sheet = sheetRect;
    sheet.NormalizeRect();
    if (!pdf || sheet.IsRectEmpty()) return FALSE;
    // Document units (72000 an inch) to device tenths of a point.
    const CRect device(0, 0, LONG(std::lround(sheet.Width() / 100.0)), LONG(std::lround(sheet.Height() / 100.0)));
    if (device.IsRectEmpty() || !InitDevice(device, kDeviceDpi, sheet)) return FALSE;
    m_pdf = pdf;
    // Taken from the rounded device rectangle, so the page height used for flipping y agrees with
    // the device.
    m_pageWidth = device.Width() * kPointsPerDevice;
    m_pageHeight = device.Height() * kPointsPerDevice;
    const Q2DLtGeneral &v = GetViewTransform();
    // Chains the view transform with the scale to points and the flip: the second row is negated
    // and subtracted from the page height, so a device y of 0 lands at the top of the page.
    m_device.Attach(pdf, Q2DLtGeneral(kPointsPerDevice * v.GetM11(), kPointsPerDevice * v.GetM12(),
                                      kPointsPerDevice * v.GetM13(), -kPointsPerDevice * v.GetM21(),
                                      -kPointsPerDevice * v.GetM22(), m_pageHeight - kPointsPerDevice * v.GetM23()));
    return TRUE;
}

void CPdfRC::Reset()
{
    ResetClipRect();
}

// Shows the run as PDF text if it is upright, undecorated and in one opaque colour. Each obstacle,
// down to a font that will not load, passes the run to the parent class. These checks come before
// any drawing call, so a fallback leaves nothing half written on the page.
bool CPdfRC::DrawTextRun(const CTextRun &run, const CDrawState &state)
{
    const CFill *fill = state.brush.GetFill();
    const CLineStyle *line = state.pen.GetLineStyle();
    const Q2DLtGeneral &t = state.toDevice;
    const bool upright = t.GetM12() == 0 && t.GetM21() == 0 && t.GetM11() > 0 && t.GetM22() > 0 &&
                         std::abs(t.GetM11() - t.GetM22()) <= 1e-6 * t.GetM22();
    const LOGFONTW *font = state.pFont;
    const bool decorated = font && (run.options & TextRun_Decorations) && (font->lfUnderline || font->lfStrikeOut);
    const bool plain = m_pdf && !InDeviceSession() && font && run.text && run.count > 0 && fill && !fill->IsNone() &&
                       !state.pClipMask && (!line || line->IsNone()) && upright && font->lfEscapement % 3600 == 0 &&
                       !decorated && (!state.brush.GetTransparency() || state.brush.GetTransparency()->IsNone());
    if (!plain) return CDeviceContextRC::DrawTextRun(run, state);
    DWORD pixel = 0;
    std::unique_ptr<CFillPainter> painter = fill->CreatePainter(CPaintSetup { t, GetColourTransform() });
    if (!painter || !painter->GetUniform(pixel) || (pixel >> 24) != 255) return CDeviceContextRC::DrawTextRun(run, state);

    // The em in points: the font's height in device units.
    const double size = std::abs((font->lfHeight == 0 ? -12000.0 : double(font->lfHeight)) * t.GetM22()) *
                        kPointsPerDevice;
    // The negated form also sends a NaN size to the fallback.
    if (!(size >= 0.5 && size <= 1000)) return CDeviceContextRC::DrawTextRun(run, state);
    const bool bold = font->lfWeight >= FW_SEMIBOLD;
    const char *style = bold && font->lfItalic ? "fontstyle=bolditalic"
                        : bold                 ? "fontstyle=bold"
                        : font->lfItalic       ? "fontstyle=italic"
                                               : "";
    // A negative result means failure. The message goes through AddError, which keeps it once
    // however many runs use the font.
    const int pdfFont = PDF_load_font(m_pdf, VnWideToUtf8(font->lfFaceName).c_str(), 0, "unicode", style);
    if (pdfFont < 0) {
        CString error;
        error.Format(L"The font \"%s\" could not be embedded: its text is drawn as outlines.", font->lfFaceName);
        m_device.AddError(error);
        return CDeviceContextRC::DrawTextRun(run, state);
    }
    std::vector<double> advances(size_t(run.count));
    double width = 0;
    if (run.advances)
        advances.assign(run.advances, run.advances + run.count);
    else if (!Detail::MeasureRun(*font, run.text, run.count, width, advances.data()))
        return CDeviceContextRC::DrawTextRun(run, state);

    CRect clip;
    const CRect own = GetClipRect();
    clip.IntersectRect(&own, &state.clip);
    // Nothing would be visible, so the run counts as drawn. Leaving before PDF_save keeps save and
    // restore paired.
    if (clip.IsRectEmpty()) return true;
    // Clipping can only be undone by restoring the saved state, so clip, colour and font are all
    // set inside this pair.
    PDF_save(m_pdf);
    ClipTo(clip);
    SetFillColour(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    PDF_setfont(m_pdf, pdfFont, size);
    // Each character at its own advance, so that the run keeps its layout
    // whatever the font's own widths.
    double at = run.x;
    const double baseline = m_pageHeight - (t.GetM22() * run.y + t.GetM23()) * kPointsPerDevice;
    for (int i = 0; i < run.count; ++i) {
        const wchar_t c = run.text[i];
        // Spaces and control characters are not written, but their advance still moves the
        // position.
        if (c > L' ') {
            const double x = (t.GetM11() * at + t.GetM13()) * kPointsPerDevice;
            PDF_show_xy(m_pdf, VnWideToUtf8(std::wstring_view(&c, 1)).c_str(), x, baseline);
        }
        // Advances are added in document units and scaled when the position is worked out, so no
        // rounding builds up along the run.
        at += advances[size_t(i)];
    }
    PDF_restore(m_pdf);
    return true;
}

void CPdfRC::SetFillColour(COLORREF colour)
{
    const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (m_order == OrderCMYK) {
        double cmyk[4];
        ToCmyk(r, g, b, cmyk);
        PDF_setcolor(m_pdf, "fill", "cmyk", cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
    } else {
        PDF_setcolor(m_pdf, "fill", "rgb", r / 255.0, g / 255.0, b / 255.0, 0);
    }
}

// Adds each ring as a closed subpath without painting it; the caller then fills it or clips with
// it. A ring without points adds nothing.
void CPdfRC::AddPath(const CDevicePath &path)
{
    const double *p = path.xy.data();
    for (int n : path.counts) {
        for (int k = 0; k < n; ++k) {
            const double x = p[2 * k] * kPointsPerDevice, y = m_pageHeight - p[2 * k + 1] * kPointsPerDevice;
            if (k == 0)
                PDF_moveto(m_pdf, x, y);
            else
                PDF_lineto(m_pdf, x, y);
        }
        if (n > 0) PDF_closepath(m_pdf);
        p += 2 * n;
    }
}

// Narrows the clip within the current graphics state, so it belongs between a save and a restore.
// The winding rule it sets remains in force afterwards.
void CPdfRC::ClipTo(const CRect &clip)
{
    PDF_set_fillrule(m_pdf, "winding");
    // A PDF rectangle starts at its lower left corner, hence clip.bottom: on a page 842 points
    // high, a bottom of 1000 device units gives y 742.
    PDF_rect(m_pdf, clip.left * kPointsPerDevice, m_pageHeight - clip.bottom * kPointsPerDevice,
             clip.Width() * kPointsPerDevice, clip.Height() * kPointsPerDevice);
    PDF_clip(m_pdf);
}

// Replaces the DC version for plain colours. The clip is finished before the path is built,
// because clipping uses up the current path.
void CPdfRC::FillSolid(const CDevicePath &path, bool evenOdd, COLORREF colour, const CRect &clip)
{
    if (!m_pdf || path.IsEmpty() || clip.IsRectEmpty()) return;
    PDF_save(m_pdf);
    ClipTo(clip);
    SetFillColour(colour);
    // Has to follow ClipTo, which leaves the winding rule set.
    PDF_set_fillrule(m_pdf, evenOdd ? "evenodd" : "winding");
    AddPath(path);
    PDF_fill(m_pdf);
    PDF_restore(m_pdf);
}

// Places one raster block as an image over dest. With alpha, coverage goes into a separate mask
// image; without it, the block is opaque and the path clips it to the shape.
void CPdfRC::LayPiece(const DWORD *pixels, int w, int h, const CRect &dest, bool alpha, const CDevicePath &path,
                      bool evenOdd)
{
    if (!m_pdf || w <= 0 || h <= 0 || dest.IsRectEmpty()) return;
    const size_t count = size_t(w) * size_t(h);
    // Samples are packed without row padding, so pixel i starts at i * components.
    const int components = m_order == OrderCMYK ? 4 : 3;
    std::vector<char> samples(count * size_t(components));
    std::vector<char> opacity;
    bool partial = false;
    if (alpha) opacity.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const DWORD px = pixels[i];
        unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (alpha) {
            opacity[i] = char(a);
            partial = partial || a != 255;
            // Premultiplied to straight colour.
            if (a > 0 && a < 255) {
                // Image samples need straight colour because the mask applies the alpha again. A
                // red of 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128; the limit of 255
                // guards the narrowing to a byte.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
        }
        char *out = samples.data() + i * size_t(components);
        if (components == 4) {
            double cmyk[4];
            ToCmyk(r, g, b, cmyk);
            // Ink amounts from 0 to 1 become bytes from 0 to 255.
            for (int c = 0; c < 4; ++c) out[c] = char(std::lround(cmyk[c] * 255));
        } else {
            out[0] = char(r);
            out[1] = char(g);
            out[2] = char(b);
        }
    }
    if (alpha && !partial) {
        // Nothing seen through it: a plain picture.
        bool empty = true;
        for (size_t i = 0; i < count && empty; ++i) empty = (pixels[i] >> 24) == 0;
        if (empty) return;
    }
    char params[32] = "";
    if (alpha && partial) {
        // The mask has one 8-bit component per pixel and is opened first, as the picture refers to
        // it by number in params.
        const int mask = PDF_open_image(m_pdf, "raw", "memory", opacity.data(), long(count), w, h, 1, 8, "");
        if (mask < 0) return;
        std::snprintf(params, sizeof params, "masked=%d", mask);
    }
    // Both images are opened before PDF_save, so a failure returns without an unpaired save.
    const int image =
        PDF_open_image(m_pdf, "raw", "memory", samples.data(), long(samples.size()), w, h, components, 8, params);
    if (image < 0) return;
    PDF_save(m_pdf);
    if (!alpha) {
        // Inside the shape alone.
        PDF_set_fillrule(m_pdf, evenOdd ? "evenodd" : "winding");
        AddPath(path);
        PDF_clip(m_pdf);
    }
    // Stretches the image to dest and moves its origin to the lower left corner. A dest 100 device
    // units wide is 10 points, so 50 pixels get a scale of 0.2.
    PDF_concat(m_pdf, dest.Width() * kPointsPerDevice / w, 0, 0, dest.Height() * kPointsPerDevice / h,
               dest.left * kPointsPerDevice, m_pageHeight - dest.bottom * kPointsPerDevice);
    PDF_place_image(m_pdf, image, 0, 0, 1);
    PDF_restore(m_pdf);
    PDF_close_image(m_pdf, image);
}

}  // namespace QuarnGDI
