// The fraction of a step between two states, and the values at it. Shared by
// reference count, since the tweens of fills and effects keep it while they
// work.
#pragma once

#include "CommonForward.h"

#include <Kernel/RefCount.h>

#include <atltypes.h>

class QCInterpolater : public Kernel::CRefCount
{
public:
    explicit QCInterpolater(double fraction = 0.5) : m_fraction(fraction) {}
    // position of total: 0 when total is not positive.
    QCInterpolater(int position, int total) { SetPos(position, total); }

    void SetPos(int position, int total);
    void SetFraction(double fraction) { m_fraction = fraction; }
    double GetFraction() const { return m_fraction; }

    double Between(double from, double to) const { return from + (to - from) * m_fraction; }
    // Rounded to the nearest integer, halves away from zero, saturating.
    int Between(int from, int to) const;
    CPoint Between(const POINT& from, const POINT& to) const;
    // Each channel of two colours (0x00BBGGRR), rounded.
    COLORREF BetweenColour(COLORREF from, COLORREF to) const;

private:
    double m_fraction { 0.5 };
};
