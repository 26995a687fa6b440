/*
 * Removes commands that feed neither another command nor the composite's own output, repeating the
 * sweep until one finds nothing.
 */
#include "pipeline/SimplifyDisjointed.h"

#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV::Cmd {

int CSimplifyDisjointed::Sweep(CComposite* composite)
{
    std::vector<Kernel::CPtr<CCmd>> unused;
    for (CAllIterator it(composite); !it.IsDone(); it.Next()) {
        CCmd* command = it.Current();
        bool used = false;
        for (int i = 0; i < command->GetOutputCount() && !used; ++i) {
            CPin* out = command->GetOutput(i);
            used = out && out->GetPeer();
        }
        // The composite's own output counts as a use.
        for (int i = 0; i < composite->GetOutputCount() && !used; ++i)
            used = composite->GetInnerOutputPin(i) && composite->GetInnerOutputPin(i)->GetOwner() == command;
        if (used)
            continue;
        // Disconnecting during the walk lets a feeder met later fall in the same sweep. Removal
        // waits until the walk is over, with references held meanwhile.
        command->DisconnectAll();
        unused.emplace_back(command);
    }
    for (auto& command : unused)
        composite->RemoveCommand(command.Get());
    return int(unused.size());
}

bool CSimplifyDisjointed::Run(CComposite* composite)
{
    bool changed = false;
    // If a chain A to B to C is unused and walked from A, the sweeps remove C, then B, then A, and
    // a fourth ends the loop.
    while (Sweep(composite) > 0)
        changed = true;
    return changed;
}

} // namespace QuarnAV::Cmd
