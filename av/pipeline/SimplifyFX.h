// Rewrites the effect chains of a graph: an effect mixed with its own input at
// part strength becomes one effect whose parameters are weakened to that
// strength (when its parameters can be), an effect mixed in at (nearly) nothing
// disappears, and one mixed in at (nearly) full strength stays alone.
#pragma once

#include "pipeline/SimplifyBase.h"

namespace QuarnAV::Cmd::Video {

class CEffectsPipeline;

class CSimplifyFX : public CSimplifyBase
{
public:
    // Below this amount an effect has no visible share; above one minus it, the
    // mix shows the effect alone.
    static constexpr double Negligible = 0.002;

    bool Run(CComposite* composite) override;
    // One effects pipeline, walk after walk until a walk changes nothing.
    bool RunInside(CEffectsPipeline* effects);

private:
    bool ReplaceOneMix(CEffectsPipeline* effects);
};

// The general rewrites in order: unused commands out, effect mixes folded,
// identities bypassed. Answers whether any of them changed the graph.
bool SimplifyGraph(CComposite* composite);

} // namespace QuarnAV::Cmd::Video
