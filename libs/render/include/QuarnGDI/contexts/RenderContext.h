// CRenderContext: a surface the render-context stack draws on. A context
// maps layout coordinates (what the stack's world transforms produce) to its
// device pixels with its view transform, and has a device rectangle and clip,
// a draw mode (0 normal; callers use 1 and 2 for printing and preview), a
// default draw quality, a raster resolution and an optional colour transform.
//
// The stack hands it curves, polygons and bitmaps with a CDrawState. The base
// class turns them into device paths: curves are flattened to a quarter of a
// device pixel, closed sub-curves are filled with the brush by the stack's
// fill mode, and every sub-curve is stroked with the pen's line style (before
// the fill when the style draws behind it), the stroke filled with the pen's
// fill by the winding rule; then FillDevicePath paints. Raster contexts
// implement FillDevicePath and PaintDeviceBitmap; vector contexts override
// the higher-level calls instead (CVectorRC).
//
// A context that shows through a device context (a window, a printer, a
// metafile recorder) answers GetDeviceDC. While a device session is open on
// it (CDeviceSession), what the stack draws goes to that DC instead, with the
// GDI pen, brush and raster operation the session selected: the inverting
// feedback of tools, drawn twice to erase it.
//
// Text arrives as runs (DrawTextRun): the base turns the glyph outlines of
// the current font into curves and fills them with the brush, so text takes
// every fill and transparency kind and stays anti-aliased.
#pragma once
#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>
#include <afxstr.h>
#include <atltypes.h>
#include <cstdint>
#include <vector>
#include "DevicePath.h"
#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

struct CDrawState;
struct CCachedCurves;

// Flags of a render context (GetFlags/SetFlags).
enum : DWORD {
    // Only the fill of what is drawn shows (no line), or only its line (no
    // fill): a clip view draws its mask's fill behind its content and its
    // line in front.
    RCFlag_FillOnly = 16,
    RCFlag_LineOnly = 32,
    // Text is shown as text where the device can (small text on bitmaps is
    // drawn from hinted glyphs, which read better than exact outlines).
    RCFlag_TextAsText = 64,
};

// Options of a text run.
enum : UINT {
    TextRun_Decorations = 0x01,  // underline and strike-out of the font are drawn
    TextRun_Advances = 0x10,     // the advances given place the characters
};

// One run of text as the stack hands it over: characters placed from the
// baseline origin along the world x axis.
struct CTextRun {
    double x { 0 }, y { 0 };           // baseline origin, world units
    const wchar_t *text { nullptr };
    int count { 0 };
    const double *advances { nullptr };  // world units a character, or null: the font's own
    CRect box;                           // the run's box (world), empty when not known
    UINT options { 0 };
    bool kindFlag { false };             // the caller's character-kind flag (symbol fonts)
};

// A coverage mask over its rectangle (device pixels, row y at bytes + (y -
// rect.top) * stride): one of a run's glyphs where it lands.
struct CCoveragePiece {
    const BYTE *bytes;
    int stride;
    CRect rect;
    // Where known, the mask's rows as bits (words a row, the first pixel in
    // the lowest bit): the pixels it inks, then, after all the rows, those
    // it covers wholly. Null when not known.
    const std::uint64_t *bits = nullptr;
    int words = 0;
};

