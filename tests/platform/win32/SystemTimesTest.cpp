// The machine's processor times: kernel time holds the idle time, and every
// count only grows.
#include <gtest/gtest.h>
#include <windows.h>


namespace {

ULONGLONG Units(const FILETIME& time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

TEST(SystemTimes, KernelHoldsIdleAndTheCountsGrow)
{
    FILETIME idle {}, kernel {}, user {};
    ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
    EXPECT_GE(Units(kernel), Units(idle));
    EXPECT_GT(Units(kernel) + Units(user), 0u);
    // Busy for a while: the total time moves on and no count goes back.
    const DWORD start = GetTickCount();
    volatile unsigned spin = 0;
    while (GetTickCount() - start < 60)
        spin = spin + 1;
    FILETIME idle2 {}, kernel2 {}, user2 {};
    ASSERT_TRUE(GetSystemTimes(&idle2, &kernel2, &user2));
    EXPECT_GE(Units(idle2), Units(idle));
    EXPECT_GE(Units(kernel2), Units(kernel));
    EXPECT_GE(Units(user2), Units(user));
    EXPECT_GT(Units(kernel2) + Units(user2), Units(kernel) + Units(user));
    // Any of the three may be left out.
    EXPECT_TRUE(GetSystemTimes(nullptr, nullptr, &user2));
}

} // namespace
