// A persistent function of timeline time, owned by the record or node that holds
// it and copied with Clone. Envelopes give opacities, volumes and pans (over
// double) and the keyed parameter sets of effects, sources, transitions, crops
// and motions (over pointers to sets).
#pragma once

#include "records/1DFunction.h"
#include "engine/time/TPos.h"

#include <Kernel/Persist.h>

namespace QuarnAV {

template <class Y>
class CEnvelope : public C1DFunction<CTPos, Y>, public CPersist
{
public:
    ~CEnvelope() override = default;

    // A new, independent copy owned by the caller.
    virtual CEnvelope* Clone() const = 0;
    // A new envelope holding what influences the range, re-timed through the
    // transform; owned by the caller. The range's start is not after its end.
    virtual CEnvelope* Extract(const CTimeXForm& transform, const CTRange& range) const = 0;
    // True, and the value, when the envelope keeps one value over the range.
    virtual bool IsConstant(const CTRange& range, Y& value) const = 0;

protected:
    CEnvelope() = default;
    CEnvelope(const CEnvelope&) = default;
    CEnvelope& operator=(const CEnvelope&) = default;
};

} // namespace QuarnAV
