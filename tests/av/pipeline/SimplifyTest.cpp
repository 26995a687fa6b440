// The graph rewrites beside duplicate merging and unused-command removal: effects
// mixed with their own input folded into one effect, identities bypassed, and
// the three general rewrites run in order.
#include "pipeline/SimplifyFX.h"
#include "pipeline/SimplifyIdentities.h"

#include "Cmd/Video/blend/EffectMix.h"
#include "Cmd/Video/procedural/EffectsPipeline.h"
#include "Cmd/Video/blend/LinComb.h"
#include "Cmd/Video/sources/NullSource.h"
#include "Cmd/Video/procedural/ProcEffect.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"
#include "effects/EffectParams.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace QuarnAV::Cmd;
using namespace QuarnAV::Cmd::Video;

namespace {

// An effect whose strength scales when it is mixed, or that cannot be mixed.
class CStrengthEffect final : public CEffectParams
{
public:
    CStrengthEffect(double strength, bool mixable) : m_strength(strength), m_mixable(mixable) {}
    CEffectParams* Clone() const override { return new CStrengthEffect(*this); }
    // No target is needed, as these tests rewrite graphs and never render them.
    CParamsTarget* CreateTarget() const override { return nullptr; }
    // Leaves this object as it is and returns new parameters with the strength multiplied, so 0.8
    // mixed at 0.5 gives 0.4. Null is the answer of an effect that cannot be weakened.
    CEffectParams* Mix(double amount) const override
    {
        return m_mixable ? new CStrengthEffect(m_strength * amount, true) : nullptr;
    }
    double m_strength;
    bool m_mixable;
};

// Goes from the input pin to the output pin joined to it and on to that pin's command. A missing
// pin and an unconnected one both give null, so a test can check for a cut connection with the
// same call.
CCmd* Feeding(const CCmd* command, int input)
{
    CPin* pin = command->GetInput(input);
    return pin && pin->GetPeer() ? pin->GetPeer()->GetOwner() : nullptr;
}

// source -> fork -> effect -> mix(input 0); fork output 1 -> mix(input 1);
// mix -> consumer, all inside one effects pipeline.
struct MixedEffect
{
    // Input 0 of the mix gets the effect's picture and input 1 the untouched one, with amount as
    // the effect's share. The strength always starts at 0.8, which the expected values below build
    // on.
    MixedEffect(double amount, bool mixable)
    {
        effects = new CEffectsPipeline;
        source = new CNullSource;
        fork = new CDuplicateCmd(2);
        effect = new CVideoProcEffect;
        params = new CStrengthEffect(0.8, mixable);
        effect->SetParams(params.Get());
        mix = new CEffectMix(amount);
        consumer = new CLinComb(1);
        for (CCmd* command : { (CCmd*)source.Get(), (CCmd*)fork.Get(), (CCmd*)effect.Get(), (CCmd*)mix.Get(),
                               (CCmd*)consumer.Get() })
            effects->AddCommand(command);
        source->GetOutput(0)->Connect(fork->GetInput(0));
        fork->GetOutput(0)->Connect(effect->GetInput(0));
        effect->GetOutput(0)->Connect(mix->GetInput(0));
        fork->GetOutput(1)->Connect(mix->GetInput(1));
        mix->GetOutput(0)->Connect(consumer->GetInput(0));
        // The consumer's output leaves the pipeline here and then the outer graph, so the chain
        // counts as used when unused commands are removed.
        effects->AddCompositeOutput(consumer->GetOutput(0));
        graph = new CComposite;
        graph->AddCommand(effects.Get());
        graph->AddCompositeOutput(effects->GetOutput(0));
    }
    // These references keep each command alive after a rewrite takes it out of the graph, so its
    // pointer can still be looked up and compared.
    Kernel::CPtr<CComposite> graph;
    Kernel::CPtr<CEffectsPipeline> effects;
    Kernel::CPtr<CCmd> source, fork, consumer;
    Kernel::CPtr<CVideoProcEffect> effect;
    Kernel::CPtr<CEffectMix> mix;
    Kernel::CPtr<CStrengthEffect> params;
};

} // namespace

