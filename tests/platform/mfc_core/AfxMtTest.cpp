// The MFC synchronisation classes.
#include <afxmt.h>

#include <gtest/gtest.h>

#include <thread>

// A mutex belongs to a thread and its owner may lock it again, so the attempts must come from a
// second thread. With a timeout of 0 they return at once.
TEST(AfxSync, ASingleLockHoldsAMutexForItsScope)
{
    CMutex mutex;
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        BOOL other = TRUE;
        std::thread([&] {
            CSingleLock attempt(&mutex);
            other = attempt.Lock(0);
        }).join();
        EXPECT_FALSE(other);
    }
    BOOL other = FALSE;
    std::thread([&] {
        CSingleLock attempt(&mutex);
        other = attempt.Lock(0);
    }).join();
    EXPECT_TRUE(other);
}

TEST(AfxSync, EventsSemaphoresAndCriticalSections)
{
    // Starts unsignalled with manual reset, so a successful wait does not clear it; ResetEvent
    // must.
    CEvent event(FALSE, TRUE);
    EXPECT_FALSE(event.Lock(0));
    event.SetEvent();
    EXPECT_TRUE(event.Lock(0));
    EXPECT_TRUE(event.Lock(0)) << "manual reset";
    event.ResetEvent();
    EXPECT_FALSE(event.Lock(0));

    // One of at most two places is free. The first lock takes it, and the unlock reports the count
    // before the release, 0.
    CSemaphore semaphore(1, 2);
    CSingleLock first(&semaphore);
    EXPECT_TRUE(first.Lock(0));
    EXPECT_FALSE(semaphore.Lock(0));
    LONG previous = -1;
    EXPECT_TRUE(first.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(first.IsLocked());

    CCriticalSection section;
    CSingleLock guard(&section, TRUE);
    EXPECT_TRUE(guard.IsLocked());
    EXPECT_TRUE(TryEnterCriticalSection(section)) << "recursive for its owner";
    LeaveCriticalSection(section);
}

TEST(AfxSync, AMultiLockReportsWhichObjectItGot)
{
    CEvent a, b;
    CMutex mutex;
    CSyncObject *objects[] = { &a, &b, &mutex };
    CMultiLock lock(objects, 3);
    // Waits for whichever is ready; both events are unsignalled, so the mutex at index 2 answers.
    EXPECT_EQ(lock.Lock(0, FALSE), WAIT_OBJECT_0 + 2);
    EXPECT_TRUE(lock.IsLocked(2));
    EXPECT_FALSE(lock.IsLocked(0));
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked(2));

    a.SetEvent();
    // A wait for all three that times out must not use up the signal of a, since the next wait
    // still needs it.
    EXPECT_EQ(lock.Lock(20, TRUE), static_cast<DWORD>(WAIT_TIMEOUT));
    b.SetEvent();
    EXPECT_EQ(lock.Lock(10000, TRUE), WAIT_OBJECT_0);
    EXPECT_TRUE(lock.IsLocked(0) && lock.IsLocked(1) && lock.IsLocked(2));
}
