// QUISliderCtrl: a trackbar whose positions stand for values given as runs of
// equal steps (AddRange: a start value, a step and a count of positions).
// The runs follow one another along the bar; positions past the last run go
// on in its step. A negative value (SetValue) is shown as no value: the
// thumb rests at the first position and the control reports IsEmpty.
#pragma once

#include <afxcmn.h>

#include <vector>

class QUISliderCtrl : public CSliderCtrl
{
    DECLARE_DYNAMIC(QUISliderCtrl)
public:
    QUISliderCtrl() = default;

    void AddRange(double start, double step, int count);
    // The value of a position, and the position nearest a value.
    double IntToValue(int position) const;
    int ValueToInt(double value) const;

    void SetValue(double value);
    double GetValue() const { return IntToValue(GetPos()); }
    bool IsEmpty() const { return m_empty; }
    void SetShowFocus(bool show) { m_showFocus = show; }
    bool GetShowFocus() const { return m_showFocus; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Run {
        double start;
        double step;
        int count;
    };
    std::vector<Run> m_runs;
    bool m_empty { false };
    bool m_showFocus { true };
};
