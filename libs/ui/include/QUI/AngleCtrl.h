// QUIAngleCtrl: a dial for picking an angle: a circle with a hand from its
// centre; pressing or dragging in it turns the hand to the pointer. Its angle
// is in degrees, 0 to 360, clockwise on the screen from three o'clock. While
// the hand is dragged the parent hears QUI_ANGLE_CHANGING, when it is let go
// QUI_ANGLE_CHANGED (wParam the control's id, lParam its window); SetAngle
// tells nobody.
#pragma once

#include <afxwin.h>

#define QUI_ANGLE_CHANGING 0x8454
#define QUI_ANGLE_CHANGED 0x8455

class QUIAngleCtrl : public CWnd
{
    DECLARE_DYNAMIC(QUIAngleCtrl)
public:
    QUIAngleCtrl() = default;

    // Takes the place of a dialog's placeholder control (hidden), with its id.
    BOOL CreateOver(CWnd& placeholder);
    void SetAngle(double degrees);
    double GetAngle() const { return m_angle; }

    // The angle of a point seen from a centre (screen y down), 0 to 360.
    static double AngleTo(const CPoint& centre, const CPoint& point);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Turn(const CPoint& point, UINT message);
    CPoint Centre() const;

    double m_angle { 0 };
    bool m_dragging { false };
};
