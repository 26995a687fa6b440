// CExportPreviewWnd: one preview of the Export Optimizer. It shows the part
// of its picture that the zoom and the centre leave visible; a click makes
// it current, and on the current preview a drag pans all four together.
#pragma once

#include <afxwin.h>

class CExportOptionsDialog;
class CPreviewImage;

class CExportPreviewWnd : public CWnd
{
public:
    CExportPreviewWnd(CExportOptionsDialog& dialog, int slot);

    BOOL Create(CWnd* pParent, const CRect& rect, UINT id);

    // The picture is the dialog's; with resetCentre the centre goes to the
    // middle of the picture.
    void SetImage(const CPreviewImage* pImage, bool resetCentre);
    void SetZoom(int zoom);
    int GetZoom() const { return m_zoom; }
    void SetCurrent(bool current) { m_current = current; }
    bool IsCurrent() const { return m_current; }

    const CRect& GetVisible() const { return m_visible; }
    CPoint GetCentre() const { return m_centre; }
    void SetCentre(CPoint centre);

    // The pan of a drag: each preview remembers where it began.
    void BeginPan(CPoint mouse);
    void Pan(CPoint mouse);

    // The visible rectangle for a client size, zoom, centre and picture
    // bounds; the centre moves to its middle.
    static CRect VisibleRect(const CSize& client, int zoom, CPoint& centre, const CRect& bounds);
    // The hand over the current preview: open, or closed while it pans.
    static HCURSOR HandCursor(bool closed);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateVisible();

    CExportOptionsDialog& m_dialog;
    int m_slot;
    const CPreviewImage* m_pImage { nullptr };
    CRect m_bounds { 0, 0, 0, 0 };
    CRect m_visible { 0, 0, 0, 0 };
    CPoint m_centre { 0, 0 };
    CPoint m_panCentre { 0, 0 };
    CPoint m_panMouse { 0, 0 };
    int m_zoom { 1000 };
    bool m_current { false };
    bool m_panning { false };
};
