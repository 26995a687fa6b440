// An interval of values whose ends are each open or closed: time ranges over tick
// positions, valid sample spans over sample indexes. The default interval [0, 0)
// is the canonical empty one. T is an integer, or a type that converts to and
// from a 64-bit integer (tick positions); ends compare as those integers.
#pragma once

namespace Kernel {

template <class T>
class CInterval
{
public:
    CInterval() = default;
    // Closed on the left, open on the right.
    CInterval(const T& left, const T& right) : m_left(left), m_right(right) {}
    CInterval(const T& left, const T& right, bool closedLeft, bool closedRight)
        : m_left(left), m_right(right), m_closedLeft(closedLeft), m_closedRight(closedRight) {}

    const T& GetLeft() const { return m_left; }
    T& GetLeft() { return m_left; }
    const T& GetRight() const { return m_right; }
    T& GetRight() { return m_right; }
    void SetLeft(const T& left) { m_left = left; }
    void SetRight(const T& right) { m_right = right; }
    // Both ends; the flags stay.
    void SetRange(const T& left, const T& right)
    {
        m_left = left;
        m_right = right;
    }
    bool IsClosedOnLeft() const { return m_closedLeft; }
    bool IsClosedOnRight() const { return m_closedRight; }
    void SetBoundary(bool closedLeft, bool closedRight)
    {
        m_closedLeft = closedLeft;
        m_closedRight = closedRight;
    }
    void SetEmpty() { *this = CInterval(); }

    // The right end before the left one, or equal ends not both closed.
    bool IsEmpty() const { return m_right < m_left || (m_left == m_right && !(m_closedLeft && m_closedRight)); }
    bool IsNormalized() const { return !(m_right < m_left); }
    // Swaps the ends, and their flags with them, when the left end is after the right.
    void Normalize()
    {
        if (!(m_right < m_left))
            return;
        T left = m_left;
        m_left = m_right;
        m_right = left;
        bool closedLeft = m_closedLeft;
        m_closedLeft = m_closedRight;
        m_closedRight = closedLeft;
    }

    // Ends and flags equal; two empty intervals with different ends are unequal.
    bool operator==(const CInterval& other) const
    {
        return m_left == other.m_left && m_right == other.m_right && m_closedLeft == other.m_closedLeft
            && m_closedRight == other.m_closedRight;
    }
    bool operator!=(const CInterval& other) const { return !(*this == other); }
    // Entirely before the other one. Overlapping intervals are neither less nor
    // greater, so a map keyed by disjoint intervals finds the one holding a
    // one-point interval.
    bool operator<(const CInterval& other) const
    {
        return m_right < other.m_left || (m_right == other.m_left && !(m_closedRight && other.m_closedLeft));
    }

    // The intersection; the canonical empty interval when the two do not meet.
    CInterval operator&(const CInterval& other) const
    {
        CInterval result;
        if (m_left == other.m_left) {
            result.m_left = my_max(m_left, other.m_left);
            result.m_closedLeft = m_closedLeft && other.m_closedLeft;
        } else {
            const CInterval& later = other.m_left < m_left ? *this : other;
            result.m_left = later.m_left;
            result.m_closedLeft = later.m_closedLeft;
        }
        if (m_right == other.m_right) {
            result.m_right = my_min(m_right, other.m_right);
            result.m_closedRight = m_closedRight && other.m_closedRight;
        } else {
            const CInterval& earlier = m_right < other.m_right ? *this : other;
            result.m_right = earlier.m_right;
            result.m_closedRight = earlier.m_closedRight;
        }
        return result.IsEmpty() ? CInterval() : result;
    }
    CInterval& operator&=(const CInterval& other) { return *this = *this & other; }

    // The hull: a gap between the two is included. An empty operand gives the other.
    CInterval operator|(const CInterval& other) const
    {
        if (IsEmpty())
            return other;
        if (other.IsEmpty())
            return *this;
        CInterval result;
        if (m_left == other.m_left) {
            result.m_left = my_min(m_left, other.m_left);
            result.m_closedLeft = m_closedLeft || other.m_closedLeft;
        } else {
            const CInterval& earlier = m_left < other.m_left ? *this : other;
            result.m_left = earlier.m_left;
            result.m_closedLeft = earlier.m_closedLeft;
        }
        if (m_right == other.m_right) {
            result.m_right = my_max(m_right, other.m_right);
            result.m_closedRight = m_closedRight || other.m_closedRight;
        } else {
            const CInterval& later = other.m_right < m_right ? *this : other;
            result.m_right = later.m_right;
            result.m_closedRight = later.m_closedRight;
        }
        return result.IsEmpty() ? CInterval() : result;
    }
    CInterval& operator|=(const CInterval& other) { return *this = *this | other; }

    bool Overlaps(const CInterval& other) const { return !(*this & other).IsEmpty(); }
    bool Contains(const CInterval& other) const { return (*this & other) == other; }
    bool Contains(const T& value) const
    {
        if (value < m_left || m_right < value)
            return false;
        if (value == m_left && !m_closedLeft)
            return false;
        if (value == m_right && !m_closedRight)
            return false;
        return true;
    }

    // Replaces the interval by the hull of its parts before and after the other
    // one. Each part ends at the other interval's end and includes that point
    // exactly when the other interval does not.
    void Subtract(const CInterval& other)
    {
        CInterval before(m_left, other.m_left, true, !other.m_closedLeft);
        CInterval after(other.m_right, m_right, !other.m_closedRight, true);
        *this = (before & *this) | (after & *this);
    }

protected:
    T m_left {};
    T m_right {};
    bool m_closedLeft { true };
    bool m_closedRight { false };

private:
    // On equality my_max answers its first argument and my_min its second.
    static const T& my_max(const T& a, const T& b) { return a < b ? b : a; }
    static const T& my_min(const T& a, const T& b) { return b < a ? b : (a < b ? a : b); }
};

} // namespace Kernel
