#include "pipeline/SimplifyIdentities.h"

#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV::Cmd::Video {

bool CSimplifyIdentities::Run(CComposite* composite)
{
    if (!composite)
        return false;
    std::vector<Kernel::CPtr<CCmd>> bypassed;
    for (CAllIterator it(composite); !it.IsDone(); it.Next()) {
        CCmd* command = it.Current();
        // Equal, non-zero pin counts make sure that pin 0 exists on both sides.
        if (command->GetInputCount() < 1 || command->GetInputCount() != command->GetOutputCount()
            || !command->IsIdentity())
            continue;
        CPin* upstream = command->GetInput(0)->Disconnect();
        CPin* consumer = command->GetOutput(0)->Disconnect();
        if (upstream && consumer) {
            upstream->Connect(consumer);
            bypassed.emplace_back(command);
        }
    }
    // Removal waits for the end of the walk, so the iterator does not lose the command it stands
    // on.
    for (auto& command : bypassed)
        composite->RemoveCommand(command.Get());
    return !bypassed.empty();
}

} // namespace QuarnAV::Cmd::Video
