// CNavigatorCtrl: the Navigator's thumbnail: the active view's spread drawn
// small, with the view's visible area outlined and a handle at each corner.
// Dragging the outline scrolls the view, dragging a handle zooms the view
// to the grown or shrunk outline, a click beside it centres the view there.
// The thumbnail is drawn again only after Invalidate; paints reuse it.
#pragma once

#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>

#include <afxwin.h>

namespace QuarnGDI {
class CLtBitmap;
}
class CVectrineDoc;
class CVectrineView;

class CNavigatorCtrl : public CWnd
{
    DECLARE_DYNAMIC(CNavigatorCtrl)
public:
    enum DragMode { DragNone = 0, DragMove = 1, DragSize = 2 };

    CNavigatorCtrl();
    ~CNavigatorCtrl() override;

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    void SetDocView(CVectrineDoc* pDoc, CVectrineView* pView);
    // The thumbnail is drawn again at the next paint.
    void Invalidate();

    // Builds the thumbnail and the outline now (what a paint does first).
    void RebuildThumbnail();
    const CRect& GetViewRect() const { return m_viewRect; }
    const Q2DLtGeneral& GetSpreadToControl() const { return m_spreadToControl; }
    const QuarnGDI::CLtBitmap* GetThumbnail() const { return m_thumbnail.Get(); }
    bool IsThumbnailDirty() const { return m_thumbnailDirty; }
    int GetDragMode() const { return m_dragMode; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void RenderThumbnail(CSize size);
    void DrawViewRect(CDC& dc) const;
    // +1 or -1 for the pair's two corners under the point, 0 for none.
    int HitCorner(CPoint point, bool secondPair) const;
    // A point or rectangle of the control in the view's layout units.
    Q2DLtGeneral ControlToLayout() const;
    void ScrollViewTo(CPoint centre);

    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
    int m_cornerSign { 0 };
    bool m_cornerPair { false };
    CPoint m_dragAnchor;
    CRect m_dragStartRect;
    int m_dragMode { DragNone };
    bool m_thumbnailDirty { true };
    Q2DLtGeneral m_spreadToControl;
    CRect m_viewRect;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_thumbnail;
};