class CRenderContext {
public:
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext &) = delete;
    CRenderContext &operator=(const CRenderContext &) = delete;

    const Q2DLtGeneral &GetViewTransform() const { return m_view; }
    void SetViewTransform(const Q2DLtBase &t) { m_view = t; }
    // The device's pixels.
    virtual CRect GetDeviceRect() const = 0;
    // Where drawing may change pixels: within the device rectangle.
    CRect GetClipRect() const;
    void SetClipRect(const CRect &clip);
    // Back to the whole device rectangle.
    void ResetClipRect() { m_clipSet = false; }
    bool HasClipRect() const { return m_clipSet; }
    // Whether a device rectangle meets the clip.
    virtual BOOL RectVisible(const CRect *pRect) const;

    int GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(int mode) { m_drawMode = mode; }
    TagDrawQuality GetDrawQuality() const { return m_quality; }
    void SetDrawQuality(TagDrawQuality quality) { m_quality = quality; }
    int GetRasterDpi() const { return m_dpi; }
    void SetRasterDpi(int dpi) { m_dpi = dpi > 0 ? dpi : 96; }
    CGDIColourTransform *GetColourTransform() const { return m_colourTransform.Get(); }
    void SetColourTransform(CGDIColourTransform *pTransform);
    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int mode) { m_blendMode = mode; }
    // Pictures enlarged blend between their pixels (on) or show them as
    // blocks (off). On unless set.
    bool GetBitmapSmoothing() const { return m_smoothBitmaps; }
    void SetBitmapSmoothing(bool smooth) { m_smoothBitmaps = smooth; }
    DWORD GetFlags() const { return m_flags; }
    void SetFlags(DWORD flags) { m_flags = flags; }
    // Whether drawing goes into a bitmap of this process (flag 64 may then
    // draw small text from hinted glyphs).
    virtual bool IsBitmapContext() const { return false; }

    // The device context the context shows through, null when none.
    virtual HDC GetDeviceDC() const { return nullptr; }
    // Where the context's pixel (0, 0) lies on the device DC.
    virtual CPoint GetDeviceOrigin() const { return CPoint(0, 0); }
    // Device operations: on the device DC, returning what was there before
    // (null, 0 when there is no DC).
    HGDIOBJ DeviceSelectObject(HGDIOBJ hObject);
    int DeviceSetROP2(int rop2);
    int DeviceSetBkMode(int mode);
    // Device sessions nest; while one is open the stack's drawing goes to the device DC.
    void BeginDeviceSession() { ++m_deviceSessions; }
    void EndDeviceSession()
    {
        if (m_deviceSessions > 0) --m_deviceSessions;
    }
    bool InDeviceSession() const { return m_deviceSessions > 0; }

    // What the stack draws.
    virtual void DrawCurves(const Q2DPolyCurve &curves, const CDrawState &state);
    virtual void DrawPolygons(const Q2DPolyPolygon &polygons, bool closed, const CDrawState &state);
    // The bitmap stretched over a world rectangle, through the brush's
    // transparency and the stack's shade and re-colour.
    virtual void DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect, const CDrawState &state);
    // A run of text in the state's font, filled with its brush (outlined
    // with its pen when it has one). False without a font.
    virtual bool DrawTextRun(const CTextRun &run, const CDrawState &state);
    // A picture that comes from a file (its name) over a world rectangle:
    // a context that sends pictures as references to their files takes it
    // and answers true; otherwise (false) the caller draws the bitmap.
    virtual bool DrawPictureReference(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect,
                                      const CDrawState &state)
    {
        return false;
    }

    // Curves drawn through a curve cache: bitmap contexts outside device
    // sessions keep the outlines they make (MakeCachedCurves, every sub-curve
    // list of the object flattened and stroked whether it shows or not) and
    // draw from them (DrawCachedCurves), as DrawCurves would draw each list.
    bool CachesCurves() const { return IsBitmapContext() && !InDeviceSession(); }
    Kernel::CPtr<CCachedCurves> MakeCachedCurves(const Q2DPolyPolyCurve &curves, const CDrawState &state) const;
    void DrawCachedCurves(const CCachedCurves &curves, const CDrawState &state);
    // A closed shape whose box (document units, without its line) lands on
    // at most about a pixel (kTinySide across, its line included), drawn
    // from its box: filled as a box of the shape's area (share, 0 to 1, of
    // its box) about the box's centre and, for a plain line, lined as the
    // box's outline, each blended by the exact coverage of the pixels it
    // touches. At that size a full drawing gives nearly the same pixels;
    // nothing is flattened, stroked or kept. Answers false, drawing nothing,
    // where the shape is larger, the context keeps no outlines
    // (CachesCurves), does not take tiny shapes or the line is of another
    // kind.
    static constexpr double kTinySide = 1.5;
    bool DrawTinyShape(const CRect &box, double share, const CDrawState &state);
    // Whether this context takes tiny shapes so: the screen and its tiles
    // do; every other context (exports, prints, thumbnails) draws every
    // shape whole, its pixels exact. Such a context draws text (filled, with
    // no pen, of an em up to 96 pixels) from glyph masks it keeps: within
    // about an eighth of a pixel of the outlines, and glyphs of
    // about a pixel as boxes of their ink.
    void SetTakesTinyShapes(bool on) { m_takesTinyShapes = on; }
    bool TakesTinyShapes() const { return m_takesTinyShapes; }
    // Settling (see CRenderContextStack::BeginSettling): while it lasts the
    // context changes no pixel. Of each object drawn between
    // BeginSettlingObject and EndSettlingObject it notes as settled the
    // pixels of the area (device pixels) that the object covers wholly with
    // an opaque colour, and answers whether the object is hidden (-2: all
    // it would change is settled already), to be drawn anew (-1), or kept
    // as a record (from 0) that DrawSettled blends again once settling has
    // ended. DropSettled forgets the records. A context that cannot settle
    // answers false to BeginSettling and draws on.
    virtual bool BeginSettling(const CRect &deviceArea) { return false; }
    virtual void EndSettling() {}
    // Whether every pixel of the device rectangle within the area is settled.
    virtual bool IsSettled(const CRect &deviceRect) const { return false; }
    virtual void BeginSettlingObject() {}
    virtual int EndSettlingObject() { return -1; }
    virtual void DrawSettled(int record) {}
    virtual void DropSettled() {}
    // Off, every shape and glyph is drawn whole at any size on every context
    // (benchmarks and tests compare the two); on by default.
    static void SetDrawTinyShapes(bool on);

    // A clip area the stack pushed while this context was on top (world
    // curves, each closed, and the map to the device), and its pop. Raster
    // contexts need nothing here: the stack hands them the area's coverage
    // with every drawing. Vector contexts pass the area on.
    virtual void BeginClipArea(const Q2DPolyCurve &curves, TagPolyFillMode mode, const Q2DLtGeneral &toDevice) {}
    virtual void EndClipArea() {}

