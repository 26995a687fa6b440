// The bookkeeping that merges requests into one entry per target and hands entries out
// once.
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/requests/MineRequestQueue.h"
#include "readers/mine/requests/VideoRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace QuarnAV;

namespace {

struct Call {
    LONG id;
    LONG result;
};
// One flat list instead of a list per id, so the order of answers across ids can be checked as
// well.
std::vector<Call> g_calls;

void Record(LONG id, const CMineRequestTarget&, LONG result, ULONG_PTR)
{
    g_calls.push_back({ id, result });
}

// The key varies between requests without being part of the target: frame 1 with keys 7 and 9
// still merges into one entry.
CVideoRequest Frame(LONG frame, ULONG key = 0, bool oneShot = true)
{
    CVideoStreamInfo info;
    return CVideoRequest(L"a.avi", 0, info, frame, &Record, 0, oneShot, key, 0);
}

// Counts new entries, not requests. A request that joins an existing entry leaves the count alone,
// which is how the merge is observed.
class CountingQueue : public CMineRequestQueue
{
public:
    int added = 0;

protected:
    void OnAdded(CMineRequest* entry) override
    {
        ++added;
        // The base version must still run, since the override replaces it and would otherwise cut
        // out whatever the queue does for a new entry.
        CMineRequestQueue::OnAdded(entry);
    }
};

class MineQueue : public testing::Test
{
protected:
    // The queue is new for each test because the fixture is, but the list of calls is global and
    // has to be emptied by hand.
    void SetUp() override { g_calls.clear(); }
    CountingQueue queue;
};

} // namespace

TEST_F(MineQueue, EqualTargetsMergeIntoOneEntryHandedOutOnce)
{
    queue.AddLocked(Frame(1), 5, false);
    queue.AddLocked(Frame(1), 6, false);
    EXPECT_EQ(1, queue.added);
    std::unique_ptr<CMineRequest> copy(queue.Next());
    ASSERT_TRUE(copy);
    EXPECT_EQ(2u, copy->GetRequesters().size());
    // Next gives out a copy that the caller owns, while the original stays in the map marked as
    // taken. The mark is on the original, so it is asked for by key below.
    EXPECT_FALSE(copy->IsTaken());
    EXPECT_TRUE(queue.IsTaken(CTargetKey(Frame(1).GetTarget())));
    EXPECT_EQ(nullptr, queue.Next());
    // IsEmpty looks at entries waiting to be handed out; IsMapEmpty also counts taken ones.
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.IsMapEmpty()); // the taken entry waits for its delivery

    // A request joining a taken target is not queued again.
    queue.AddLocked(Frame(1), 7, false);
    EXPECT_EQ(nullptr, queue.Next());
    std::vector<LONG> ids;
    EXPECT_TRUE(queue.CollectIds(CTargetKey(Frame(1).GetTarget()), ids));
    EXPECT_EQ((std::vector<LONG> { 5, 6, 7 }), ids);
}

// With nobody left to serve, Next gives up the entry itself instead of a copy and leaves the map
// empty. No delivery will follow, so the caller has to complete it.
TEST_F(MineQueue, AllRevokedEntryComesBackItselfAndAnswersNoConnection)
{
    queue.AddLocked(Frame(1), 5, false);
    queue.AddLocked(Frame(1), 6, false);
    EXPECT_EQ(0, queue.Revoke(5)); // still waiting: not counted
    queue.Revoke(6);
    std::unique_ptr<CMineRequest> entry(queue.Next());
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->IsInMap());
    EXPECT_TRUE(queue.IsMapEmpty());
    // The 0 passed here does not reach the callbacks, because both requests are revoked.
    entry->Complete(0);
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(5, g_calls[0].id);
    EXPECT_EQ(LONG(OLE_E_NOCONNECTION), g_calls[0].result);
    EXPECT_EQ(LONG(OLE_E_NOCONNECTION), g_calls[1].result);
}

TEST_F(MineQueue, RemovingAWaitingEntryGivesACopyAndNextSkipsIt)
{
    queue.AddLocked(Frame(1), 5, false);
    queue.AddLocked(Frame(2), 6, false);
    // The result is owned by the caller, as with Next. A target that was never added gives null.
    std::unique_ptr<CMineRequest> removed(queue.RemoveLocked(CTargetKey(Frame(1).GetTarget())));
    ASSERT_TRUE(removed);
    EXPECT_EQ(1u, removed->GetRequesters().count(5));
    std::unique_ptr<CMineRequest> next(queue.Next());
    ASSERT_TRUE(next);
    EXPECT_EQ(1u, next->GetRequesters().count(6));
    EXPECT_EQ(nullptr, queue.Next());
    EXPECT_EQ(nullptr, queue.RemoveLocked(CTargetKey(Frame(9).GetTarget())));
}

TEST_F(MineQueue, CollectIdsAndKeysSkipRevokedRequests)
{
    queue.AddLocked(Frame(1, 7), 3, false);
    queue.AddLocked(Frame(1, 9), 4, false);
    queue.Revoke(3);
    std::unique_ptr<CMineRequest> copy(queue.Next());
    EXPECT_EQ(9u, copy->FirstActiveKey());
    EXPECT_TRUE(copy->HasActiveKey(9));
    EXPECT_FALSE(copy->HasActiveKey(7));
    queue.Revoke(4);
    std::vector<LONG> ids;
    // True because the taken entry still exists, even though it has no active ids left. Callers
    // must not read true as somebody waiting.
    EXPECT_TRUE(queue.CollectIds(CTargetKey(Frame(1).GetTarget()), ids));
    EXPECT_TRUE(ids.empty());
    // The copy was made before id 4 was revoked and does not follow the queue, so it still counts
    // that request as active.
    EXPECT_EQ(0u, copy->AllRevoked() ? 1u : 0u);
}

TEST_F(MineQueue, OneShotIsAndOfItsRequests)
{
    queue.AddLocked(Frame(1, 0, true), 1, false);
    queue.AddLocked(Frame(1, 0, false), 2, false);
    queue.AddLocked(Frame(2, 0, true), 3, false);
    std::unique_ptr<CMineRequest> first(queue.Next());
    std::unique_ptr<CMineRequest> second(queue.Next());
    // Frame 1 has one request of each kind, and true and false give false: one request that wants
    // the frame kept decides for the entry.
    EXPECT_FALSE(first->IsOneShot());
    EXPECT_TRUE(second->IsOneShot());
}

TEST_F(MineQueue, ClearAndRemoveAllAnswerNothingThemselves)
{
    queue.AddLocked(Frame(1), 1, false);
    queue.AddLocked(Frame(2), 2, false);
    delete queue.Next(); // one entry taken
    std::vector<CMineRequest*> held;
    // Hands over ownership of both entries, the taken one and the waiting one, without calling
    // anybody back. Answering and deleting them is left to the caller; Clear returns nothing to
    // answer.
    queue.RemoveAll(held);
    EXPECT_EQ(2u, held.size());
    EXPECT_TRUE(g_calls.empty());
    for (CMineRequest* entry : held)
        delete entry;
    queue.AddLocked(Frame(3), 3, false);
    queue.Clear();
    EXPECT_TRUE(queue.IsMapEmpty());
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(g_calls.empty());
}
