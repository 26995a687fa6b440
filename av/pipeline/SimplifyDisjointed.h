// Takes out the commands whose results nobody uses, sweep after sweep, since
// removing one can leave the commands feeding it unused.
#pragma once

#include "pipeline/SimplifyBase.h"

namespace QuarnAV::Cmd {

class CSimplifyDisjointed : public CSimplifyBase
{
public:
    bool Run(CComposite* composite) override;
    // One sweep; answers how many commands it removed.
    int Sweep(CComposite* composite);
};

} // namespace QuarnAV::Cmd
