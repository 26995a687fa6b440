// CBrushPreviewWnd: the brush preview of the context toolbar. It draws one
// horizontal sample stroke with the line fill, transparency and brush line
// style of the selection, or of the document defaults when nothing is
// selected; a click sends its command to the frame, which edits the brush
// shown.
#pragma once

#include <QuarnUiGdi/PreviewWnd.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CBaseDo;
class CSelection;

class CBrushPreviewWnd : public QuarnUiGdi::CPreviewWnd
{
    DECLARE_DYNAMIC(CBrushPreviewWnd)
public:
    CBrushPreviewWnd();
    ~CBrushPreviewWnd() override;

    // A new preview over the button of the id (the toolbar's creation
    // function for its control table); null when the window cannot be made.
    static std::unique_ptr<CBrushPreviewWnd> CreateControl(CWnd* pParent, DWORD style, const CRect& rect, UINT id);
    // The window is a little lower than its button; the label is measured,
    // and the active document's selection shown.
    BOOL CreateWnd(CWnd* pParent, DWORD style, const CRect& rect, UINT id);

    // The preview of the main frame's context toolbar, when it holds one.
    static CBrushPreviewWnd* FromContextToolBar();
    // That preview, following the selection and redrawn; false without one.
    static bool RefreshFromSelection(CSelection* pSelection);

    // Follows the active document's selection and redraws.
    void ShowActiveSelection();
    // None of these repaints: the caller asks with UpdatePreview.
    void UpdateFromSelection(CSelection* pSelection);
    void UpdateFromObject(const CBaseDo* pObject);
    void UpdateFromDefaults();

    // Each keeps its own copy (none for null); the line style is shown
    // with constant pressure and a width of 85 % of the client height.
    void SetFill(const QuarnGDI::CFill* pFill);
    void SetTransparency(const QuarnGDI::CFill* pTransparency);
    void SetLineStyle(const QuarnGDI::CLineStyleStroke* pStyle);
    const QuarnGDI::CFill* GetFill() const { return m_pFill.get(); }
    const QuarnGDI::CFill* GetTransparency() const { return m_pTransparency.get(); }
    const QuarnGDI::CLineStyleStroke* GetLineStyle() const { return m_pLineStyle.get(); }
    // The button's label ("Brush:") in the GUI font.
    CSize GetLabelSize() const { return m_labelSize; }

protected:
    void Draw(QuarnGDI::CScreenRC& context) override;
    afx_msg void OnPaint();
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

private:
    CSize m_labelSize;
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
    std::unique_ptr<QuarnGDI::CLineStyleStroke> m_pLineStyle;
};
