/*
 * Checks the engine's small services: trying and holding critical sections, counted events, texts
 * loaded from resources, and messages passed to a replaceable sink. Several tests need a second
 * thread, because a critical section lets its owner in again and would hide a lock that is still
 * held. Events and joins fix the order, so the results do not depend on timing.
 */
#include "engine/module/EngineModule.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"
#include "engine/module/RefEvent.h"
#include "engine/module/TryEnter.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace QuarnAV;

TEST(EngineModule, TryEnterReturnsAtOnceWhileAnotherThreadHoldsTheSection)
{
    EXPECT_TRUE(HasTryLock());
    CCriticalSection section;
    // Both events are manual-reset and start unset. One reports that the section is taken, the
    // other tells the holder to let go.
    HANDLE held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        CLockNow lock(&section);
        ::SetEvent(held);
        ::WaitForSingleObject(done, INFINITE);
    });
    ::WaitForSingleObject(held, INFINITE);
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that has not been
    // joined, which ends the program.
    EXPECT_FALSE(TryEnter(section));
    ::SetEvent(done);
    holder.join();
    ASSERT_TRUE(TryEnter(section));
    ::LeaveCriticalSection(section);
    ::CloseHandle(held);
    ::CloseHandle(done);
}

TEST(EngineModule, LockNowReleasesWhenAnExceptionPasses)
{
    CCriticalSection section;
    try {
        CLockNow lock(&section);
        EXPECT_TRUE(lock.IsLocked());
        throw std::runtime_error("passing");
    } catch (const std::runtime_error&) {
    }
    bool free = false;
    // The attempt is made on another thread, since this one could enter again even if the lock had
    // never been released.
    std::thread other([&] {
        free = TryEnter(section);
        if (free)
            ::LeaveCriticalSection(section);
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST(EngineModule, RefEventIsSharedUntilItsLastHolderLetsGo)
{
    Kernel::CPtr<CRefEvent> waiter(new CRefEvent(true, false));
    ASSERT_NE(waiter->GetHandle(), nullptr);
    Kernel::CPtr<CRefEvent> completion = waiter;
    EXPECT_EQ(::WaitForSingleObject(*waiter, 0), DWORD(WAIT_TIMEOUT));
    // The lambda owns a reference of its own; mutable allows it to reset that copy.
    std::thread later([completion]() mutable {
        completion->Set();
        completion.Reset();
    });
    EXPECT_EQ(::WaitForSingleObject(*waiter, 5000), DWORD(WAIT_OBJECT_0));
    later.join();
    completion.Reset();
    // The thread's copy and the local one are gone, so only waiter still holds the event.
    EXPECT_EQ(waiter->GetRefCount(), 1);
}

TEST(EngineModule, WithoutTheResourceLibraryTextsComeFromTheEngine)
{
    // The build has no QuarnAVLoc library beside the tests.
    EXPECT_NE(GetEngineModule(), nullptr);
    EXPECT_EQ(GetResourceHandle(), GetEngineModule());
    // An identifier without a text gives an empty string, not an error.
    EXPECT_TRUE(LoadEngineString(0xFFF0).IsEmpty());
}

namespace {

class CCapturingSink : public CMessageSink
{
public:
    void ShowMessage(const CString& text, UINT type) override
    {
        // Messages may arrive on any thread, so both lists change under one lock and keep matching
        // positions.
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts.push_back(text);
        m_types.push_back(type);
    }
    std::mutex m_lock;
    std::vector<CString> m_texts;
    std::vector<UINT> m_types;
};

} // namespace

TEST(MessageSink, MessagesGoToTheSinkFromAnyThreadAndAreLoggedWithoutOne)
{
    auto sink = std::make_shared<CCapturingSink>();
    auto previous = SetMessageSink(sink);
    std::thread engineThread([] { ShowEngineMessage(CString(L"The device stopped."), MB_ICONERROR); });
    engineThread.join();
    ASSERT_EQ(sink->m_texts.size(), 1u);
    EXPECT_EQ(sink->m_texts[0], CString(L"The device stopped."));
    EXPECT_EQ(sink->m_types[0], UINT(MB_ICONERROR));

    // Setting a sink returns the one it replaces. Putting the previous one back keeps this test
    // from affecting others, and the next message must then appear on stderr and not in the old
    // sink.
    EXPECT_EQ(SetMessageSink(previous), sink);
    testing::internal::CaptureStderr();
    ShowEngineMessage(CString(L"Nobody is listening."), MB_ICONWARNING);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Nobody is listening."), std::string::npos);
    EXPECT_EQ(sink->m_texts.size(), 1u);
}
