// The original runtime's random numbers.
#include <crtrand.h>

#include <gtest/gtest.h>

#include <thread>

TEST(CrtRand, SeedOneGivesTheOriginalSequence)
{
    static_assert(RAND_MAX == 0x7FFF);
    srand(1);
    const int expected[] = { 41, 18467, 6334, 26500, 19169 };
    for (int value : expected)
        EXPECT_EQ(rand(), value);
    srand(12345);
    unsigned state = 12345;
    for (int i = 0; i < 1000; ++i) {
        // The sequence worked out by hand, wrapping at 32 bits. From seed 1 the state becomes
        // 2745024, whose bits 16 to 30 give 41.
        state = state * 214013u + 2531011u;
        ASSERT_EQ(std::rand(), static_cast<int>((state >> 16) & 0x7FFF));
    }
}

TEST(CrtRand, EachThreadStartsFromSeedOne)
{
    srand(999);
    rand();
    int first = 0;
    std::thread([&] { first = rand(); }).join();
    // The seed 999 set on this thread does not reach the new one.
    EXPECT_EQ(first, 41);
}
