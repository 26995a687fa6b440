// Q2DScrollView32: a view that shows a paper rectangle of layout units
// (units per inch given) zoomed and scrolled in its window. It keeps the
// layout-to-window transform, its inverse and the visible layout rectangle
// as members for derived views to read, and tells them through virtual
// calls when it scrolled or zoomed.
//
// Zoom 1 (100 %) shows an inch of layout as an inch of screen. Scrolling
// is in whole window pixels; a paper narrower than the window is centred.
// Bars: 0 shown when the paper overflows, 1 always, 2 never.
#pragma once

#include <Q2DLtGeneral.h>
#include <afxwin.h>

class Q2DScrollView32 : public CView
{
    DECLARE_DYNAMIC(Q2DScrollView32)
public:
    enum { BarsAuto = 0, BarsAlways = 1, BarsNever = 2 };
    // Zoom-to-rectangle modes.
    enum { ZoomFit = 1 };

    void SetUnitsPerInch(int unitsPerInch);
    int GetUnitsPerInch() const { return m_nUnitsPerInch; }
    void SetPaperRect(const CRect& paper);
    const CRect& GetPaperRect() const { return m_rcPaper; }
    // Zooms outside the range are clamped into it; the reference is the zoom
    // of "actual size".
    void SetZoomRange(double minimum, double maximum, double reference);
    double GetMinZoom() const { return m_dMinZoom; }
    double GetMaxZoom() const { return m_dMaxZoom; }
    double GetReferenceZoom() const { return m_dReferenceZoom; }
    double GetZoom() const { return m_dZoom; }
    // Keeps the layout point under the window point where it is (the window
    // centre when none is given). False when nothing changed.
    BOOL SetZoom(double zoom, const CPoint* pAbout = nullptr);
    // The largest zoom that shows the whole rectangle, centred. Without a
    // client area yet the request waits for the first size.
    BOOL SetZoomToRect(const CRect& layout, int mode = ZoomFit);
    bool HasPendingZoomRect() const { return m_bPendingZoom; }
    // Shows the paper exactly in the client area (in-place editing).
    void ZoomInPlace();
    virtual void SetBarsVisibility(int horizontal, int vertical);
    // Moves the view by whole pixels, clamped to the paper; the move made.
    CSize ScrollBy(int dx, int dy);
    // Puts the layout point at the window point (clamped).
    void ScrollLayoutTo(const CPoint& layout, const CPoint& window);
    // While true, size changes keep the zoom and scroll without a refit.
    bool IsIgnoringResize() const { return m_bIgnoreResize; }
    void SetIgnoreResize(bool ignore) { m_bIgnoreResize = ignore; }

    // The client area less the borders, in window pixels.
    CRect GetViewArea() const;
    CPoint LayoutToWindow(const CPoint& layout) const;
    CPoint WindowToLayout(const CPoint& window) const;
    // The screen's pixels per inch (horizontal), read once.
    static int GetScreenPixelsPerInch();

    // Kept current by every scroll, zoom and size.
    CRect m_rcVisible;
    Q2DLtGeneral m_ltLayoutToWindow;
    Q2DLtGeneral m_ltWindowToLayout;

protected:
    Q2DScrollView32();

    // Pixels kept free along each side of the client area (rulers).
    virtual void GetBorderSizes(CRect& borders) const;
    virtual void OnHideFeedback() {}
    virtual void OnScrolledBy(int /*dx*/, int /*dy*/) {}
    virtual void OnZoomChanged() {}
    virtual void LayoutRulers() {}
    // The wheel scrolls (Ctrl: zooms about the point); true when handled.
    virtual BOOL DoMouseWheel(UINT flags, int x, int y, short delta);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    // Recomputes the transforms and bars after the zoom, paper or size
    // changed; the scroll stays clamped.
    void UpdateLayout();

    DECLARE_MESSAGE_MAP()

private:
    double PixelsPerUnit() const;
    // The scroll range along an axis: paper edges in pixels less the view.
    void ClampScroll();
    void UpdateBars();
    void OnScrollBar(int bar, UINT code, UINT pos);

    CRect m_rcPaper { 0, 0, 72000, 72000 };
    int m_nUnitsPerInch { 72000 };
    double m_dZoom { 1.0 };
    double m_dMinZoom { 0.01 };
    double m_dMaxZoom { 50.0 };
    double m_dReferenceZoom { 1.0 };
    // The pixel of the zoomed paper space at the view area's top-left.
    long long m_scrollX { 0 };
    long long m_scrollY { 0 };
    int m_nBarsH { BarsAuto };
    int m_nBarsV { BarsAuto };
    bool m_bPendingZoom { false };
    CRect m_rcPendingZoom;
    bool m_bIgnoreResize { false };
};
