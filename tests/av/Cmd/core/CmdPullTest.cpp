/*
 * Wires small graphs of integer test commands together by their pins and checks what a pull, a
 * hash, a cost, a clone, a bypass or a connection does to them. Pulling the last command of a
 * graph walks upstream to its producers, whose items move from output pin to input pin until the
 * adder can run. The executed counters tell which commands ran, and the pins' items and peers tell
 * what was left behind. Configurations go the opposite way, from a consumer's input up to the
 * producer's output.
 */
#include "TestCommands.h"

#include "Cmd/core/Composite.h"
#include "Cmd/core/DataCache.h"

#include <gtest/gtest.h>

#include <memory>

using namespace CmdTest;

TEST(CmdPull, CommandWithoutOutputsLetsGoOfItsInputsWithoutExecuting)
{
    Sink sink;
    Kernel::CPtr<CData> item(new IntData(3));
    sink.GetInput(0)->SetData(item);
    // The test's own CPtr is not counted as a user: the count is 1 while the pin has the item and
    // 0 after the pull, yet the object is still alive for the last check.
    EXPECT_EQ(item->GetUsers(), 1);
    EXPECT_EQ(sink.Pull(), CmdResult::Done);
    EXPECT_EQ(sink.executed, 0);
    EXPECT_EQ(sink.GetInput(0)->GetData(), nullptr);
    EXPECT_EQ(item->GetUsers(), 0);
}

TEST(CmdPull, ReadyOutputsAnswerDoneWithoutPullingInputs)
{
    Source a(1), b(2);
    Sum sum;
    a.GetOutput(0)->Connect(sum.GetInput(0));
    b.GetOutput(0)->Connect(sum.GetInput(1));
    ASSERT_EQ(sum.Pull(), CmdResult::Done);
    EXPECT_EQ(ValueOn(sum.GetOutput(0)), 3);
    EXPECT_TRUE(sum.GetOutput(0)->GetData()->IsReady());
    // The inputs are already empty here, so going upstream again would run the sources a second
    // time; the ready output has to answer by itself.
    EXPECT_EQ(sum.Pull(), CmdResult::Done);
    EXPECT_EQ(a.executed, 1);
    EXPECT_EQ(sum.executed, 1);
    EXPECT_EQ(sum.GetInput(0)->GetData(), nullptr) << "inputs are let go once the outputs are made";
    EXPECT_EQ(a.GetOutput(0)->GetData(), nullptr) << "the producer handed its item over";
}

TEST(CmdPull, PendingBranchKeepsItemsAlreadyTaken)
{
    Source a(1), b(2);
    // One pending answer: the first pull of a gives Pending, the second gives its value. Both
    // count as executions, hence the 2 expected below.
    a.pendingAnswers = 1;
    Sum sum;
    a.GetOutput(0)->Connect(sum.GetInput(0));
    b.GetOutput(0)->Connect(sum.GetInput(1));
    EXPECT_EQ(sum.Pull(), CmdResult::Pending);
    // The pending first input does not stop the walk; the second input has taken its item in the
    // same pull and holds it for the next one.
    EXPECT_EQ(ValueOn(sum.GetInput(1)), 2);
    EXPECT_EQ(sum.Pull(), CmdResult::Done);
    EXPECT_EQ(b.executed, 1) << "the second input is not pulled again";
    EXPECT_EQ(a.executed, 2);
    EXPECT_EQ(ValueOn(sum.GetOutput(0)), 3);
}

TEST(CmdPull, FailureWinsOverPending)
{
    Source a(1), b(2);
    // Enough pending answers to outlast the single pull. The pending producer sits on the lower
    // input, so the result has to be weighed over both inputs, not taken from the first that is
    // not done.
    a.pendingAnswers = 5;
    b.fail = true;
    Sum sum;
    a.GetOutput(0)->Connect(sum.GetInput(0));
    b.GetOutput(0)->Connect(sum.GetInput(1));
    EXPECT_EQ(sum.Pull(), CmdResult::Failed);
    EXPECT_EQ(sum.executed, 0);
}

