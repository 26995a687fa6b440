// CRenderContextStack: what drawing objects draw on. It holds a stack of
// render contexts (the top one receives the drawing; a porthole or effect
// pushes a bitmap context over part of the page and pops it) and the drawing
// state, each a stack whose pushes are paired with pops (the sessions do it):
// world transforms, brushes, pens, fill mode, draw quality, shade and clip.
//
// A point goes to the device by the current world transform (world ->
// layout; a pushed transform applies first, then what was current) and then
// the top context's view transform (layout -> device pixels).
//
// Clips are rectangles or areas (rings or curves filled by a fill mode); each
// pushed clip lies within the ones beneath it. An area is rasterised once,
// anti-aliased, into a coverage mask over the device pixels it can reach,
// and everything drawn while it is pushed is multiplied by that coverage.
#pragma once
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <memory>
#include <vector>
#include "DrawState.h"
#include "RenderContext.h"
#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CRenderContextStack {
    struct CRecolourEntry {
        bool on = false;
        COLORREF colour = 0;
    };

public:
    explicit CRenderContextStack(CRenderContext *pContext = nullptr);
    ~CRenderContextStack();
    CRenderContextStack(const CRenderContextStack &) = delete;
    CRenderContextStack &operator=(const CRenderContextStack &) = delete;

    // Contexts are not owned.
    void PushContext(CRenderContext *pContext);
    void PopContext();
    CRenderContext *GetContext() const { return m_contexts.empty() ? nullptr : m_contexts.back(); }
    // The top context's draw mode (0 without one).
    int GetDrawMode() const;

    void PushTransform(const Q2DLtBase &t);
    void PopTransform();
    // World -> layout.
    const Q2DLtGeneral &GetTransform() const { return m_transforms.back(); }
    // World -> device pixels of the top context.
    Q2DLtGeneral GetDeviceTransform() const;

    // The brush and pen point at the caller's objects while pushed (null: none).
    void PushBrush(const CFill *pFill, const CFill *pTransparency);
    void PopBrush();
    void PushPen(const CFill *pFill, const CFill *pTransparency, const CLineStyle *pStyle);
    void PopPen();
    const CGDIBrush &GetBrush() const { return m_brushes.back(); }
    const CGDIPen &GetPen() const { return m_pens.back(); }

    void PushFillMode(TagPolyFillMode mode);
    void PopFillMode();
    TagPolyFillMode GetFillMode() const { return m_fillModes.back(); }
    void PushDrawQuality(TagDrawQuality quality);
    void PopDrawQuality();
    // The pushed quality, or the top context's when none was pushed.
    TagDrawQuality GetDrawQuality() const;
    void PushShade(int shade);
    void PopShade();
    int GetShade() const { return m_shades.back(); }
    // Bitmaps drawn while a re-colour is pushed show their brightness in the
    // colour: black pixels take the colour, white ones stay white, alpha
    // stays. A null colour pushes "no re-colour" (so pushes and pops pair).
    void PushRecolour(const CColour *pColour);
    void PushRecolour(COLORREF colour);
    void PopRecolour();
    // The re-colour in force, false when none.
    bool GetRecolour(COLORREF &colour) const;
    // Bitmaps drawn while transparency attributes are pushed leave out what
    // they name (the caller keeps them alive until popped). Null pushes
    // "none", so pushes and pops pair.
    void PushTransparencyAttributes(const CTransparencyAttributes *pAttributes);
    void PopTransparencyAttributes();
    const CTransparencyAttributes *GetTransparencyAttributes() const { return m_transparencyAttributes.back(); }

    // Drawing is limited to the world rectangle as the current transform
    // maps it (its bounds on the device), within any clip already pushed.
    void PushClip(const CRect &worldRect);
    // Drawing is limited to the inside of the rings (world coordinates) by
    // the fill mode (the stack's current one when not given), within any
    // clip already pushed. Popped with PopClip.
    void PushClipArea(const Q2DPolyPolygon &polygons);
    void PushClipArea(const Q2DPolyPolygon &polygons, TagPolyFillMode mode);
    // The same for curves, each sub-curve taken as closed.
    void PushClipCurveArea(const Q2DPolyCurve &curves);
    void PushClipCurveArea(const Q2DPolyCurve &curves, TagPolyFillMode mode);
    // Drawing is limited to these rectangles of the top context's pixels
    // (disjoint ones: where they overlap the coverage would only add up to
    // full), within any clip already pushed. Popped with PopClip.
    void PushDeviceClipRects(const CRect *pRects, int count);
    // Pops the last clip of either kind.
    void PopClip();
    // The device clip in force (the top context's clip within pushed clips).
    CRect GetDeviceClip() const;
    // The world rectangle that shows (the device clip mapped back; empty
    // when the transform cannot be inverted).
    CRect GetVisibleRect() const;
    // Whether any of a world rectangle shows.
    bool IsVisible(const CRect &worldRect) const;

    // Drawing with the current brush and pen (world coordinates).
    void DrawPolyPolyCurve(const Q2DPolyPolyCurve &curves);
    // An object's curves through its cache (see CCurveCache): DrawCachedCurves
    // draws what the cache holds for the current scale, rotation and pen and
    // answers true, or draws nothing and answers false; the caller then gives
    // the curves to DrawPolyPolyCurve with the cache, which draws them and
    // keeps their outlines. Contexts that keep none draw the curves as ever.
    bool DrawCachedCurves(const CCurveCache &cache);
    void DrawPolyPolyCurve(const Q2DPolyPolyCurve &curves, CCurveCache &cache);
    // A closed shape with the current brush and pen that is at most about a
    // pixel on screen, drawn from its box (see CRenderContext::DrawTinyShape);
    // false, with nothing drawn, where it is not.
    bool DrawTinyShape(const CRect &box, double share = 1);
    void DrawPolyCurve(const Q2DPolyCurve &curves);
    void DrawCurve(const Q2DCurve &curve);
    void DrawPolyPolygon(const Q2DPolyPolygon &polygons, bool closed = true);
    void DrawPolygon(const Q2DArrayPoint &points);
    void DrawPolyline(const Q2DArrayPoint &points);
    void DrawRectangle(const CRect &rect);
    // Nothing when the points are equal.
    void DrawLine(const POINT &a, const POINT &b);
    // The bitmap stretched over a world rectangle, through the brush's transparency.
    void DrawBitmap(const CLtBitmap &bitmap, const CRect &worldRect);
    // Offers the context a picture from a file as a reference to that file
    // (see CRenderContext::DrawPictureReference); false when the caller is
    // to draw the bitmap. Never taken under transparency attributes.
    bool DrawPictureReference(const CString &fileName, const CLtBitmap &bitmap, const CRect &worldRect);

    // The font of text (a LOGFONTW whose sizes are world units; the caller's
    // copy is taken). Null pushes "no font".
    void PushFont(const LOGFONTW *pFont);
    void PopFont();
    // The font in force, null when none.
    const LOGFONTW *GetFont() const;
    // A run of text with the current font and brush (and pen, when it has a
    // line), the baseline starting at the world point; advances (world units
    // a character) place the characters when given, else the font's own.
    // False without a font or a context.
    BOOL TextOutW(int x, int y, LPCWSTR lpszString, int nCount, const int *pAdvances = nullptr,
                  const CRect *pRunBox = nullptr, UINT nOptions = 0, BOOL bKindFlag = FALSE);
    BOOL TextOutW(const CTextRun &run);
    // Measuring with the current font (world units): the run's advance
    // width and the font's ascent and descent; each character's advance
    // when asked. False without a font.
    BOOL GetTextExtent(LPCWSTR lpszString, int nCount, SIZE *pSize) const;
    BOOL GetTextExtent(LPCWSTR lpszString, int nCount, double &width, double *pAdvances = nullptr) const;
    BOOL GetFontMetrics(double &ascent, double &descent) const;

    // The top context's device DC (null when none) and the map between
    // world points and that DC's coordinates (rounded to whole units);
    // false when there is no context or the transform cannot be inverted.
    HDC GetDeviceDC() const;
    BOOL LPtoDP(POINT *pPoints, int nCount) const;
    BOOL DPtoLP(POINT *pPoints, int nCount) const;

    // The state the top context draws with now.
    CDrawState GetDrawState() const;

    // Settling, for a pass over objects that lie many deep: walked from the
    // front, an object whose every pixel is settled already (IsSettled: each
    // was covered wholly by an opaque colour of something in front of it)
    // would change nothing that shows; any other is drawn between
    // BeginSettlingObject and EndSettlingObject while the top context
    // settles, which changes no pixel but notes those the object covers
    // wholly and answers -2 (hidden after all), -1 (to be drawn anew) or a
    // record. After EndSettling the objects not hidden are drawn from the
    // back: anew, or their records through DrawSettled; then DropSettled.
    // BeginSettling settles within the device clip in force and answers
    // false where the top context cannot; IsSettled takes world rectangles
    // under the transform in force then.
    bool BeginSettling();
    bool IsSettled(const CRect &worldRect) const;
    void BeginSettlingObject();
    int EndSettlingObject();
    void EndSettling();
    void DrawSettled(int record);
    void DropSettled();

    // Whether the stack draws beside others at once (a worker's tile of a
    // screen): nothing drawn changes meanwhile, so what walks the drawn data
    // need not hold on to it.
    void SetConcurrent(bool on) { m_concurrent = on; }
    bool IsConcurrent() const { return m_concurrent; }

