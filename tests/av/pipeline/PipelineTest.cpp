// Polling a pipeline while its media requests complete on other threads.
#include "Cmd/core/AVCmd.h"
#include "Cmd/core/CmdResult.h"
#include "Cmd/core/Composite.h"
#include "pipeline/Pipeline.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>

#include <windows.h>

using namespace QuarnAV;

namespace {

// Puts one request that the test answers by hand.
class OneRequest : public Cmd::CAVCmd
{
public:
    OneRequest() : CAVCmd(0, 0) {}
    void IssueRequests(const Cmd::CRequestContext&, LONG& outstanding) override { ::InterlockedIncrement(&outstanding); }
    CmdResult Execute() override { return CmdResult::Done; }
};

// A graph whose pulls answer from a script; the first pull can have the
// request complete while it looks, as a reader thread may.
class ScriptedGraph : public Cmd::CComposite
{
public:
    CmdResult Pull() override
    {
        ++pulls;
        if (pulls == 1 && answerDuringFirstPull)
            pipeline->OnRequestDone(S_OK);
        return pulls == 1 || stuck ? CmdResult::Pending : CmdResult::Done;
    }

    CPipeline* pipeline { nullptr };
    bool answerDuringFirstPull { false };
    bool stuck { false };
    int pulls { 0 };
};

class TestPipeline : public CPipeline
{
public:
    explicit TestPipeline(Cmd::CComposite* graph) : CPipeline(nullptr, nullptr) { SetComposite(graph); }
};

struct Event
{
    HANDLE handle { ::CreateEventW(nullptr, FALSE, FALSE, nullptr) };
    ~Event() { ::CloseHandle(handle); }
};

} // namespace

TEST(PipelinePoll, AnswerArrivingDuringThePullIsWaitedForNotFailed)
{
    Kernel::CPtr<ScriptedGraph> graph(new ScriptedGraph);
    graph->AddCommand(new OneRequest);
    Kernel::CPtr<TestPipeline> pipeline(new TestPipeline(graph.Get()));
    graph->pipeline = pipeline.Get();
    graph->answerDuringFirstPull = true;
    Event event;
    pipeline->Start(event.handle, false, 1, 0);
    ASSERT_EQ(pipeline->GetPendingCount(), 1);

    // The pull saw the request outstanding; its answer came in before the count
    // was looked at. The item waits for the signal instead of failing.
    EXPECT_EQ(pipeline->Poll(), 1);
    EXPECT_EQ(pipeline->GetPendingCount(), 0);
    EXPECT_EQ(::WaitForSingleObject(event.handle, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(pipeline->Poll(), 2);
    pipeline->Finish();
}

TEST(PipelinePoll, GraphStillWaitingWithEveryAnswerInFails)
{
    Kernel::CPtr<ScriptedGraph> graph(new ScriptedGraph);
    graph->stuck = true;
    Kernel::CPtr<TestPipeline> pipeline(new TestPipeline(graph.Get()));
    graph->pipeline = pipeline.Get();
    Event event;
    pipeline->Start(event.handle, false, 1, 0);
    EXPECT_EQ(pipeline->Poll(), 0);
    pipeline->Finish();
}

TEST(PipelinePoll, AFailedAnswerStaysFailedWhateverComesAfter)
{
    // Two requests: the first fails, the second succeeds before the poll.
    Kernel::CPtr<ScriptedGraph> graph(new ScriptedGraph);
    graph->AddCommand(new OneRequest);
    graph->AddCommand(new OneRequest);
    Kernel::CPtr<TestPipeline> pipeline(new TestPipeline(graph.Get()));
    graph->pipeline = pipeline.Get();
    Event event;
    pipeline->Start(event.handle, false, 1, 0);
    ASSERT_EQ(pipeline->GetPendingCount(), 2);
    EXPECT_EQ(pipeline->Poll(), 1);
    pipeline->OnRequestDone(E_FAIL);
    pipeline->OnRequestDone(S_OK);
    // The graph would now be done; the failure decides without asking it.
    EXPECT_EQ(pipeline->Poll(), 0);
    EXPECT_EQ(graph->pulls, 1);
    pipeline->Finish();
}