TEST(CmdPull, UnconnectedInputIsSkipped)
{
    Source a(4);
    Sum sum;
    a.GetOutput(0)->Connect(sum.GetInput(1));
    EXPECT_EQ(sum.Pull(), CmdResult::Done);
    // The adder runs with input 0 empty and that input adds nothing, so the result is 4. The cost
    // likewise has 2.0 for the adder and 1.5 for the one source.
    EXPECT_EQ(ValueOn(sum.GetOutput(0)), 4);
    EXPECT_DOUBLE_EQ(sum.GetTotalCost(), 2.0 + 1.5);
}

TEST(CmdHash, EqualGraphsHashAlikeAndSwappedProducersDiffer)
{
    auto hashOf = [](int first, int second, bool swap) {
        Source a(first), b(second);
        Sum sum;
        // Swapping puts 1 on input 1 and 2 on input 0. The sum is 3 either way, so a differing
        // hash shows that the position of a producer counts, not just the set of producers.
        a.GetOutput(0)->Connect(sum.GetInput(swap ? 1 : 0));
        b.GetOutput(0)->Connect(sum.GetInput(swap ? 0 : 1));
        return sum.GetHash();
    };
    EXPECT_EQ(hashOf(1, 2, false), hashOf(1, 2, false));
    EXPECT_NE(hashOf(1, 2, false), hashOf(1, 2, true));
    EXPECT_NE(hashOf(1, 2, false), hashOf(1, 3, false));
    EXPECT_NE(hashOf(1, 2, false), 0u);

    Sum lone, oneInput;
    Source s(1);
    s.GetOutput(0)->Connect(oneInput.GetInput(0));
    EXPECT_NE(lone.GetHash(), oneInput.GetHash());
}

TEST(CmdCost, CachedCommandCostsNothing)
{
    CDataCache cache;
    Source a(1), b(2);
    Sum sum;
    sum.cached = true;
    sum.SetCache(&cache);
    a.GetOutput(0)->Connect(sum.GetInput(0));
    b.GetOutput(0)->Connect(sum.GetInput(1));
    EXPECT_DOUBLE_EQ(a.GetTotalCost(), 1.5);
    // Nothing is stored yet, so the whole graph counts: 2.0 for the adder and 1.5 for each source.
    // Once the pull has stored the result, the producers' share goes to zero along with the
    // adder's own.
    EXPECT_DOUBLE_EQ(sum.GetTotalCost(), 5.0);
    ASSERT_EQ(sum.Pull(), CmdResult::Done);
    EXPECT_DOUBLE_EQ(sum.GetTotalCost(), 0.0);
}

TEST(CmdEditing, CloneKeepsIdAndCacheWithoutConnections)
{
    CDataCache cache;
    Source a(7);
    a.SetId(5);
    a.SetCache(&cache);
    Sink sink;
    a.GetOutput(0)->Connect(sink.GetInput(0));
    std::unique_ptr<CCmd> copy(a.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 5);
    EXPECT_EQ(copy->GetCache(), &cache);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetOutput(0)->GetPeer(), nullptr);
    // The original is connected to a sink and the copy is not, so equal hashes also show that
    // consumers do not enter the hash.
    EXPECT_EQ(copy->GetHash(), a.GetHash());
    EXPECT_EQ(static_cast<Source*>(copy.get())->value, 7);
}

TEST(CmdEditing, BypassJoinsProducerToConsumer)
{
    Source a(1), b(2);
    Sum sum;
    Sink sink;
    a.GetOutput(0)->Connect(sum.GetInput(0));
    b.GetOutput(0)->Connect(sum.GetInput(1));
    sum.GetOutput(0)->Connect(sink.GetInput(0));
    // With two producers there is no single one to join to the sink, so the adder refuses and its
    // connections stay as they were.
    EXPECT_FALSE(sum.Bypass());
    EXPECT_EQ(sum.GetInput(0)->GetPeer(), a.GetOutput(0));

    Pass pass;
    Sink end;
    Source c(3);
    c.GetOutput(0)->Connect(pass.GetInput(0));
    pass.GetOutput(0)->Connect(end.GetInput(0));
    EXPECT_TRUE(pass.Bypass());
    EXPECT_EQ(c.GetOutput(0)->GetPeer(), end.GetInput(0));
    EXPECT_EQ(pass.GetInput(0)->GetPeer(), nullptr);
}

