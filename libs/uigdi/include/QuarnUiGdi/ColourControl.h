// ColourControl: the base of the colour-model controls (HSL wheel and square,
// RGB and CMYK sliders, and the program's own models). It owns the colour it
// shows, paints through OnDraw, and tells its parent of every change with a
// WM_NOTIFY of code ColourChangedCode: while the user drags, IsDragging is
// true, and the change that ends the drag comes with IsDragging false.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

namespace QuarnUiGdi {

class ColourControl : public CWnd
{
    DECLARE_DYNAMIC(ColourControl)
public:
    // The notification code of a colour change.
    static constexpr UINT ColourChangedCode = 0x844E;

    ColourControl();
    ~ColourControl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id);

    virtual bool IsDragging() const { return m_dragging; }
    virtual void OnDraw(CDC& dc);
    // No colour to show (a gradient, none, or a mixed selection).
    virtual void SetUnknownColour();
    // Takes the colour (null: unknown).
    virtual void SetNewColour(QuarnGDI::CColour* pColour);
    // Moves the focus between the control's parts; false when it leaves them.
    virtual bool HandleTab(bool backwards);

    const QuarnGDI::CColour* GetColour() const { return m_pColour.get(); }
    // The RGB value shown, black without a colour.
    COLORREF GetRGB() const;

protected:
    // Keeps the colour without telling anybody.
    void SetColour(QuarnGDI::CColour* pColour);
    void NotifyColourChanged();
    void SetDragging(bool dragging) { m_dragging = dragging; }

    // Pointer drags of the model: BeginTrack answers whether the press hits a
    // part that follows the pointer; TrackTo shows the colour at a point
    // (without telling the parent). The base reports each step and the end.
    virtual bool BeginTrack(CPoint) { return false; }
    virtual void TrackTo(CPoint) {}

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<QuarnGDI::CColour> m_pColour;
    bool m_dragging { false };
};

} // namespace QuarnUiGdi
