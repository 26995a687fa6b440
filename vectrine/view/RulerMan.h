// RulerMan: the rulers along the top and left edges of a drawing view and
// the corner box where they meet. Each ruler is a child window of the view
// that marks the display unit's steps (a labelled major step, its divisions
// and binary subdivisions as far as they stay apart) counted from the
// rulers' origin, the page's extent, the selection's extent and the cursor.
// The corner box shows the unit; dragging from its handle (bottom right)
// puts the origin where the button is let go (a cross-hair across the
// window follows the pointer meanwhile), a double-click puts it back. The
// rulers paint through back buffers.
//
// Geometry, in the parent's client pixels: the corner box (25 x 25) sits at
// the corner position, (-1, -1) at home so that its outer edge is hidden; the
// horizontal ruler runs the parent's whole width at (0, corner y), 26 high,
// the vertical ruler its whole height at (corner x, 0), 26 wide, both under
// the corner box. A ruler's pixel along its axis is therefore the parent's.
// The band a ruler paints is 20 pixels thick: its ticks end at 20, and the
// edge lines towards the drawing lie at 19 (shadow) and 20 (highlight).
#pragma once

#include <Q2DLtGeneral.h>
#include <afxwin.h>

#include <memory>
#include <vector>

class RulerOwner;

class RulerMan
{
public:
    // Pixels across each ruler window, across the band it paints, and the
    // corner box's side.
    static constexpr int kThickness = 26;
    static constexpr int kBand = 20;
    static constexpr int kCornerSize = 25;
    // The corner's centre lies this far inside its top-left.
    static constexpr int kCornerHalf = 6;
    // Where the corner box sits until it is dragged away.
    static constexpr POINT kCornerHome { -1, -1 };

    // The ticks of a ruler: the labelled major step in ruler units, its
    // divisions, and how many times those are halved again.
    struct Ticks {
        double major { 1.0 };
        int divisions { 1 };
        int levels { 0 };
        bool operator==(const Ticks&) const = default;
    };
    // The first step of the unit's table (then its last step times 2, 5, 2,
    // ...) whose major step leaves room for labels of so many digits and
    // whose divisions lie 5 pixels apart at least.
    static Ticks ComputeTicks(int unitId, double pixelsPerUnit, int labelDigits);
    // The tick lengths across one major step, at each finest subdivision
    // (index 0 is the major tick); 0 where no tick is drawn.
    static std::vector<int> StepTicks(const Ticks& ticks);

    explicit RulerMan(UINT nBitmapId);
    ~RulerMan();

    // Creates the corner box with the control id and the rulers with the
    // next two, as children of the parent.
    BOOL Create(CWnd* pParent, UINT nId, RulerOwner* pOwner);
    void Show(bool show);
    bool IsShown() const { return m_bShown; }

    // Layout to window and back, the unit's length in layout units, and the
    // page extent in layout units.
    void SetTransforms(const Q2DLtGeneral& layoutToWindow);
    void SetUnit(double unitLength, int unitId);
    void SetPageExtent(int left, int top, int width, int height);
    void SetSelectionExtent(const CRect& layout);
    void ClearSelectionExtent();
    // The pointer in the parent's client pixels: each ruler's mark follows
    // it along the ruler's axis.
    void SetCursorPosition(const CPoint& window);
    // The pixels of a ruler's mark at a place along it.
    static CRect MarkRect(bool horizontal, int at);

    CPoint GetOrigin() const { return m_origin; }
    // Each ruler repaints only when its own value changed.
    void InvalidateRulers(int x, int y);
    CPoint GetCornerCentre() const;
    CPoint GetCornerPosition() const { return m_corner; }
    // A cross-hair across the measured window at a point of the corner box
    // (its client pixels); -1, -1 takes the last one away.
    void DrawCrossHair(int x, int y);
    CPoint GetCrossHair() const { return m_crossHair; }
    void MoveCorner(int dx, int dy);
    // Keeps the corner box inside the parent's client area and places the
    // corner box and the rulers from its position (window-position flags).
    void Layout(UINT flags = SWP_NOZORDER | SWP_NOACTIVATE);
    bool IsUpdating() const { return m_bUpdating; }

    // What a ruler shows, for its painting (horizontal: along x), over the
    // device's clip box: ticks and labels only where they reach it.
    void PaintRuler(CDC& dc, const CRect& client, bool horizontal) const;
    void PaintCorner(CDC& dc, const CRect& client) const;
    // The origin handle of the corner box, in its client pixels.
    static CRect CornerHandle(const CRect& client);
    // The origin from a point of the parent's client area; back to the
    // layout's origin with the corner box at the top left.
    void DropOrigin(const CPoint& window);
    void ResetOrigin();
    CWnd* GetRulerWindow(bool horizontal) const;

    // No ticks or labels reach this deep across a ruler.
    static constexpr int kTicklessDepth = 24;

private:
    class RulerWnd;

    static CWnd* Live(const std::unique_ptr<RulerWnd>& pWnd);
    void InvalidateAll();
    // The ticks and labels that reach from..to along a ruler.
    void PaintTicks(CDC& dc, bool horizontal, int length, int clipFrom, int clipTo) const;

    [[maybe_unused]] UINT m_nBitmapId;  // the corner's picture: the corner box draws its own
    CWnd* m_pParent { nullptr };
    RulerOwner* m_pOwner { nullptr };
    std::unique_ptr<RulerWnd> m_pCorner;
    std::unique_ptr<RulerWnd> m_pHorizontal;
    std::unique_ptr<RulerWnd> m_pVertical;
    bool m_bShown { true };
    bool m_bUpdating { false };
    Q2DLtGeneral m_layoutToWindow;
    double m_dUnit { 72000 };
    int m_nUnitId { 1 };
    CRect m_page { 0, 0, 0, 0 };
    CRect m_selection { 0, 0, 0, 0 };
    bool m_bSelection { false };
    CPoint m_cursor { -1, -1 };
    CPoint m_origin { 0, 0 };
    CPoint m_corner { kCornerHome };  // the corner box's top-left in the parent
    CPoint m_crossHair { -1, -1 };  // in the measured window's client pixels
    mutable CFont m_labelFonts[2];
};
