// CColourPickerCtrl: the eyedropper. Press it and drag anywhere on the
// screen: the colour under the pointer follows the drag, and when the button
// is released its parent gets WM_NOTIFY code PickedCode with the colour
// there (GetPickedColour). The screen is read through the desktop's device
// context.
#pragma once

#include <afxwin.h>

namespace QuarnUiGdi {

class CColourPickerCtrl : public CWnd
{
    DECLARE_DYNAMIC(CColourPickerCtrl)
public:
    static constexpr UINT PickedCode = 1;

    CColourPickerCtrl();
    ~CColourPickerCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id);

    COLORREF GetPickedColour() const { return m_picked; }
    bool IsPicking() const { return m_picking; }
    // The screen's colour at a point in screen coordinates; false where the
    // screen cannot be read there.
    static bool ReadScreen(CPoint screenPoint, COLORREF& colour);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool PickAt(CPoint clientPoint);

    COLORREF m_picked { RGB(0, 0, 0) };
    bool m_picking { false };
};

} // namespace QuarnUiGdi
