// The base of the procedural sources' parameter sets (colours, shapes, titles).
// Each kind of source supplies its own tween and comparison.
#pragma once

#include "records/VideoParams.h"

namespace QuarnAV {

class CSourceParams : public CVideoParams
{
public:
    ~CSourceParams() override = default;

    CSourceParams* Clone() const override = 0;
    // The equality of two sources: sets that use progress are equal only at the
    // same progress; each kind compares its own values too.
    virtual bool operator==(const CSourceParams& other) const;
    virtual bool operator!=(const CSourceParams& other) const { return !(*this == other); }
    using CVideoParams::operator==;

protected:
    CSourceParams() = default;
    CSourceParams(const CSourceParams&) = default;
    CSourceParams& operator=(const CSourceParams&) = default;
};

} // namespace QuarnAV