private:
    std::vector<CRenderContext *> m_contexts;
    std::vector<Q2DLtGeneral> m_transforms;
    std::vector<CGDIBrush> m_brushes;
    std::vector<CGDIPen> m_pens;
    std::vector<TagPolyFillMode> m_fillModes;
    std::vector<TagDrawQuality> m_qualities;
    std::vector<int> m_shades;
    std::vector<CRecolourEntry> m_recolours;
    std::vector<const CTransparencyAttributes *> m_transparencyAttributes { nullptr };
    std::vector<std::unique_ptr<LOGFONTW>> m_fonts;  // null entries: no font

    struct CClipEntry;
    void PushAreaMask(const std::vector<double> &deviceRings, const std::vector<int> &counts, bool evenOdd);
    std::vector<CClipEntry> m_clips;  // device clips of the top context
    std::vector<std::unique_ptr<CClipMask>> m_spareMasks;  // kept for the next area
    bool m_concurrent { false };
    // The context settling and the map to its pixels when settling began.
    struct CSettling {
        CRenderContext *context { nullptr };
        double m[6] { 0, 0, 0, 0, 0, 0 };  // x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5
    } m_settle;
    // The world rectangles that lie well inside and well outside the device
    // clip, under an upright map, as IsVisible last worked them out: most
    // objects are told without mapping their boxes.
    struct CVisibleBands {
        double map[4] { 0, 0, 0, 0 };  // the map's scales and shifts
        CRect clip;
        bool usable { false };
        double inner[4] { 0, 0, 0, 0 }, outer[4] { 0, 0, 0, 0 };  // left, top, right, bottom
    };
    mutable CVisibleBands m_visible;
};

}  // namespace QuarnGDI
