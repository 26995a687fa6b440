// A parameter set: a small shared value of one concrete kind, keyed over time by
// envelopes and handed to the operations it configures. Sets are reference
// counted; a copy starts unreferenced, and assignment copies values only.
//
// Sets are written by reference through the archive's pointer maps (operator<<
// and operator>> of PersistRef.h), so a set that several keys share is written
// once.
#pragma once

#include "records/RecordsForward.h"

#include <Kernel/Persist.h>
#include <Kernel/RefCount.h>

namespace QuarnAV {

class CParams : public CPersist, public Kernel::CRefCount
{
public:
    ~CParams() override = default;

    // Schema 10 and the reference-count part.
    void Serialize(CArchive& ar) override;
    // A new set of the same kind, unreferenced.
    virtual CParams* Clone() const = 0;
    // A new set at t between this one (0) and the other (1); null when the kind
    // cannot tween or the other is not of its kind.
    virtual CParams* TweenParams(double t, const CParams* other) const;
    // A new operation for this kind, or null for a kind that configures none.
    virtual CParamsTarget* CreateTarget() const = 0;
    // Copies the values into the operation; false when the kind does not.
    virtual bool SetIntoTarget(CParamsTarget* target) const;
    virtual bool HasProperties() const { return true; }
    virtual bool IsResultCached() const { return false; }
    virtual bool operator==(const CParams& other) const;
    bool operator!=(const CParams& other) const { return !(*this == other); }

protected:
    CParams() = default;
    CParams(const CParams&) : CPersist(), Kernel::CRefCount() {}
    CParams& operator=(const CParams&) { return *this; }
};

// The kind of a clone or tween, when it is of that kind; otherwise the set is
// freed and null returned.
template <class P>
P* ParamsOfKind(CParams* params)
{
    P* typed = dynamic_cast<P*>(params);
    if (!typed)
        delete params;
    return typed;
}

} // namespace QuarnAV
