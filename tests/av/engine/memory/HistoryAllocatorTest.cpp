/*
 * Follows memory blocks through an allocator that keeps returned ones for reuse. A request takes
 * the smallest kept block that fits within one and a half times its size, and a returned block
 * pushes out the oldest ones until the total stays within the budget. The tests watch the kept
 * count and total, because an error in either would make the history grow past its limit or empty
 * too early. Counted memory blocks and the process-wide allocator are checked on top of this.
 */
#include "engine/memory/GlobalAllocator.h"
#include "engine/memory/HistoryAllocator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QuarnAV;

namespace {

// Allocates size bytes and hands them back at once, as a holder releasing a
// block of that size would; returns the memory for identity checks.
void* AllocateAndFree(CMemAllocator& allocator, DWORD size)
{
    // Allocate may raise this value to the capacity of a reused block. Free needs both numbers,
    // the size asked for and the capacity granted.
    DWORD granted = size;
    void* memory = allocator.Allocate(granted, false, 16);
    allocator.Free(memory, size, granted);
    return memory;
}

} // namespace

TEST(HistoryAllocator, ReusesAKeptBlockUpToOneAndAHalfTimesTheRequest)
{
    struct Case
    {
        DWORD request;
        bool reused;
    } cases[] = { { 1500, true }, { 1000, true }, { 999, false }, { 1501, false }, { 1, false } };
    for (const Case& c : cases) {
        // A new allocator for each row, so that a block kept by one case cannot satisfy the next.
        CHistoryAllocator allocator(1 << 20);
        void* kept = AllocateAndFree(allocator, 1500);
        DWORD granted = c.request;
        void* memory = allocator.Allocate(granted, false, 16);
        // The kept block has 1500 bytes. For 1000 the limit is exactly 1500 and it is reused; for
        // 999 the limit is 1498.5, and for 1501 it is too small.
        EXPECT_EQ(memory == kept, c.reused) << c.request;
        EXPECT_EQ(granted, c.reused ? 1500u : c.request) << c.request;
        EXPECT_EQ(allocator.GetKeptCount(), c.reused ? 0u : 1u) << c.request;
        allocator.Free(memory, c.request, granted);
    }
}

TEST(HistoryAllocator, SmallestFittingCapacityFirstAndKeptFirstAmongEquals)
{
    CHistoryAllocator allocator(1 << 20);
    DWORD sizes[] = { 1400, 1100, 1100, 1200 };
    void* memory[4];
    DWORD granted[4];
    for (int i = 0; i < 4; ++i) {
        granted[i] = sizes[i];
        memory[i] = allocator.Allocate(granted[i], false, 16);
    }
    // All four are out before the first goes back, so they are different blocks, and they enter
    // the history in index order.
    for (int i = 0; i < 4; ++i)
        allocator.Free(memory[i], sizes[i], granted[i]);
    DWORD want = 1000;
    // A request of 1000 accepts up to 1500, so all four would fit. The two of 1100 go first in the
    // order they were returned, then the one of 1200; the 1400 block is not touched.
    EXPECT_EQ(allocator.Allocate(want, false, 16), memory[1]);
    want = 1000;
    EXPECT_EQ(allocator.Allocate(want, false, 16), memory[2]);
    want = 1000;
    EXPECT_EQ(allocator.Allocate(want, false, 16), memory[3]);
    // The capacity passed back is that of the block, not the 1000 asked for.
    allocator.Free(memory[1], 1000, 1100);
    allocator.Free(memory[2], 1000, 1100);
    allocator.Free(memory[3], 1000, 1200);
}

