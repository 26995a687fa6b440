// Colour maps that replace a pixel by the colour its luminance selects.
#pragma once

#include "effects/colourmaps/ColourMapParams.h"
#include "effects/ops/LumTableOp.h"

namespace QuarnAV::Effects {

class CLumTableParams : public CColourMapParams
{
public:
    ~CLumTableParams() override = default;

    // The tables tweened colour by colour into an explicit set; null unless the
    // other set is a luminance-table set.
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CLumTableOp* CreateTarget() const override { return new CLumTableOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    // This table mapped through any following colour map; null after other effects.
    CEffectParams* Merge(const CEffectParams* next) const override;
    void MapColours(DWORD* colours) const override;

protected:
    CLumTableParams() = default;
    CLumTableParams(const CLumTableParams&) = default;
    CLumTableParams& operator=(const CLumTableParams&) = default;

    // Fills the 256 colours (red in the low byte) selected by luminance 0 to 255.
    virtual void MakeLumTable(DWORD* table) const = 0;
};

} // namespace QuarnAV::Effects
