// CFillPreviewWnd: the fill and transparency editors' preview: the fill,
// through the transparency, stretched over the whole window above a
// checkerboard of 8 x 8 light grey and white squares.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

#include <memory>

class CFillPreviewWnd : public CWnd
{
    DECLARE_DYNAMIC(CFillPreviewWnd)
public:
    // A default solid fill, no transparency.
    CFillPreviewWnd();
    ~CFillPreviewWnd() override;

    // Takes the place (and id) of a placeholder control of the dialog.
    BOOL CreateInPlaceOf(CWnd* pDialog, UINT id);
    // Each keeps a copy and repaints.
    void SetFill(const QuarnGDI::CFill& fill);
    void SetTransparency(const QuarnGDI::CFill& transparency);
    const QuarnGDI::CFill& GetFill() const { return *m_pFill; }
    const QuarnGDI::CFill& GetTransparency() const { return *m_pTransparency; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
};
