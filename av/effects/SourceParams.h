// The base of the procedural sources' parameter sets (colours, shapes, titles).
// Each kind of source supplies its own tween and comparison.
#pragma once

#include "records/VideoParams.h"

namespace QuarnAV {

class CSourceParams : public CVideoParams
{
public:
    ~CSourceParams() override = default;

    // Schema 12 and the video part; 11 held the set part and a base format
    // (read and dropped), 10 only the set part.
    void Serialize(CArchive& ar) override;
    CSourceParams* Clone() const override = 0;
    // The equality of two sources: sets that use progress are equal only at the
    // same progress; each kind compares its own values too.
    virtual bool operator==(const CSourceParams& other) const;
    virtual bool operator!=(const CSourceParams& other) const { return !(*this == other); }
    // A set of another family is never equal; a source compares as its kind says.
    bool operator==(const CParams& other) const override;
    // The whole picture of the format; the scale is not used.
    virtual CRect GetBBox(const CDIBFormat& format, double scale) const;
    // Where the source draws, in project pixels: the scaled project frame unless
    // the kind knows better.
    virtual CRect GetSourceRect() const { return GetScaledProjectRect(); }

protected:
    CSourceParams() = default;
    CSourceParams(const CSourceParams&) = default;
    CSourceParams& operator=(const CSourceParams&) = default;
};

} // namespace QuarnAV
