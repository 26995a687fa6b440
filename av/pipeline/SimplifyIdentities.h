// Takes out commands that hand their input on unchanged: the command feeding one
// is joined straight to the one it fed. Only pin 0 is rewired.
#pragma once

#include "pipeline/SimplifyBase.h"

namespace QuarnAV::Cmd::Video {

class CSimplifyIdentities : public CSimplifyBase
{
public:
    bool Run(CComposite* composite) override;
};

} // namespace QuarnAV::Cmd::Video
