/*
 * Folds mixes of an effect with its own input inside effects pipelines. Run collects the pipelines
 * first, and RunInside repeats ReplaceOneMix on each until no mix fits. A hit starts the search
 * over, because it removes commands from the list being indexed. SimplifyGraph runs this pass
 * between two others.
 */
#include "pipeline/SimplifyFX.h"

#include "pipeline/SimplifyDisjointed.h"
#include "pipeline/SimplifyIdentities.h"

#include "Cmd/Video/blend/EffectMix.h"
#include "Cmd/Video/procedural/EffectsPipeline.h"
#include "Cmd/Video/procedural/ProcEffect.h"
#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"

#include "effects/EffectParams.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV::Cmd::Video {

namespace {

// Null covers a missing pin as well as one with no peer.
CCmd* Feeding(const CCmd* command, int input)
{
    CPin* pin = command->GetInput(input);
    return pin && pin->GetPeer() ? pin->GetPeer()->GetOwner() : nullptr;
}

} // namespace

bool CSimplifyFX::Run(CComposite* composite)
{
    if (!composite)
        return false;
    std::vector<Kernel::CPtr<CEffectsPipeline>> pipelines;
    for (CAllIterator it(composite); !it.IsDone(); it.Next())
        if (auto* effects = dynamic_cast<CEffectsPipeline*>(it.Current()))
            pipelines.emplace_back(effects);
    bool changed = false;
    for (auto& effects : pipelines)
        changed |= RunInside(effects.Get());
    return changed;
}

bool CSimplifyFX::RunInside(CEffectsPipeline* effects)
{
    bool changed = false;
    while (ReplaceOneMix(effects))
        changed = true;
    return changed;
}

bool CSimplifyFX::ReplaceOneMix(CEffectsPipeline* effects)
{
    for (int i = 0; i < effects->GetCommandCount(); ++i) {
        auto* mix = dynamic_cast<CEffectMix*>(effects->GetCommand(i));
        if (!mix)
            continue;
        auto* effect = dynamic_cast<CVideoProcEffect*>(Feeding(mix, 0));
        auto* fork = effect ? dynamic_cast<CDuplicateCmd*>(Feeding(effect, 0)) : nullptr;
        // Output 1 of the fork must bypass the effect into input 1 of the mix. Its only other
        // output feeds the effect, so no third consumer loses its source when the fork goes.
        if (!fork || fork->GetOutputCount() != 2 || fork->GetOutput(1)->GetPeer() != mix->GetInput(1))
            continue;
        CPin* source = fork->GetInput(0)->GetPeer();
        CPin* target = mix->GetOutput(0)->GetPeer();
        CEffectParams* params = effect->GetParams();
        if (!source || !target || !params)
            continue;
        const double m = mix->GetAmount();
        // With a limit of 0.002, an amount of 0.001 joins source to target, 0.999 keeps the effect
        // with its own parameters, and 0.5 asks Mix for weakened ones. A null from Mix leaves this
        // mix as it is.
        const bool whole = m <= Negligible || m >= 1.0 - Negligible;
        Kernel::CPtr<CEffectParams> chosen(whole ? params : params->Mix(m));
        if (!chosen)
            continue;

        // Held while they leave the composite.
        const Kernel::CPtr<CCmd> keepMix(mix), keepEffect(effect), keepFork(fork);
        // Source and target had to be read before this point, because disconnecting clears the
        // peers.
        fork->DisconnectAll();
        mix->DisconnectAll();
        effect->DisconnectAll();
        if (m <= Negligible) {
            source->Connect(target);
            effects->RemoveCommand(effect);
        } else {
            source->Connect(effect->GetInput(0));
            effect->GetOutput(0)->Connect(target);
            if (chosen.Get() != params)
                effect->SetParams(chosen.Get());
        }
        effects->RemoveCommand(fork);
        effects->RemoveCommand(mix);
        return true;
    }
    return false;
}

bool SimplifyGraph(CComposite* composite)
{
    // The |= form runs the later passes even when an earlier one changed something, which || would
    // not.
    bool changed = CSimplifyDisjointed().Run(composite);
    changed |= CSimplifyFX().Run(composite);
    changed |= CSimplifyIdentities().Run(composite);
    return changed;
}

} // namespace QuarnAV::Cmd::Video