protected:
    CRenderContext();

    // Paints the fill through the coverage of the path (device pixels).
    virtual void FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill,
                                const CFill *pTransparency, const CDrawState &state)
    {
    }
    // Paints the fill through coverage bytes over rect (device pixels, row y
    // at mask + (y - rect.top) * stride), within the clip: raster contexts
    // that take tiny shapes draw the screen's text so.
    virtual void FillDeviceCoverage(const BYTE *mask, int stride, const CRect &rect, const CFill &fill,
                                    const CFill *pTransparency, const CDrawState &state)
    {
    }
    // The fill painted through each piece in turn, without transparency, as
    // FillDeviceCoverage paints one.
    virtual void FillDeviceCoveragePieces(const std::vector<CCoveragePiece> &pieces, const CFill &fill,
                                          const CDrawState &state)
    {
        for (const CCoveragePiece &piece : pieces)
            FillDeviceCoverage(piece.bytes, piece.stride, piece.rect, fill, nullptr, state);
    }
    // Paints the bitmap whose pixel space maps to the device by
    // pixelsToDevice, clipped to its own parallelogram.
    virtual void PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                                   const CDrawState &state)
    {
    }
    // The stack's drawing while a device session is open: GDI polygons and
    // polylines with what the session selected, at whole device pixels.
    virtual void DrawOnDevice(const Q2DPolyCurve &curves, const CDrawState &state);
    // Where a drawing with the state may change pixels: its clip within this
    // context's own. A stack's state for this context has its clip within it.
    CRect ClipOf(const CDrawState &state) const;
    // Strokes the flattened sub-curves (document units) with the pen.
    void StrokeLines(const std::vector<std::vector<double>> &lines, const std::vector<bool> &closed,
                     const CDrawState &state);

private:
    Q2DLtGeneral m_view;
    CRect m_clip;
    bool m_clipSet { false };
    int m_drawMode { 0 };
    TagDrawQuality m_quality { DrawQuality_High };
    int m_dpi { 96 };
    int m_blendMode { 0 };
    DWORD m_flags { 0 };
    bool m_smoothBitmaps { true };
    bool m_takesTinyShapes { false };
    int m_deviceSessions { 0 };
    Kernel::CPtr<CGDIColourTransform> m_colourTransform;
};

}  // namespace QuarnGDI
