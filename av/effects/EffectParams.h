// The base of the effects' parameter sets. What the base answers is what an effect
// that does not say otherwise does: it works on whole frames, is not linear, draws
// nothing of its own, and neither merges with another effect nor weakens.
//
// Sets travel through archives by reference, with operator<< and operator>> of
// engine/archive/PersistRef.h on a CEffectParams pointer or on a pointer to the
// set's own class.
#pragma once

#include "records/VideoParams.h"

#include <atltypes.h>

namespace QuarnAV {

class CEffectParams : public CVideoParams
{
public:
    ~CEffectParams() override = default;

    // Schema 11 and the video part. Schema 10 held only the set part.
    void Serialize(CArchive& ar) override;
    CEffectParams* Clone() const override = 0;
    virtual bool IsIdentity() const { return false; }
    virtual bool operator==(const CEffectParams& other) const { return true; }
    virtual bool operator!=(const CEffectParams& other) const { return !(*this == other); }
    using CVideoParams::operator==;
    // One set doing this effect and the next; null when they do not merge.
    virtual CEffectParams* Merge(const CEffectParams* next) const { return nullptr; }
    // The effect weakened to amount (0 to 1); null when it cannot be.
    virtual CEffectParams* Mix(double amount) const { return nullptr; }
    virtual CRect GetAffectedRect(const CRect& input) const { return input; }
    virtual CRect GetRequiredRect(const CRect& output) const { return output; }
    virtual bool UsesVerticalCoherence() const { return true; }
    virtual bool IsLinear() const { return false; }
    virtual bool IsDrawing() const { return false; }

protected:
    CEffectParams() = default;
    CEffectParams(const CEffectParams&) = default;
    CEffectParams& operator=(const CEffectParams&) = default;
};

} // namespace QuarnAV
