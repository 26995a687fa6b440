// The two previews of the Autotrace dialog, the picture and the traced
// result, and the zoom and pan tools that drive both together. A preview
// shows part of its image: the visible rectangle around a centre at a scale
// (thousandths, 1000 = 100 %), the image centred when it is smaller than the
// window.
#pragma once

#include <afxwin.h>

class CPreviewImage;
class CTracerTool;

class CTracerPreviewWnd : public CWnd
{
public:
    static constexpr int kMaxScale = 16000;
    static constexpr int kMinScale = 7;

    // Takes the place, id and rectangle of the placeholder; false when
    // the window cannot be made.
    bool Create(CWnd* pDialog, UINT placeholder);
    // The image (not owned; null for none); with recentre its middle becomes
    // the centre.
    void SetImage(const CPreviewImage* pImage, bool recentre);
    const CPreviewImage* GetImage() const { return m_pImage; }
    // Moves the centre (image units), kept so that the view stays inside the
    // image.
    void Scroll(int dx, int dy);
    // Doubles the scale up to 16000, halves it down to 7; false when it stays.
    bool ZoomIn();
    bool ZoomOut();
    int GetScale() const { return m_nScale; }
    CPoint GetCentre() const { return m_centre; }
    const CRect& GetVisible() const { return m_visible; }
    void SetTool(CTracerTool* pTool) { m_pTool = pTool; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateView();

    const CPreviewImage* m_pImage { nullptr };
    CRect m_bounds { 0, 0, 0, 0 };
    CRect m_visible { 0, 0, 0, 0 };
    CPoint m_centre { 0, 0 };
    int m_nScale { 1000 };
    CTracerTool* m_pTool { nullptr };
};

// A tool of both previews; the picture preview leads.
class CTracerTool
{
public:
    CTracerTool(CTracerPreviewWnd& picture, CTracerPreviewWnd& result) : m_picture(picture), m_result(result) {}
    virtual ~CTracerTool() = default;

    void SetActive(CTracerPreviewWnd* pActive) { m_pActive = pActive; }
    virtual void OnLButtonDown(UINT, int, int) {}
    virtual void OnLButtonUp(UINT, int, int) {}
    virtual void OnRButtonUp(UINT, int, int) {}
    virtual void OnMouseMove(UINT, int, int) {}

protected:
    CTracerPreviewWnd& m_picture;
    CTracerPreviewWnd& m_result;
    CTracerPreviewWnd* m_pActive { nullptr };
};

// Left button up zooms in (out with Shift), right button up out (in with
// Shift), both previews.
class CTracerZoomTool : public CTracerTool
{
public:
    using CTracerTool::CTracerTool;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;

private:
    void Zoom(bool in);
};

// Dragging scrolls both previews by the picture preview's scale.
class CTracerPanTool : public CTracerTool
{
public:
    using CTracerTool::CTracerTool;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;

private:
    bool m_bDragging { false };
    CPoint m_last { 0, 0 };
};
