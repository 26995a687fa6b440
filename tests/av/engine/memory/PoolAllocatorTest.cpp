/*
 * Checks a pool allocator that keeps separate blocks for each size, counting those that exist and
 * those that are free. After a return, no more than half of a pool's blocks may be free, and a
 * pool with none in use disappears.
 */
#include "engine/memory/PoolAllocator.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

TEST(PoolAllocator, KeepsAtMostHalfFreeAndDropsAPoolNoLongerInUse)
{
    CPoolAllocator allocator;
    void* blocks[4];
    for (void*& block : blocks) {
        DWORD size = 64;
        block = allocator.Allocate(size, true, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, 64u);
    }
    LONG total = 0, free = 0;
    ASSERT_TRUE(allocator.GetPoolCounts(64, total, free));
    EXPECT_EQ(total, 4);
    EXPECT_EQ(free, 0);

    // With four blocks, the first two returns leave 1 and then 2 free, which is within half. The
    // third would make 3 of 4, so two are released, leaving 2 with 1 free. The fourth leaves none
    // in use and the pool goes.
    struct Step
    {
        LONG total, free;
        bool pool;
    } steps[] = { { 4, 1, true }, { 4, 2, true }, { 2, 1, true }, { 0, 0, false } };
    for (int i = 0; i < 4; ++i) {
        allocator.Free(blocks[i], 64, 64);
        EXPECT_EQ(allocator.HasPool(64), steps[i].pool) << i;
        if (steps[i].pool) {
            allocator.GetPoolCounts(64, total, free);
            EXPECT_EQ(total, steps[i].total) << i;
            EXPECT_EQ(free, steps[i].free) << i;
        }
    }
}

TEST(PoolAllocator, ThreeBlocksBackLeaveNoPool)
{
    CPoolAllocator allocator;
    DWORD size = 100;
    void* a = allocator.Allocate(size, false, 16);
    void* b = allocator.Allocate(size, false, 16);
    void* c = allocator.Allocate(size, false, 16);
    allocator.Free(a, 100, 100);
    allocator.Free(b, 100, 100);
    allocator.Free(c, 100, 100);
    EXPECT_FALSE(allocator.HasPool(100));
}

TEST(PoolAllocator, FreeBlocksAreHandedOutAgainPerSize)
{
    CPoolAllocator allocator;
    DWORD size = 32;
    // Held throughout so that the pool survives the return of the other block: 1 free of 2 is just
    // within half.
    void* keep = allocator.Allocate(size, false, 16);
    void* first = allocator.Allocate(size, false, 16);
    allocator.Free(first, 32, 32);
    EXPECT_EQ(allocator.Allocate(size, false, 16), first);
    DWORD other = 48;
    void* different = allocator.Allocate(other, false, 16);
    EXPECT_NE(different, first);
    allocator.Free(different, 48, 48);
    // Its only block came back, so this size loses its pool while the one for 32 remains.
    EXPECT_FALSE(allocator.HasPool(48));
    allocator.Free(first, 32, 32);
    allocator.Free(keep, 32, 32);
}
