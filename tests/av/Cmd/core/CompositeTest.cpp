/*
 * Checks composites, which are commands holding a graph of other commands and showing chosen inner
 * pins as their own. The tests add commands, connect them, expose pins, and then pull, dissolve,
 * clone, hash or draw the whole through the composite. Commands made with a plain new are left to
 * the composite to keep, while those in a CPtr can outlive it. Inner pins have to be exposed
 * before the composite's own pins can be connected.
 */
#include "TestCommands.h"

#include "Cmd/core/CompPin.h"
#include "Cmd/core/Composite.h"

#include <TestSupport/Programs.h>

#include <gtest/gtest.h>

#include <afxfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace CmdTest;

namespace {

// (1 + 2) through a pass, as a composite with one output.
Kernel::CPtr<CComposite> SmallGraph(Source** first = nullptr)
{
    Kernel::CPtr<CComposite> graph(new CComposite);
    auto* a = new Source(1);
    auto* b = new Source(2);
    auto* sum = new Sum;
    auto* pass = new Pass;
    // The order sets the ids: a is 0, b is 1, the sum is 2 and the pass is 3. The copy test looks
    // the commands up by these numbers.
    for (CCmd* c : std::initializer_list<CCmd*> { a, b, sum, pass })
        graph->AddCommand(c);
    a->GetOutput(0)->Connect(sum->GetInput(0));
    b->GetOutput(0)->Connect(sum->GetInput(1));
    sum->GetOutput(0)->Connect(pass->GetInput(0));
    graph->AddCompositeOutput(pass->GetOutput(0));
    // The pointer handed back is not counted, so it is good for as long as the caller keeps the
    // graph.
    if (first)
        *first = a;
    return graph;
}

} // namespace

TEST(Composite, PullsItsSubGraph)
{
    auto graph = SmallGraph();
    ASSERT_EQ(graph->GetOutputCount(), 1);
    EXPECT_EQ(graph->Pull(), CmdResult::Done);
    EXPECT_EQ(ValueOn(graph->GetOutput(0)), 3);
    // The two sources and the adder make up the whole 5.0; the pass and the composite itself add
    // nothing.
    EXPECT_DOUBLE_EQ(graph->GetTotalCost(), 1.5 + 1.5 + 2.0);
}

TEST(Composite, IdsAfterAddAndRemove)
{
    Kernel::CPtr<CComposite> graph(new CComposite);
    Kernel::CPtr<CCmd> a(new Source(1)), b(new Source(2)), c(new Source(3)), d(new Source(4));
    EXPECT_TRUE(graph->AddCommand(a));
    EXPECT_TRUE(graph->AddCommand(b));
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    // An explicit id may leave a gap. The next automatic id is 8, one past this 7, and the 0 freed
    // by removing a is not used again.
    EXPECT_TRUE(graph->AddCommand(c, 7));
    EXPECT_FALSE(graph->AddCommand(c)) << "a command belongs to one composite";
    EXPECT_TRUE(graph->RemoveCommand(a));
    EXPECT_EQ(a->GetId(), -1);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(graph->RemoveCommand(a));
    EXPECT_TRUE(graph->AddCommand(d));
    EXPECT_EQ(d->GetId(), 8);
    // Positions close up after a removal while ids stay: b moves from index 0 + 1 to 0 but is
    // still id 1.
    EXPECT_EQ(graph->IndexOf(b), 0);
    EXPECT_EQ(graph->IndexOf(c), 1);
    EXPECT_EQ(graph->IndexOf(d), 2);
    EXPECT_EQ(graph->GetCommandById(7), c.Get());
}

TEST(Composite, CommandsOutlivingTheirCompositeForgetIt)
{
    // The test's reference keeps the command alive past the inner scope, so the dying composite
    // has to clear the parent pointer or it would dangle.
    Kernel::CPtr<CCmd> kept(new Source(1));
    {
        Kernel::CPtr<CComposite> graph(new CComposite);
        graph->AddCommand(kept);
    }
    EXPECT_EQ(kept->GetParent(), nullptr);
}

