/*
 * Draws a smooth curve through a set of points using cubic Hermite pieces. Set cleans and sorts
 * the points and then computes a slope for each, which Evaluate relies on, so the points and
 * slopes must change together. CreateTable samples the curve into bytes, and Serialize stores the
 * points alone, since loading goes back through Set.
 */
#include "Kernel/Spline.h"

#include <afxexcept.h>

#include <algorithm>
#include <cmath>

namespace Kernel {

void CSpline::Set(const double* xs, const double* ys, LONG count)
{
    // A negative count gives an empty curve; points beyond the limit are dropped in the order
    // given, before sorting.
    count = std::clamp(count, LONG(0), s_nMaxPoints);
    // Points that are not finite numbers are left out: they have no place on the curve.
    std::vector<size_t> order;
    for (LONG i = 0; i < count; ++i)
        if (std::isfinite(xs[i]) && std::isfinite(ys[i]))
            order.push_back(size_t(i));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xs[a] < xs[b]; });
    m_x.clear();
    m_y.clear();
    for (size_t i : order) {
        // Of points with the same x the last one given wins, as the stable sort keeps their order:
        // (1, 2) then (1, 5) leaves (1, 5). It also keeps x strictly increasing, so no secant
        // divides by zero.
        if (!m_x.empty() && m_x.back() == xs[i]) {
            m_y.back() = ys[i];
            continue;
        }
        m_x.push_back(xs[i]);
        m_y.push_back(ys[i]);
    }
    MakeSlopes();
}

// Slopes that keep the curve monotone between points: the secants' harmonic
// mean where neighbouring secants agree in sign, 0 at a turn.
void CSpline::MakeSlopes()
{
    const size_t n = m_x.size();
    m_slope.assign(n, 0.0);
    if (n < 2)
        return;
    std::vector<double> secant(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        secant[i] = (m_y[i + 1] - m_y[i]) / (m_x[i + 1] - m_x[i]);
    m_slope[0] = secant[0];
    m_slope[n - 1] = secant[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
        const double a = secant[i - 1];
        const double b = secant[i];
        if (a * b <= 0.0) {
            m_slope[i] = 0.0;
            continue;
        }
        const double wa = 2.0 * (m_x[i + 1] - m_x[i]) + (m_x[i] - m_x[i - 1]);
        const double wb = (m_x[i + 1] - m_x[i]) + 2.0 * (m_x[i] - m_x[i - 1]);
        // The weights favour the secant of the shorter interval. For (0, 0), (1, 1), (2, 4) the
        // secants are 1 and 3 and both weights 3, giving 6 / (3 + 1) = 1.5 rather than the plain
        // mean 2.
        m_slope[i] = (wa + wb) / (wa / a + wb / b);
    }
    // The end slopes may not exceed three times their secant, or the end piece overshoots.
    const auto limitEnd = [](double& slope, double sec) {
        if (slope * sec <= 0.0)
            slope = 0.0;
        else if (std::fabs(slope) > 3.0 * std::fabs(sec))
            slope = 3.0 * sec;
    };
    limitEnd(m_slope[0], secant[0]);
    limitEnd(m_slope[n - 1], secant[n - 2]);
}

double CSpline::Evaluate(double x) const
{
    const size_t n = m_x.size();
    if (n == 0)
        return x;
    // Written negated so that an x that is not a number also ends here. Past both end checks x
    // lies strictly between two points, so i + 1 below is a valid index.
    if (!(x > m_x.front()))
        return m_y.front();
    if (!(x < m_x.back()))
        return m_y.back();
    // Finds the last point not above x: with points at 0, 1, 2 and x = 1, upper_bound gives index
    // 2, so i is 1 and s is 0.
    const size_t i = size_t(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin()) - 1;
    const double h = m_x[i + 1] - m_x[i];
    const double s = (x - m_x[i]) / h;
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * m_y[i] + (s3 - 2 * s2 + s) * h * m_slope[i] + (-2 * s3 + 3 * s2) * m_y[i + 1] +
           (s3 - s2) * h * m_slope[i + 1];
}

void CSpline::CreateTable(BYTE* table, LONG count, double xFrom, double xTo, double yScale, double yOffset) const
{
    for (LONG i = 0; i < count; ++i) {
        // The last entry falls on xTo: five entries from 0 to 1 step by 0.25. A single entry takes
        // xFrom, avoiding a division by zero.
        const double x = count > 1 ? xFrom + (xTo - xFrom) * double(i) / double(count - 1) : xFrom;
        // Adding 0.5 before floor rounds to nearest, so 127.5 becomes 128. The limits are applied
        // while still a double, because converting an out-of-range value to int is undefined.
        const double v = std::floor(Evaluate(x) * yScale + yOffset + 0.5);
        // Points far outside 0..1 can overflow the curve's arithmetic; what is
        // then not a number counts as 0.
        table[i] = BYTE(!(v > 0.0) ? 0 : v > 255.0 ? 255 : int(v));
    }
}

void CSpline::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << s_nSchema << LONG(m_x.size());
        for (size_t i = 0; i < m_x.size(); ++i)
            ar << m_x[i] << m_y[i];
        return;
    }
    LONG schema = 0;
    LONG count = 0;
    ar >> schema;
    if (schema > s_nSchema || schema < 1)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> count;
    // Checked before the vectors are sized, so a damaged count cannot demand a huge allocation.
    if (count < 0 || count > s_nMaxPoints)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    std::vector<double> xs(size_t(count), 0.0);
    std::vector<double> ys(size_t(count), 0.0);
    for (LONG i = 0; i < count; ++i)
        ar >> xs[size_t(i)] >> ys[size_t(i)];
    Set(xs.data(), ys.data(), count);
}

} // namespace Kernel
