/*
 * Maps slider positions to values through runs laid end to end, each with its own start, step and
 * count. Without runs, position and value are the same number. A negative value puts the slider in
 * an empty state, which lasts until a mouse press, a key or a value of 0 or more.
 */
#include <QUI/SliderCtrl.h>

#include <cmath>

IMPLEMENT_DYNAMIC(QUISliderCtrl, CSliderCtrl)

void QUISliderCtrl::AddRange(double start, double step, int count)
{
    if (count > 0)
        m_runs.push_back({ start, step, count });
}

double QUISliderCtrl::IntToValue(int position) const
{
    if (m_runs.empty())
        return position;
    int first = 0;
    for (const Run& run : m_runs) {
        // With runs {0, 1, 10} and {10, 5, 4}, position 12 is past the first run, so first is 10
        // and the value is 10 + 5 * 2 = 20.
        if (position < first + run.count || &run == &m_runs.back())
            return run.start + run.step * std::max(0, position - first);
        first += run.count;
    }
    return 0;
}

int QUISliderCtrl::ValueToInt(double value) const
{
    if (m_runs.empty())
        return static_cast<int>(std::lround(value));
    int first = 0;
    int best = 0;
    double bestDistance = -1;
    for (const Run& run : m_runs) {
        // The nearest position of this run (the last run goes on past its count).
        double steps = run.step != 0 ? (value - run.start) / run.step : 0;
        const int last = &run == &m_runs.back() ? INT_MAX / 2 : run.count - 1;
        const int index = static_cast<int>(std::clamp(std::lround(steps), 0L, static_cast<long>(last)));
        const double distance = std::fabs(run.start + run.step * index - value);
        // A tie keeps the earlier run: with runs {0, 1, 10} and {10, 5, 4}, 9.5 is 0.5 away from
        // both 9 and 10, and position 9 wins.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = first + index;
        }
        first += run.count;
    }
    return best;
}

void QUISliderCtrl::SetValue(double value)
{
    m_empty = value < 0;
    SetPos(m_empty ? GetRangeMin() : ValueToInt(value));
    Invalidate(FALSE);
}

LRESULT QUISliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A move by the user gives the slider a value again.
    if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN)
        m_empty = false;
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}
