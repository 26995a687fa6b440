// ColourSliderCtrl: a horizontal slider whose channel shows a colour ramp
// (black through a base colour to white, or a ramp of two colours). It
// tells its parent of every value change with WM_NOTIFY code
// ValueChangedCode; an "intermediate" slider shows no value.
#pragma once

#include <afxwin.h>

namespace QuarnUiGdi {

class ColourSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(ColourSliderCtrl)
public:
    static constexpr UINT ValueChangedCode = 0x844D;

    ColourSliderCtrl(int maximum, int minimum);
    ~ColourSliderCtrl() override;

    BOOL Create(LPCTSTR title, DWORD style, const CRect& rect, CWnd* pParent, UINT id);

    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // Clamped to the range; clears the intermediate state; no notification.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    void SetIntermediate(bool intermediate);
    bool IsIntermediate() const { return m_intermediate; }
    bool IsDragging() const { return m_dragging; }

    // Black at the low end, the colour in the middle, white at the high end.
    void SetColour(COLORREF base);
    // From one colour at the low end to the other at the high end.
    void SetGradient(COLORREF from, COLORREF to);

    // The channel in client pixels.
    CRect GetChannel() const;
    int ValueAt(int x) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF RampAt(double t) const;
    void Notify();

    int m_min;
    int m_max;
    int m_value { 0 };
    bool m_intermediate { false };
    bool m_dragging { false };
    bool m_threeStops { true };
    COLORREF m_from { 0 };
    COLORREF m_middle { RGB(255, 0, 0) };
    COLORREF m_to { RGB(255, 255, 255) };
};

} // namespace QuarnUiGdi
