// One effect in the placement tree: a parameter set evaluated for the frame and the
// operation that travels with it.
#pragma once

#include "render/effects/EffectPlacement.h"

#include "effects/EffectParams.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CEffectHolder : public CEffectPlacement
{
public:
    CEffectHolder(CEffectParams* params, Kernel::CRefCount* operation) : m_params(params), m_operation(operation) {}

    CEffectNode* BuildEffectTree() const override;

    CEffectParams* GetParams() const { return m_params.Get(); }

private:
    Kernel::CPtr<CEffectParams> m_params;
    Kernel::CPtr<Kernel::CRefCount> m_operation;
};

} // namespace QuarnAV