TEST(SimplifyFX, EffectMixesFoldIntoTheEffectByTheirAmount)
{
    struct Case
    {
        double amount;
        bool mixable;
        bool changed;
        bool effectStays;
        double strength; // of the effect left, when it stays
    };
    // The fixed effects at 0.002 and 0.999 show that the ends of the range need no Mix: the effect
    // is dropped or kept whole. Only an amount between them depends on whether the parameters can
    // be weakened.
    const Case cases[] = {
        { 0.001, true, true, false, 0.0 }, // no visible share: the effect goes
        { 0.002, false, true, false, 0.0 },
        { 0.5, true, true, true, 0.4 },     // weakened to half
        { 0.999, false, true, true, 0.8 },  // shown alone, its own parameters
        { 0.5, false, false, true, 0.8 },   // cannot be weakened: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << (c.mixable ? " mixable" : " fixed"));
        // The rewrite changes the graph in place, so each case builds its own.
        MixedEffect g(c.amount, c.mixable);
        EXPECT_EQ(CSimplifyFX().Run(g.graph.Get()), c.changed);
        if (!c.changed) {
            EXPECT_EQ(g.effects->GetCommandCount(), 5);
            EXPECT_EQ(Feeding(g.consumer.Get(), 0), g.mix.Get());
            continue;
        }
        EXPECT_EQ(g.effects->IndexOf(g.mix.Get()), -1);
        // With one of the two branches gone the fork has nothing left to split, so it leaves
        // together with the mix.
        EXPECT_EQ(g.effects->IndexOf(g.fork.Get()), -1);
        if (!c.effectStays) {
            // Source and consumer remain, joined directly.
            EXPECT_EQ(g.effects->GetCommandCount(), 2);
            EXPECT_EQ(Feeding(g.consumer.Get(), 0), g.source.Get());
            continue;
        }
        EXPECT_EQ(g.effects->GetCommandCount(), 3);
        EXPECT_EQ(Feeding(g.consumer.Get(), 0), g.effect.Get());
        EXPECT_EQ(Feeding(g.effect.Get(), 0), g.source.Get());
        // The parameters are read back from the effect, since folding may have given it a new
        // object in place of the one set at the start.
        auto* left = dynamic_cast<CStrengthEffect*>(g.effect->GetParams());
        ASSERT_NE(left, nullptr);
        EXPECT_NEAR(left->m_strength, c.strength, 1e-12);
    }
}

TEST(SimplifyIdentities, IdentitiesAreBypassedOnlyBetweenTwoCommands)
{
    Kernel::CPtr<CComposite> graph(new CComposite);
    // A combination with one input counts as an identity here; the consumer has two, so it must
    // survive even with only one of them connected.
    Kernel::CPtr<CCmd> source(new CNullSource), passing(new CLinComb(1)), consumer(new CLinComb(2));
    Kernel::CPtr<CCmd> other(new CNullSource), dangling(new CLinComb(1));
    for (CCmd* command : { source.Get(), passing.Get(), consumer.Get(), other.Get(), dangling.Get() })
        graph->AddCommand(command);
    source->GetOutput(0)->Connect(passing->GetInput(0));
    passing->GetOutput(0)->Connect(consumer->GetInput(0));
    other->GetOutput(0)->Connect(dangling->GetInput(0)); // no consumer

    EXPECT_TRUE(CSimplifyIdentities().Run(graph.Get()));
    EXPECT_EQ(Feeding(consumer.Get(), 0), source.Get());
    EXPECT_EQ(graph->IndexOf(passing.Get()), -1);
    // Loses its input and stays, unconnected.
    EXPECT_NE(graph->IndexOf(dangling.Get()), -1);
    EXPECT_EQ(Feeding(dangling.Get(), 0), nullptr);
    // The connection is cut at both ends, so the source's output is free as well.
    EXPECT_EQ(other->GetOutput(0)->GetPeer(), nullptr);
    // A two-input combination is no identity.
    EXPECT_NE(graph->IndexOf(consumer.Get()), -1);
    // The dangling command is still in the graph but has no connections, so a second run finds
    // nothing to do and reports no change.
    EXPECT_FALSE(CSimplifyIdentities().Run(graph.Get()));
}

TEST(SimplifyGraph, RunsTheGeneralRewritesAndSaysWhetherAnyChanged)
{
    // Amount 0.5 with mixable parameters is a case that folds, which gives the effect rewrite
    // something to do beside the removal of the unused source.
    MixedEffect g(0.5, true);
    // An unused source beside the effects pipeline.
    Kernel::CPtr<CCmd> unused(new CNullSource);
    g.graph->AddCommand(unused.Get());
    EXPECT_TRUE(SimplifyGraph(g.graph.Get()));
    EXPECT_EQ(g.graph->IndexOf(unused.Get()), -1);
    EXPECT_EQ(g.effects->IndexOf(g.mix.Get()), -1);
    // Source, effect and consumer are left. The consumer has a single input like an identity, but
    // its output leaves the pipeline and feeds no command there, so it is not bypassed.
    EXPECT_EQ(g.effects->GetCommandCount(), 3);
    // A second pass over the simplified graph must report no change, which shows that the rewrites
    // settle and do not undo each other.
    EXPECT_FALSE(SimplifyGraph(g.graph.Get()));
}
