// The spin-edit slider of context toolbars: a number in an edit box with a
// spin button, and a slider over the range. It tells its parent of changes
// by WM_COMMAND with its id and a code: the slider moved (0x201), the spin
// stepped (0x202), the edit's text was committed (0x203).
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#define QUI_SES_SLIDER 0x201
#define QUI_SES_SPIN 0x202
#define QUI_SES_EDIT 0x203

class QUISpinEditSlider : public CWnd
{
    DECLARE_DYNAMIC(QUISpinEditSlider)
public:
    QUISpinEditSlider();
    ~QUISpinEditSlider() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The range and the spin's step; the value is kept within the range.
    void SetRange(double minimum, double maximum, double step = 1.0);
    double GetMinimum() const { return m_min; }
    double GetMaximum() const { return m_max; }
    // Sets the value without telling the parent.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    // Shows no value (the things it stands for disagree) until a value is
    // set or chosen; the value kept meanwhile is the last one.
    void SetIndeterminate();
    bool IsIndeterminate() const { return m_indeterminate; }
    // Decimals shown in the edit box.
    void SetDecimals(int decimals) { m_decimals = decimals < 0 ? 0 : decimals; }
    // Whether the edit box has the keyboard focus (updates then leave it alone).
    bool HasEditFocus() const;
    // Whether the slider's thumb is being dragged: its moves then come as
    // QUI_SES_SLIDER with this set, and its release as one more without.
    bool IsTracking() const { return m_tracking; }

    // What the children's messages do; callable directly.
    void OnSliderMoved(int position);
    void OnSpin(int steps);
    // Reads the edit box: a number within the range; other text puts the
    // current value back. FALSE when the text was no number.
    BOOL CommitEdit();

    static constexpr int kSliderSteps = 1000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Notify(UINT code);
    void ShowValue();
    double Clamp(double value) const;

    CEdit m_edit;
    CSpinButtonCtrl m_spin;
    CSliderCtrl m_slider;
    bool m_tracking { false };
    double m_min { 0 };
    double m_max { 100 };
    double m_step { 1 };
    double m_value { 0 };
    int m_decimals { 0 };
    bool m_showing { false };
    bool m_indeterminate { false };
};