TEST(Composite, DissolvesNestedCompositesAtAnyDepth)
{
    Kernel::CPtr<CComposite> top(new CComposite);
    auto* left = new CComposite;
    auto* right = new CComposite;
    auto* deep = new CComposite;
    auto* source = new Source(5);
    auto* pass = new Pass;
    auto* sink = new Sink;
    top->AddCommand(left);
    top->AddCommand(right);
    top->AddCommand(sink);
    left->AddCommand(source);
    left->AddCompositeOutput(source->GetOutput(0));
    right->AddCommand(deep);
    deep->AddCommand(pass);
    // Pins are exposed from the inside out: deep needs its own pins before right can expose them
    // in turn, and right needs its pins before it can be connected to left and the sink.
    deep->AddCompositeInput(pass->GetInput(0));
    deep->AddCompositeOutput(pass->GetOutput(0));
    right->AddCompositeInput(deep->GetInput(0));
    right->AddCompositeOutput(deep->GetOutput(0));
    left->GetOutput(0)->Connect(right->GetInput(0));
    right->GetOutput(0)->Connect(sink->GetInput(0));

    EXPECT_TRUE(top->DissolveNested());
    // Left, right and deep are gone, and source, pass and sink have moved up to the top.
    EXPECT_EQ(top->GetCommandCount(), 3);
    for (int i = 0; i < top->GetCommandCount(); ++i)
        EXPECT_EQ(dynamic_cast<CComposite*>(top->GetCommand(i)), nullptr);
    // The link used to run through the pins of left, right and deep; dissolving has to join its
    // two real ends.
    EXPECT_EQ(source->GetOutput(0)->GetPeer(), pass->GetInput(0));
    EXPECT_EQ(pass->GetOutput(0)->GetPeer(), sink->GetInput(0));
}

TEST(Composite, IdentityThroughAChainOfIdentities)
{
    for (bool allIdentity : { true, false }) {
        Kernel::CPtr<CComposite> graph(new CComposite);
        auto* p1 = new Pass;
        auto* p2 = new Pass;
        // The first pass keeps its default, so a single command that is not an identity is enough
        // to make the composite none.
        p2->identity = allIdentity;
        graph->AddCommand(p1);
        graph->AddCommand(p2);
        p1->GetOutput(0)->Connect(p2->GetInput(0));
        graph->AddCompositeInput(p1->GetInput(0));
        graph->AddCompositeOutput(p2->GetOutput(0));
        EXPECT_EQ(graph->IsIdentity(), allIdentity);
    }
}

TEST(Composite, InputOfAForeignClassLeavesTheInnerPinAsItWas)
{
    Kernel::CPtr<CComposite> graph(new CComposite);
    auto* pass = new Pass;
    pass->SetDataClass(RUNTIME_CLASS(IntData));
    graph->AddCommand(pass);
    ASSERT_TRUE(graph->AddCompositeInput(pass->GetInput(0)));
    graph->AddCompositeOutput(pass->GetOutput(0));
    // The pin of the pass behind the composite's input, where the item is delivered when the
    // composite executes.
    auto* inner = static_cast<CCompPin*>(graph->GetInput(0))->GetInner();
    Kernel::CPtr<CData> before(new IntData(1)), foreign(new OtherData);
    before->SetReady(true);
    inner->SetData(before);
    // Taking the class off the outer pin leaves the inner pin's class to decide about the foreign
    // item.
    graph->GetInput(0)->SetDataClass(nullptr);
    graph->GetInput(0)->SetData(foreign);
    // The foreign item does not replace the integer waiting on the inner pin, so the pass runs
    // with that one: the output is 1 and the inner pin ends empty.
    graph->Execute();
    EXPECT_EQ(inner->GetData(), nullptr) << "the pass took the item it had";
    EXPECT_EQ(ValueOn(graph->GetOutput(0)), 1);
}

