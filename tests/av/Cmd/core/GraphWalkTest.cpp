/*
 * Wires small command graphs pin to pin and checks the order in which iterators visit them, how a
 * duplicate shares one item among its outputs, and how a memento undoes a bypass. Walk drains an
 * iterator into a list, so a test states a whole visiting order as one expected vector. Commands
 * handed to a composite are heap-allocated, while the others live on the stack.
 */
#include "TestCommands.h"

#include "Cmd/core/AllIterator.h"
#include "Cmd/core/CmdMemento.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/StreamIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace CmdTest;

namespace {

// When pruning, stream must be the same iterator as it, passed again under the type that has
// Prune.
std::vector<CCmd*> Walk(CCmdIterator& it, CCmd* prune = nullptr, CStreamIterator* stream = nullptr)
{
    std::vector<CCmd*> seen;
    while (!it.IsDone()) {
        seen.push_back(it.Current());
        // Prune has to come before Next, while the command to cut behind is still current; that
        // command itself is already in the list.
        if (stream && it.Current() == prune)
            stream->Prune();
        it.Next();
    }
    return seen;
}

} // namespace

TEST(GraphWalk, UpstreamChainAndDiamond)
{
    Source a(1);
    Pass b, c;
    a.GetOutput(0)->Connect(b.GetInput(0));
    b.GetOutput(0)->Connect(c.GetInput(0));
    CUpIterator chain(&c, true);
    EXPECT_EQ(Walk(chain), (std::vector<CCmd*> { &c, &b, &a }));

    // s feeds a duplicate whose two outputs reach the sum along two paths.
    Source s(1);
    CDuplicateCmd dup;
    Pass left, right;
    Sum sum;
    s.GetOutput(0)->Connect(dup.GetInput(0));
    dup.GetOutput(0)->Connect(left.GetInput(0));
    dup.GetOutput(1)->Connect(right.GetInput(0));
    left.GetOutput(0)->Connect(sum.GetInput(0));
    right.GetOutput(0)->Connect(sum.GetInput(1));

    CUpIterator depth(&sum, true);
    EXPECT_EQ(Walk(depth), (std::vector<CCmd*> { &sum, &left, &dup, &s, &right }));
    CUpIterator breadth(&sum, false);
    EXPECT_EQ(Walk(breadth), (std::vector<CCmd*> { &sum, &left, &right, &dup, &s }));
    // Depth first would reach sum before right here, so this order shows that two false flags mean
    // downstream and breadth first.
    CStreamIterator down(&s, false, false);
    EXPECT_EQ(Walk(down), (std::vector<CCmd*> { &s, &dup, &left, &right, &sum }));

    CUpIterator pruned(&sum, true);
    EXPECT_EQ(Walk(pruned, &left, &pruned), (std::vector<CCmd*> { &sum, &left, &right, &dup, &s }))
        << "the producer is still reached through the other branch";
    // Here x can be reached only through mid, so pruning at mid drops x, while y stays because it
    // feeds the second input.
    Source x(1), y(2);
    Sum top;
    Pass mid;
    x.GetOutput(0)->Connect(mid.GetInput(0));
    mid.GetOutput(0)->Connect(top.GetInput(0));
    y.GetOutput(0)->Connect(top.GetInput(1));
    CUpIterator cut(&top, true);
    EXPECT_EQ(Walk(cut, &mid, &cut), (std::vector<CCmd*> { &top, &mid, &y }));
}

TEST(GraphWalk, AllCommandsOfAComposite)
{
    Kernel::CPtr<CComposite> empty(new CComposite);
    CAllIterator none(empty);
    EXPECT_TRUE(none.IsDone());

    Kernel::CPtr<CComposite> graph(new CComposite);
    auto* a = new Source(1);
    // The source inside nested must not show up: the iterator gives the nested composite as one
    // command and does not enter it.
    auto* nested = new CComposite;
    nested->AddCommand(new Source(2));
    graph->AddCommand(a);
    graph->AddCommand(nested);
    CAllIterator all(graph);
    EXPECT_EQ(Walk(all), (std::vector<CCmd*> { a, nested }));
}

TEST(Duplicate, GivesOneItemToEveryConnectedOutput)
{
    Source s(4);
    CDuplicateCmd dup(3);
    Sink one, two;
    s.GetOutput(0)->Connect(dup.GetInput(0));
    dup.GetOutput(0)->Connect(one.GetInput(0));
    // Output 1 stays unconnected, so the item has two users, one for each of outputs 0 and 2.
    dup.GetOutput(2)->Connect(two.GetInput(0));
    ASSERT_EQ(dup.Pull(), CmdResult::Done);
    CData* item = dup.GetOutput(0)->GetData();
    EXPECT_EQ(dup.GetOutput(2)->GetData(), item);
    EXPECT_EQ(dup.GetOutput(1)->GetData(), nullptr);
    EXPECT_EQ(item->GetUsers(), 2);
    EXPECT_TRUE(item->IsShared());
    CString text;
    dup.GetLabel(text);
    EXPECT_EQ(text, CString(L"Duplicate"));

    CDuplicateCmd empty;
    EXPECT_EQ(empty.Execute(), CmdResult::Failed);
    std::unique_ptr<CCmd> copy(dup.Clone());
    EXPECT_EQ(copy->GetOutputCount(), 3);
}

TEST(Memento, RestoreAfterBypassPutsTheCommandBack)
{
    Kernel::CPtr<CComposite> graph(new CComposite);
    auto* s = new Source(1);
    auto* pass = new Pass;
    auto* sink = new Sink;
    graph->AddCommand(s);
    graph->AddCommand(pass);
    graph->AddCommand(sink);
    s->GetOutput(0)->Connect(pass->GetInput(0));
    pass->GetOutput(0)->Connect(sink->GetInput(0));

    std::unique_ptr<CCmdMemento> memento(pass->CreateMemento());
    // Bypass takes pass out of graph, so this reference keeps the command alive whatever graph
    // lets go.
    Kernel::CPtr<CCmd> keep(pass);
    ASSERT_TRUE(pass->Bypass());
    EXPECT_EQ(pass->GetParent(), nullptr);
    EXPECT_EQ(s->GetOutput(0)->GetPeer(), sink->GetInput(0));

    EXPECT_TRUE(memento->Restore());
    EXPECT_EQ(pass->GetParent(), graph.Get());
    // Three commands were added before, so a pass that is numbered afresh comes fourth and gets 3,
    // counting from 0.
    EXPECT_EQ(pass->GetId(), 3) << "a new id in its composite";
    EXPECT_EQ(s->GetOutput(0)->GetPeer(), pass->GetInput(0));
    EXPECT_EQ(pass->GetOutput(0)->GetPeer(), sink->GetInput(0));

    // A composite's memento restores every command.
    std::unique_ptr<CCmdMemento> all(graph->CreateMemento());
    // One field change and one wiring change, both made after the memento, so Restore has to undo
    // the two kinds together.
    static_cast<Source*>(graph->GetCommand(0))->value = 9;
    pass->Bypass();
    EXPECT_TRUE(all->Restore());
    EXPECT_EQ(graph->GetCommandCount(), 3);
    EXPECT_EQ(sink->GetInput(0)->GetPeer(), pass->GetOutput(0));
    EXPECT_EQ(s->value, 1);
}
