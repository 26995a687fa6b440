// The frame acquirer's framework with an acquirer and stream of the test's,
// and the synchronous seek manager with parties of the test's, case by case.
#include "readers/acquire/Acquirer.h"
#include "readers/acquire/AcquirerState.h"
#include "readers/acquire/AcquirerStream.h"
#include "readers/acquire/SyncSeekManager.h"
#include "readers/acquire/SyncSeekState.h"
#include "readers/formats/AudioFormat.h"
#include "readers/formats/VideoFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace QuarnAV;

namespace {

// Accepts video formats only; a frame request takes the next id.
class TestStream : public CAcquirerStream
{
public:
    using CAcquirerStream::CAcquirerStream;
    // The frame pointer is ignored, which lets the tests pass null. The id comes from the owner,
    // so the two streams draw on one sequence.
    bool RequestFrame(CVideoFrame*, DWORD& id) override
    {
        id = m_owner->GetNextRequestId();
        return true;
    }

protected:
    // The cast gives null for a format of another kind, such as CAudioFormat, which makes
    // SetFormat refuse it.
    bool IsFormatAcceptable(const CMediaFormat& format) override
    {
        return dynamic_cast<const CVideoFormat*>(&format) != nullptr;
    }
};

// State 1 is active; state 2 lets formats be chosen.
class TestAcquirer : public CAcquirer
{
public:
    TestAcquirer()
    {
        m_streams.emplace_back(new TestStream(this));
        m_streams.emplace_back(new TestStream(this));
    }
    // The downcast holds because the constructor puts only TestStream objects in the list.
    TestStream* Stream(int i) { return static_cast<TestStream*>(GetStream(i)); }

protected:
    CAcquirerState* GetStateObject(AcquirerState state) override
    {
        // The two state classes are siblings, so one pointer is cast to the base to give the
        // conditional a common type. States other than 1 and 2 have no object.
        return state == 1 ? static_cast<CAcquirerState*>(&m_active) : state == 2 ? &m_choosing : nullptr;
    }
    // State 3 is the one state that can't be entered, which gives the test a refused SetState.
    bool CanChangeState(AcquirerState, AcquirerState to) override { return to != 3; }

private:
    class Choosing : public CAcquirerState
    {
    public:
        using CAcquirerState::CAcquirerState;
        // Hands the choice on to the stream, which still applies its own IsFormatAcceptable.
        bool SetFormat(CAcquirerStream* stream, const CMediaFormat& format) override { return stream->SetFormat(format); }
    };
    CAcquirerStateActive m_active { this };
    Choosing m_choosing { this };
};

TEST(Acquirer, WhatAClientMayDoFollowsTheStateObject)
{
    Kernel::CPtr<TestAcquirer> acquirer(new TestAcquirer);
    DWORD id = 99;
    // Before any SetState the request is refused, and the id counter must stay at 0.
    EXPECT_FALSE(acquirer->RequestFrame(0, nullptr, id));
    EXPECT_EQ(0u, acquirer->GetCurrentRequestId());
    MediaType type = MediaType_Video;
    EXPECT_TRUE(acquirer->GetMediaType(1, type));
    EXPECT_EQ(MediaType(0), type);
    // There are two streams, so index 2 is out of range.
    EXPECT_FALSE(acquirer->GetMediaType(2, type));

    EXPECT_FALSE(acquirer->SetState(CAcquirer::AcquirerState(3)));
    ASSERT_TRUE(acquirer->SetState(CAcquirer::AcquirerState(1)));
    EXPECT_TRUE(acquirer->RequestFrame(0, nullptr, id));
    EXPECT_EQ(0u, id);
    EXPECT_TRUE(acquirer->RequestFrame(1, nullptr, id));
    EXPECT_EQ(1u, id);
    // The current id is the next one to be handed out: streams 0 and 1 took ids 0 and 1, which
    // leaves 2.
    EXPECT_EQ(2u, acquirer->GetCurrentRequestId());
    EXPECT_FALSE(acquirer->RequestFrame(2, nullptr, id));

    Kernel::CPtr<CAcquirer::CFrameCallback> callback(new CAcquirer::CFrameCallback);
    EXPECT_TRUE(acquirer->SetCallback(0, callback.Get(), 7));
    EXPECT_EQ(callback.Get(), acquirer->Stream(0)->GetCallback());
    EXPECT_EQ(7u, acquirer->Stream(0)->GetCallbackValue());

    // The active state chooses no format; the derived one does, if the stream takes it.
    CVideoFormat video;
    video.SetFourCC(0x30355844);
    EXPECT_FALSE(acquirer->SetFormat(0, video));
    EXPECT_EQ(nullptr, acquirer->GetFormat(0));
    ASSERT_TRUE(acquirer->SetState(CAcquirer::AcquirerState(2)));
    // The state now allows a choice, but the stream refuses audio.
    EXPECT_FALSE(acquirer->SetFormat(0, CAudioFormat()));
    EXPECT_TRUE(acquirer->SetFormat(0, video));
    ASSERT_TRUE(acquirer->GetFormat(0));
    // The addresses differ because the stream holds a copy, so the caller's object may change or
    // go away.
    EXPECT_NE(static_cast<const CMediaFormat*>(&video), acquirer->GetFormat(0));
    EXPECT_EQ(DWORD(0x30355844), static_cast<const CVideoFormat*>(acquirer->GetFormat(0))->GetFourCC());

    // The stream keeps its own copy of a list.
    CMediaFormatList list;
    list.push_back(Kernel::CPtr<CMediaFormat>(new CAudioFormat));
    acquirer->Stream(1)->SetFormatList(list);
    // Changes both the caller's format and the caller's list after the call. The held list must
    // still have one entry with no channels, which proves that the formats were copied along with
    // the list.
    static_cast<CAudioFormat*>(list.front().Get())->GetChannels().Add(Kernel::CInterval<LONG>(1, 2));
    list.push_back(Kernel::CPtr<CMediaFormat>());
    const CMediaFormatList* held = acquirer->GetFormatList(1);
    ASSERT_TRUE(held);
    ASSERT_EQ(1u, held->size());
    EXPECT_TRUE(static_cast<const CAudioFormat*>(held->front().Get())->GetChannels().IsEmpty());
    // The media type now follows the native format, though SetFormat was not called on this
    // stream.
    acquirer->Stream(1)->SetNativeFormat(video);
    EXPECT_TRUE(acquirer->GetMediaType(1, type));
    EXPECT_EQ(video.GetMediaType(), type);
}

// A seek party with a fixed answer: whether it is ready, and the range it wants in ticks.
class Party : public CSyncSeekState
{
public:
    Party(bool ready, LONGLONG start, LONGLONG end) : m_ready(ready), m_range(CTPos(start), CTPos(end)) {}
    bool IsReady() override { return m_ready; }
    CTRange GetRange() override { return m_range; }

private:
    bool m_ready;
    CTRange m_range;
};

class Manager : public CSyncSeekManager
{
public:
    // The calls received, in order, so that a test can check their number and sequence as well as
    // their arguments.
    std::vector<std::string> calls;

protected:
    bool SetSeeking(bool seeking) override
    {
        calls.push_back(seeking ? "on" : "off");
        return true;
    }
    bool SeekTo(const CTRange& range) override
    {
        calls.push_back("seek " + std::to_string(range.GetLeft().Ticks()) + " " + std::to_string(range.GetRight().Ticks()));
        return true;
    }
};

// Each AddRequest turns seeking on. A RemoveRequest then looks at those who remain: with none left
// it turns seeking off, with someone not ready it does nothing, and otherwise it seeks once. The
// range is the first party's unless a later one contains it: 0 to 20 replaces 0 to 10, but 5 to 20
// doesn't.
TEST(SyncSeekManager, TheLastWithdrawalSeeksOnceEveryoneIsReady)
{
    const struct {
        const char* what;
        std::vector<Party> parties; // keys 1, 2, ...
        // A key, not an index: the party at index i is added under key i + 1.
        DWORD removed;
        std::vector<std::string> calls; // after the additions
    } cases[] = {
        { "a range containing the first takes its place", { { true, 0, 10 }, { true, 0, 20 }, { true, 3, 4 } }, 3,
          { "seek 0 20" } },
        { "one not containing it leaves the first", { { true, 0, 10 }, { true, 5, 20 }, { true, 3, 4 } }, 3,
          { "seek 0 10" } },
        { "someone not ready: no seek", { { true, 0, 10 }, { false, 0, 20 }, { true, 3, 4 } }, 3, {} },
        { "an unknown key removes nothing, yet seeks", { { true, 0, 10 } }, 9, { "seek 0 10" } },
        { "the last one ends the seeking", { { true, 0, 10 } }, 1, { "off" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, since the rows are const and AddRequest takes a pointer it can call non-const
        // methods on. It is declared before the manager, so the parties outlive it, and it isn't
        // resized while the pointers are in use.
        std::vector<Party> parties = c.parties;
        Manager manager;
        for (size_t i = 0; i < parties.size(); ++i)
            EXPECT_TRUE(manager.AddRequest(&parties[i], DWORD(i + 1)));
        EXPECT_EQ(std::vector<std::string>(parties.size(), "on"), manager.calls);
        // Drops the "on" calls, so that only the effect of the removal is compared.
        manager.calls.clear();
        EXPECT_TRUE(manager.RemoveRequest(c.removed));
        EXPECT_EQ(c.calls, manager.calls);
    }
    // With no requests at all, removing an unknown key still succeeds and turns seeking off.
    Manager empty;
    EXPECT_TRUE(empty.RemoveRequest(4));
    EXPECT_EQ(std::vector<std::string>({ "off" }), empty.calls);
}

} // namespace
