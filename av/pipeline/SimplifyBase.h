// A rewrite of a processing graph that keeps its result: answers whether it changed
// the composite.
#pragma once

#include "Cmd/core/CmdForward.h"

namespace QuarnAV::Cmd {

class CSimplifyBase
{
public:
    virtual ~CSimplifyBase() = default;
    virtual bool Run(CComposite* composite) = 0;
};

} // namespace QuarnAV::Cmd
