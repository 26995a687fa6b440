// CPreviewWnd: a static control showing a small picture drawn through the
// render library. It keeps a buffer over its client area (device pixels are
// world units); UpdatePreview erases the buffer, lets the subclass Draw into
// it and repaints; painting copies the buffer to the window.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

namespace QuarnUiGdi {

class CPreviewWnd : public CStatic
{
    DECLARE_DYNAMIC(CPreviewWnd)
public:
    CPreviewWnd();
    ~CPreviewWnd() override;

    // Makes the buffer over the client area; once the window exists.
    void InitPreview();
    // Draws the picture again and shows it at once.
    void UpdatePreview();
    QuarnGDI::CScreenRC* GetRenderContext() const { return m_pContext.get(); }

    // Beneath the picture; the button face unless set.
    void SetBackColour(COLORREF colour) { m_backColour = colour; }

protected:
    // The picture over the erased buffer; the base draws nothing.
    virtual void Draw(QuarnGDI::CScreenRC& context) {}
    // Copies the buffer to the DC (client coordinates).
    void UpdateDC(CDC& dc);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void Render();

    std::unique_ptr<QuarnGDI::CScreenRC> m_pContext;
    COLORREF m_backColour;
};

} // namespace QuarnUiGdi