TEST(HistoryAllocator, EvictsOldestFirstUntilTheReturnedBlockFits)
{
    const DWORD mib = 1 << 20;
    CHistoryAllocator allocator(32 * mib);
    std::vector<void*> blocks;
    std::vector<DWORD> sizes = { 8 * mib, 4 * mib, 12 * mib, 8 * mib }; // 32 MiB, oldest first
    std::vector<void*> memory;
    for (DWORD size : sizes) {
        DWORD granted = size;
        memory.push_back(allocator.Allocate(granted, false, 16));
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        allocator.Free(memory[i], sizes[i], sizes[i]);
    // The history is exactly full, which is still allowed.
    ASSERT_EQ(allocator.GetKeptTotal(), 32 * mib);

    DWORD one = mib;
    void* extra = allocator.Allocate(one, false, 16); // nothing kept fits 1 MiB within 1.5 times
    allocator.Free(extra, mib, mib);
    // Only the oldest (8 MiB) had to go.
    EXPECT_EQ(allocator.GetKeptTotal(), 25 * mib);
    // 32 - 8 + 1 = 25 MiB: three old blocks remain and the returned one joins them.
    EXPECT_EQ(allocator.GetKeptCount(), 4u);
    DWORD want = 8 * mib;
    void* again = allocator.Allocate(want, false, 16);
    EXPECT_EQ(again, memory[3]) << "the newer 8 MiB block stays";
    allocator.Free(again, 8 * mib, want);
}

TEST(HistoryAllocator, ABlockAboveTheBudgetEmptiesTheHistoryAndGoesToTheHeap)
{
    CHistoryAllocator allocator(4096);
    AllocateAndFree(allocator, 1000);
    AllocateAndFree(allocator, 2000);
    ASSERT_EQ(allocator.GetKeptCount(), 2u); // 2000 is beyond 1.5 times 1000: both are kept
    // No number of evictions makes room for 5000 in a budget of 4096, so both kept blocks go and
    // the returned one is not kept either.
    AllocateAndFree(allocator, 5000);
    EXPECT_EQ(allocator.GetKeptCount(), 0u);
    EXPECT_EQ(allocator.GetKeptTotal(), 0u);
}

TEST(HistoryAllocator, ReuseAndEvictionKeepTheTotalExact)
{
    // A block granted larger than asked, then evicted: the total must come back
    // to zero, never wrap below it.
    CHistoryAllocator allocator(3000);
    AllocateAndFree(allocator, 1500);
    DWORD want = 1000;
    void* memory = allocator.Allocate(want, false, 16);
    ASSERT_EQ(want, 1500u);
    allocator.Free(memory, 1000, want);
    // The total counts capacities. Had the 1000 asked for been added here, taking off 1500 at
    // eviction would drop an unsigned total below zero.
    EXPECT_EQ(allocator.GetKeptTotal(), 1500u);
    // 1500 + 2900 exceeds 3000, so the older block leaves.
    AllocateAndFree(allocator, 2900); // evicts the 1500 block, then is too large to join it
    EXPECT_EQ(allocator.GetKeptTotal(), 2900u);
    // The 2900 block is far too large for a request of 100, so a new one is made; returning it
    // fills the budget to exactly 3000 without an eviction.
    AllocateAndFree(allocator, 100);
    EXPECT_EQ(allocator.GetKeptTotal(), 3000u);
    EXPECT_EQ(allocator.GetKeptCount(), 2u);
}

TEST(HistoryAllocator, ZeroFlagClearsTheBytesAskedFor)
{
    CHistoryAllocator allocator(1 << 20);
    DWORD size = 256;
    auto* bytes = static_cast<BYTE*>(allocator.Allocate(size, false, 16));
    std::fill(bytes, bytes + 256, BYTE(0xAB));
    allocator.Free(bytes, 256, size);
    // 200 * 1.5 = 300 covers the old block of 256, so the filled memory comes back. Only the 200
    // bytes asked for are checked; a caller must not expect the rest of the capacity to be
    // cleared.
    size = 200;
    auto* again = static_cast<BYTE*>(allocator.Allocate(size, true, 16));
    ASSERT_EQ(again, bytes);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(again[i], 0) << i;
    allocator.Free(again, 200, size);
}

TEST(MemBlock, BlocksGoBackToTheirAllocatorWithTheLastHolder)
{
    CHistoryAllocator allocator(1 << 20);
    CMemBlockPtr holder;
    ASSERT_TRUE(allocator.AllocBlock(holder, 0, true));
    EXPECT_EQ(holder->GetSize(), 0u);
    // Header and data share one allocation, so even a block of size 0 has a capacity of HeaderSize
    // and a data address just behind the header.
    EXPECT_EQ(holder->GetData(), reinterpret_cast<BYTE*>(holder.Get()) + CMemBlock::HeaderSize);
    EXPECT_EQ(holder->GetCapacity(), CMemBlock::HeaderSize);
    EXPECT_EQ(holder->GetAllocator(), &allocator);
    EXPECT_EQ(holder->GetCount(), 1);

    CMemBlockPtr second = holder;
    holder.Reset();
    // The second holder still has the block, so nothing has returned to the allocator yet.
    EXPECT_EQ(allocator.GetKeptCount(), 0u);
    second.Reset();
    EXPECT_EQ(allocator.GetKeptCount(), 1u);

    CMemBlockPtr tooLarge;
    // At most 15 more bytes fit in a DWORD above this size, so the header has to be taken into
    // account before allocating. The refusal leaves the holder empty.
    EXPECT_FALSE(allocator.AllocBlock(tooLarge, 0xFFFFFFF0u, false));
    EXPECT_FALSE(tooLarge);
}

TEST(GlobalAllocator, KeepsThirtyTwoMebibytesAndFreesALargerBlock)
{
    CHistoryAllocator* global = GetGlobalHistoryAllocator();
    ASSERT_EQ(static_cast<CMemAllocator*>(global), GetGlobalAllocator());
    EXPECT_EQ(global->GetBudget(), 33554432u);
    AllocateAndFree(*global, 4096);
    // The allocator is shared by the whole process and may already hold blocks from elsewhere,
    // hence at least one and not exactly one.
    EXPECT_GE(global->GetKeptCount(), 1u);
    // One byte more than the budget is enough to clear the history.
    AllocateAndFree(*global, 33554432u + 1);
    EXPECT_EQ(global->GetKeptCount(), 0u);
    EXPECT_EQ(global->GetKeptTotal(), 0u);
}