TEST(Composite, CopyReproducesEveryConnection)
{
    auto graph = SmallGraph();
    auto* nested = new CComposite;
    // An empty composite with an id far from the others shows that a copy takes over nested
    // commands and gaps in the ids, rather than numbering afresh.
    graph->AddCommand(nested, 20);
    Kernel::CPtr<CCmd> copy(graph->Clone());
    auto* c = static_cast<CComposite*>(copy.Get());
    ASSERT_EQ(c->GetCommandCount(), graph->GetCommandCount());
    for (int i = 0; i < graph->GetCommandCount(); ++i)
        EXPECT_EQ(c->GetCommand(i)->GetId(), graph->GetCommand(i)->GetId());
    EXPECT_EQ(c->GetOutputCount(), 1);
    // The exposed output has to lead to the copy's own pass, id 3; a pin still pointing into the
    // original would tie the two graphs together.
    EXPECT_EQ(c->GetInnerOutputPin(0), c->GetCommandById(3)->GetOutput(0));
    EXPECT_EQ(c->GetCommandById(0)->GetOutput(0)->GetPeer(), c->GetCommandById(2)->GetInput(0));
    EXPECT_EQ(c->GetCommandById(1)->GetOutput(0)->GetPeer(), c->GetCommandById(2)->GetInput(1));
    EXPECT_EQ(c->GetHash(), graph->GetHash());
    // The original was not pulled, so the 3 comes from the copy's own sources.
    EXPECT_EQ(c->Pull(), CmdResult::Done);
    EXPECT_EQ(ValueOn(c->GetOutput(0)), 3);
}

TEST(Composite, HashFollowsTheSubGraph)
{
    Source* first = nullptr;
    auto one = SmallGraph(&first);
    auto two = SmallGraph();
    EXPECT_EQ(one->GetHash(), two->GetHash());
    // The hash has been asked for once already, so the change from 1 to 10 also shows that it is
    // worked out from the present values and not kept from the first call.
    first->value = 10;
    EXPECT_NE(one->GetHash(), two->GetHash());
}

TEST(Composite, GraphTextIsDrawnByDot)
{
    auto graph = SmallGraph();
    std::filesystem::path folder(VN_TEST_OUTPUT);
    std::filesystem::create_directories(folder);
    auto dotFile = folder / "small-graph.dot";
    std::wstring path = dotFile.wstring();
    ASSERT_TRUE(graph->WriteGraphFile(path.c_str()));

    std::ifstream in(dotFile);
    std::stringstream text;
    text << in.rdbuf();
    // Searching backwards from position 0 can match at the very start or nowhere, which makes this
    // a test for a prefix.
    EXPECT_EQ(text.str().rfind("digraph G {\n\tsize=\"40,4\"", 0), 0u);
    EXPECT_NE(text.str().find("shape=ellipse"), std::string::npos) << "sources are ellipses";
    // The adder's label contains quotes, which would end the label early in dot's syntax; the file
    // must have a backslash before each.
    EXPECT_NE(text.str().find("Sum \\\"a\\\"+b"), std::string::npos) << "labels are escaped";
    EXPECT_EQ(text.str().back(), '}');

    // The text has been checked by now, so a machine without dot skips the drawing alone.
    if (!TestSupport::HasProgram("dot"))
        GTEST_SKIP() << "dot is not installed";
    auto png = folder / "small-graph.png";
    EXPECT_EQ(TestSupport::RunProgram({ "dot", "-Tpng", "-o", png.string(), dotFile.string() }), 0);
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

TEST(Composite, DumpGraphStaysInItsFolder)
{
    auto graph = SmallGraph();
    std::filesystem::path folder = std::filesystem::path(VN_TEST_OUTPUT) / "dump";
    // Files from an earlier run would upset the check for an empty folder and could satisfy the
    // later checks for existing files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::wstring dir = folder.wstring();
    // A separator, a step to the parent or a drive prefix could each lead out of the folder, so
    // such names are refused before anything is written.
    for (LPCTSTR bad : { L"a/b", L"..\\up", L"..", L"C:x" })
        EXPECT_FALSE(graph->DumpGraph(bad, dir.c_str())) << bad;
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // A null name falls back to Graph. The result depends on dot being installed, so it is checked
    // further down, while the text file is expected either way.
    const bool drawn = graph->DumpGraph(nullptr, dir.c_str());
    EXPECT_TRUE(std::filesystem::exists(folder / "Graph.dot"));
    if (TestSupport::HasProgram("dot")) {
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(std::filesystem::exists(folder / "Graph.png"));
    }
    // The folder missing does not exist, so the text file cannot be created there.
    EXPECT_FALSE(graph->DumpGraph(L"Graph", (dir + L"/missing/deeper").c_str())) << "nothing to draw without the text";
}