TEST(CmdPins, IndexesBeyondThePinsAnswerNull)
{
    Sum sum;
    // The adder has inputs 0 and 1 and output 0, so 2 and 1 are the first indexes past the end.
    EXPECT_EQ(sum.GetInput(2), nullptr);
    EXPECT_EQ(sum.GetInput(-1), nullptr);
    EXPECT_EQ(sum.GetOutput(1), nullptr);
    EXPECT_NE(sum.GetOutput(0), nullptr);
}

TEST(CmdPins, DestroyingACommandUnlinksItsPeers)
{
    Sink sink;
    {
        // The source dies before the sink. Its destructor has to clear the sink's peer, or the
        // pull below would follow a pointer to a destroyed pin.
        Source a(1);
        a.GetOutput(0)->Connect(sink.GetInput(0));
    }
    EXPECT_EQ(sink.GetInput(0)->GetPeer(), nullptr);
    EXPECT_EQ(sink.Pull(), CmdResult::Done);
}

TEST(CmdPins, ConnectionRules)
{
    Sum x, y;
    Source a(1), b(2);
    EXPECT_FALSE(x.GetInput(0)->Connect(y.GetInput(0))) << "input to input";
    EXPECT_TRUE(a.GetOutput(0)->Connect(x.GetInput(0)));
    EXPECT_FALSE(b.GetOutput(0)->Connect(x.GetInput(0))) << "already connected";
    // A refused connection changes neither side: b stays free and x keeps its link to a.
    EXPECT_EQ(b.GetOutput(0)->GetPeer(), nullptr);
    EXPECT_EQ(x.GetInput(0)->GetPeer(), a.GetOutput(0));

    x.SetDataClass(RUNTIME_CLASS(IntData));
    b.SetDataClass(RUNTIME_CLASS(OtherData));
    // Input 1 is still free, so the data class is the one reason left for refusing.
    EXPECT_FALSE(b.GetOutput(0)->Connect(x.GetInput(1))) << "incompatible data classes";
    Kernel::CPtr<CData> other(new OtherData), mine(new IntData(9));
    EXPECT_TRUE(x.GetInput(1)->SetData(mine));
    EXPECT_FALSE(x.GetInput(1)->SetData(other));
    // A refused item does not displace the one already on the pin.
    EXPECT_EQ(x.GetInput(1)->GetData(), mine.Get());
}

namespace {
// Counts how often its output's configuration reaches it.
class Watcher : public Pass
{
public:
    int changes { 0 };
    void OnOutputConfigChanged(int index) override
    {
        ++changes;
        // Passing the call on keeps the watcher a working pass, so the request can travel further
        // up to the source.
        Pass::OnOutputConfigChanged(index);
    }
};
} // namespace

TEST(CmdPins, ConfigurationsTravelUpstream)
{
    Source a(1);
    Watcher w;
    Sink sink;
    a.GetOutput(0)->Connect(w.GetInput(0));
    SpanConfig want(10, 20);
    // The request is placed on the sink before it has a producer; the true given to Connect then
    // carries it over to the watcher's output, which counts as the first change.
    sink.GetInput(0)->ReplaceConfig(&want);
    EXPECT_TRUE(w.GetOutput(0)->Connect(sink.GetInput(0), true));
    EXPECT_EQ(w.changes, 1);
    ASSERT_NE(a.GetOutput(0)->GetConfig(), nullptr);
    EXPECT_TRUE(a.GetOutput(0)->GetConfig()->IsEqual(want));

    w.GetOutput(0)->SetConfig(&want);
    EXPECT_EQ(w.changes, 1) << "an equal configuration does not reach the owner";
    // Merging 5 to 20 into the earlier 10 to 20 lowers lo from 10 to 5 on the source's output.
    SpanConfig wider(5, 20);
    w.GetOutput(0)->SetConfig(&wider);
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(static_cast<SpanConfig*>(a.GetOutput(0)->GetConfig())->lo, 5) << "merged into the input's request";
}
