// An interval of tick positions whose ends are each open or closed; clip ranges,
// play ranges and the spans of frames and audio blocks. The default range [0, 0) is
// the canonical empty one; the full range runs from the least to the greatest tick.
#pragma once

#include "TPos.h"

namespace QuarnAV {

class CTRange
{
public:
    CTRange() = default;
    CTRange(const CTPos& start, const CTPos& end) : m_left(start), m_right(end) {}
    CTRange(const CTPos& start, const CTPos& end, bool closedLeft, bool closedRight)
        : m_left(start), m_right(end), m_closedLeft(closedLeft), m_closedRight(closedRight) {}
    virtual ~CTRange() = default;

    const CTPos& GetLeft() const { return m_left; }
    CTPos& GetLeft() { return m_left; }
    const CTPos& GetRight() const { return m_right; }
    CTPos& GetRight() { return m_right; }
    void SetLeft(const CTPos& left) { m_left = left; }
    void SetRight(const CTPos& right) { m_right = right; }
    void SetRange(const CTPos& left, const CTPos& right) { m_left = left; m_right = right; }
    bool IsClosedOnLeft() const { return m_closedLeft; }
    bool IsClosedOnRight() const { return m_closedRight; }
    void SetBoundary(bool closedLeft, bool closedRight) { m_closedLeft = closedLeft; m_closedRight = closedRight; }
    void SetEmpty() { *this = CTRange(); }

    bool IsEmpty() const;
    bool IsNormalized() const { return LONGLONG(m_left) <= LONGLONG(m_right); }
    // Swaps the ends, and their flags with them, when the left end is after the right.
    void Normalize();

    // Ends and flags equal; two empty ranges with different ends are unequal.
    bool operator==(const CTRange& other) const;
    bool operator!=(const CTRange& other) const { return !(*this == other); }
    // Entirely before the other one. Overlapping ranges are neither less nor greater,
    // so a map keyed by disjoint ranges finds the range holding a one-point range.
    bool operator<(const CTRange& other) const;

    CTRange operator&(const CTRange& other) const;
    CTRange& operator&=(const CTRange& other) { return *this = *this & other; }
    // The hull: a gap between the two is included.
    CTRange operator|(const CTRange& other) const;
    CTRange& operator|=(const CTRange& other) { return *this = *this | other; }

    bool Overlaps(const CTRange& other) const { return !(*this & other).IsEmpty(); }
    bool Contains(const CTRange& other) const { return (*this & other) == other; }
    bool Contains(const CTPos& pos) const;
    // The hull of the parts of this range before and after the other one.
    void Subtract(const CTRange& other);

    CTDur Size() const { return CTDur(LONGLONG(ULONGLONG(LONGLONG(m_right)) - ULONGLONG(LONGLONG(m_left)))); }
    void Offset(const CTPos& by);

    CTRange operator+(const CTBase& shift) const;
    CTPos Centre() const;
    // Keeps the half tick.
    void Centre(CDouble128& centre) const;
    // start + t * (end - start), ties upward.
    CTPos Interpolate(double t) const;
    // Where pos lies in the range, 0 at the start and 1 at the end. A range of no
    // length gives 0 up to its start and 1 after it.
    double GetParam(const CTPos& pos) const;
    // The position in this range at the place that pos has in the other range.
    CTPos EvaluatePos(const CTPos& pos, const CTRange& other) const;

    bool IsFull() const;
    void SetFull();

    void SetToStandardRate(double rate);
    void SetFromStandardRate(double rate);
    DWORD GetHash() const { return m_left.GetHash() ^ m_right.GetHash(); }

    // Writes and reads the ends only; a loaded range keeps the flags it had.
    void Serialize(CArchive& ar);

private:
    CTPos m_left;
    CTPos m_right;
    bool m_closedLeft { true };
    bool m_closedRight { false };
};

} // namespace QuarnAV
