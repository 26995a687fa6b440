// RulerMan: the rulers along the top and left edges of a drawing view and
// the corner box where they meet. Each ruler is a child window of the view
// that marks whole display units (and their tenths or halves as space
// allows) of the layout measured from the rulers' origin, the page's
// extent, the selection's extent and the cursor.
#pragma once

#include <Q2DLtGeneral.h>
#include <afxwin.h>

#include <memory>

class RulerOwner;

class RulerMan
{
public:
    // Pixels across each ruler.
    static constexpr int kThickness = 18;
    static constexpr int kCornerHalf = 6;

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
    void SetCursorPosition(const CPoint& window);

    CPoint GetOrigin() const { return m_origin; }
    // Each ruler repaints only when its own value changed.
    void InvalidateRulers(int x, int y);
    CPoint GetCornerCentre() const;
    void MoveCorner(int dx, int dy);
    // Places the rulers and the corner along the client area of the parent.
    void Layout();
    bool IsUpdating() const { return m_bUpdating; }

    // What a ruler shows, for its painting (horizontal: along x).
    void PaintRuler(CDC& dc, const CRect& client, bool horizontal) const;

private:
    class RulerWnd;

    UINT m_nBitmapId;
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
    CPoint m_cornerOffset { 0, 0 };
};
