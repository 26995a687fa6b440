// QUIUnitSpinningEdit: a measurement edit with a spinner beside it. The
// spinner is its parent's child, so the parent receives its WM_VSCROLL
// (SB_ENDSCROLL when a step is done); each step moves the edit's value by the
// step of the limits. Enter reports WM_COMMAND with the code
// QUI_UE_RETURN to the parent.
#pragma once

#include <QUI/UnitCtrl.h>

#include <afxcmn.h>
#include <afxwin.h>

#define QUI_UE_RETURN 0x201

class QUIUnitSpinningEdit : public CEdit, public QUIUnitCtrl
{
    DECLARE_DYNAMIC(QUIUnitSpinningEdit)
public:
    QUIUnitSpinningEdit() = default;
    ~QUIUnitSpinningEdit() override;

    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* pParent, UINT id);
    // The limits in the output unit, which the box shows.
    void SetRange(double minimum, double maximum);
    void SetOutputUnit(int unit);
    void SetValue(const QCUnit& value, bool redraw);
    using QUIUnitCtrl::SetValue;
    // Moves the value by steps of the step value.
    void Step(int steps);
    CSpinButtonCtrl& GetSpin() { return m_spin; }

protected:
    CString GetBoxText() const override;
    void SetBoxText(const CString& text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceSpin();

    CSpinButtonCtrl m_spin;
};
