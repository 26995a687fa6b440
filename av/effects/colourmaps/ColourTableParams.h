// Colour maps with a table per colour byte (blue, green, red). Identity, merge,
// mix and tween are all decided on the built tables.
#pragma once

#include "effects/colourmaps/ColourMapParams.h"
#include "effects/ops/ColourTableOp.h"

namespace QuarnAV::Effects {

class CColourTableParams : public CColourMapParams
{
public:
    ~CColourTableParams() override = default;

    // The tables tweened entry by entry into an explicit set; null unless the
    // other set is a colour-table set.
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CColourTableOp* CreateTarget() const override { return new CColourTableOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool IsIdentity() const override;
    // An explicit set of the next set's tables applied after these; null unless
    // the next set is a colour-table set.
    CEffectParams* Merge(const CEffectParams* next) const override;
    // An explicit set moving each entry from identity towards this set's by t.
    CEffectParams* Mix(double t) const override;
    void MapColours(DWORD* colours) const override;

protected:
    CColourTableParams() = default;
    CColourTableParams(const CColourTableParams&) = default;
    CColourTableParams& operator=(const CColourTableParams&) = default;

    // Fills the 256 entries of the table of channel 0, 1 or 2.
    virtual void MakeColourTable(BYTE* table, BYTE channel) const = 0;
};

} // namespace QuarnAV::Effects
