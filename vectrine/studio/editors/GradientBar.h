// CGradientBar: a bar of an editor that shows part of a gradient (or of a
// transparency's levels), horizontally or, striped, vertically. It takes the
// place of a placeholder static of the dialog (the window layer's statics
// draw themselves). Without a gradient it draws nothing.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <Kernel/Ptr.h>

class CGradientBar : public CWnd
{
public:
    // Takes the place, rectangle and id of a placeholder control of the dialog.
    BOOL CreateInPlaceOf(CWnd* pDialog, UINT id);
    void SetVertical(bool vertical);
    void SetTransparencyMode(bool on);
    // Shows the gradient's positions from..to (0..1) from one end to the other.
    void SetGradient(const Kernel::CPtr<QuarnGDI::CGradientFill>& gradient, double from, double to);

    bool IsVertical() const { return m_vertical; }
    double GetFrom() const { return m_from; }
    double GetTo() const { return m_to; }
    const QuarnGDI::CGradientFill* GetGradient() const { return m_gradient.Get(); }

    // Draws the bar's update rectangle into the context (the paint handler's work).
    void Draw(CDC& dc, const CRect& update) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();

    bool m_vertical { false };
    bool m_transparencyMode { false };
    Kernel::CPtr<QuarnGDI::CGradientFill> m_gradient;
    double m_from { 0 };
    double m_to { 1 };
};
