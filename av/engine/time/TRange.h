// An interval of tick positions whose ends are each open or closed; clip ranges,
// play ranges and the spans of frames and audio blocks. The default range [0, 0) is
// the canonical empty one; the full range runs from the least to the greatest tick.
#pragma once

#include "engine/time/TPos.h"

#include <Kernel/Persist.h>
#include <Kernel/Interval.h>

namespace QuarnAV {

class CTRange : public CPersist, public Kernel::CInterval<CTPos>
{
    using Base = Kernel::CInterval<CTPos>;

public:
    CTRange() = default;
    CTRange(const Kernel::CInterval<CTPos>& interval) : Base(interval) {}
    CTRange(const CTPos& start, const CTPos& end) : Base(start, end) {}
    CTRange(const CTPos& start, const CTPos& end, bool closedLeft, bool closedRight)
        : Base(start, end, closedLeft, closedRight) {}
    CTRange(const CTRange&) = default;
    CTRange& operator=(const CTRange&) = default;
    ~CTRange() override = default;

    // The interval operations, answering ranges.
    CTRange operator&(const CTRange& other) const { return CTRange(Base::operator&(other)); }
    CTRange& operator&=(const CTRange& other) { return *this = *this & other; }
    CTRange operator|(const CTRange& other) const { return CTRange(Base::operator|(other)); }
    CTRange& operator|=(const CTRange& other) { return *this = *this | other; }

    // Right end less left end; wraps for the full range.
    CTDur Size() const { return m_right - m_left; }
    // Moves both ends by the duration.
    void Offset(const CTDur& by);
    CTRange operator+(const CTDur& shift) const;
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
    void Serialize(CArchive& ar) override;
};

} // namespace QuarnAV
