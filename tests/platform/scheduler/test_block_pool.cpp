// The block pool behind the storage's events and value blocks: sizes and
// alignment, reuse of freed blocks, blocks beyond one slab, use from several
// threads, and the allocator that std::allocate_shared takes.
#include "platform/scheduler/BlockPool.h"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

bool aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(BlockPool, BlockSizeAndAlignment)
{
    // The expected size is the requested one rounded up to a multiple of the alignment, and at
    // least 8: 50 at 16 gives 64, 100 at 64 gives 128, while 312 is already a multiple of 8.
    struct Case
    {
        std::size_t size, alignment, expected;
    } cases[] = {
        {1, 1, 8},     // room for the free list's link
        {24, 8, 24},
        {50, 16, 64},
        {312, 8, 312},
        {100, 64, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " aligned to " << c.alignment);
        TBlockPool pool(c.size, c.alignment);
        EXPECT_EQ(pool.BlockSize(), c.expected);
        // The first block may be aligned just because its slab is; the second and third show that
        // the distance between blocks keeps the alignment too.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(aligned(pool.Allocate(), c.alignment));
    }
}

TEST(BlockPool, BlocksNeverOverlapAcrossSlabsAndFreedOnesComeBack)
{
    TBlockPool pool(312, 8);
    const std::size_t count = 2 * TBlockPool::SlabSize / pool.BlockSize() + 10; // three slabs
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        auto* block = static_cast<unsigned char*>(pool.Allocate());
        // The fill fits a byte and differs between neighbours (block 250 holds 250, block 251
        // holds 0), so an overlap shows up as a wrong first or last byte below.
        std::memset(block, int(i % 251), pool.BlockSize());
        blocks.push_back(block);
    }
    // The set drops duplicates, so equal sizes mean that no address was handed out twice.
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* block = blocks[i];
        ASSERT_EQ(block[0], i % 251) << i;
        ASSERT_EQ(block[pool.BlockSize() - 1], i % 251) << i;
    }

    // One block from the first slab and one from the last. The two allocations that follow are
    // compared as sets, which leaves the order of reuse open.
    pool.Free(blocks[5]);
    pool.Free(blocks[count - 1]);
    pool.Free(nullptr); // ignored
    const std::set<void*> freed{blocks[5], blocks[count - 1]};
    std::set<void*> again{pool.Allocate(), pool.Allocate()};
    EXPECT_EQ(again, freed);
    // Both freed blocks are in use again, so this one must have an address not seen before.
    void* fresh = pool.Allocate();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), fresh), 0);
}

TEST(BlockPool, ThreadsShareOnePool)
{
    TBlockPool pool(40, 8);
    constexpr int Threads = 4, Rounds = 200, PerRound = 50;
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock; they are read after the
    // joins.
    std::vector<int> failures(Threads, 0);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                std::vector<int*> mine;
                for (int i = 0; i < PerRound; ++i) {
                    auto* block = static_cast<int*>(pool.Allocate());
                    // Ten ints fill the 40 bytes. The value names thread and block, block 7 of
                    // thread 2 holding 2007, so a block given to two owners at once fails the
                    // comparison in one of them.
                    for (int w = 0; w < 10; ++w) block[w] = t * 1000 + i;
                    mine.push_back(block);
                }
                for (int i = 0; i < PerRound; ++i) {
                    for (int w = 0; w < 10; ++w) failures[t] += mine[i][w] != t * 1000 + i;
                    pool.Free(mine[i]);
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(BlockPool, AllocatorServesSharedObjectsAndArrays)
{
    struct Value
    {
        std::string text;
        double number = 0;
    };
    std::vector<std::shared_ptr<Value>> values;
    for (int i = 0; i < 1000; ++i) {
        // allocate_shared rebinds the allocator to its own type, which holds the reference counts
        // and the Value together.
        values.push_back(std::allocate_shared<Value>(TPooledAllocator<Value>(), Value{std::to_string(i), i * 0.5}));
        ASSERT_TRUE(aligned(values.back().get(), alignof(Value)));
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(values[size_t(i)]->text, std::to_string(i));
        EXPECT_EQ(values[size_t(i)]->number, i * 0.5);
    }
    values.clear();

    // Growing also gives back each outgrown array, so deallocation runs with many different sizes.
    std::vector<int, TPooledAllocator<int>> numbers; // one element, then arrays
    for (int i = 0; i < 100; ++i) numbers.push_back(i);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(numbers[size_t(i)], i);
}

TEST(BlockPool, NewSlabsTakeKeptMemoryFirst)
{
    // Memory a large array gave back becomes the next slab, pages and all;
    // without any, the pool maps a slab of its own.
    ReleaseKeptHugeMemory();
    void* mapped = mmap(nullptr, TBlockPool::SlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    static_cast<char*>(mapped)[0] = 'k';
    // The mapping is handed over here: the test does not unmap it, the pool that takes it does.
    KeepHugeMemory(mapped, TBlockPool::SlabSize);
    {
        TBlockPool pool(64, 8);
        void* block = pool.Allocate();
        EXPECT_EQ(block, mapped);
        EXPECT_EQ(static_cast<char*>(block)[0], 'k');
        EXPECT_EQ(KeptHugeMemory(), 0u);
        const std::size_t perSlab = TBlockPool::SlabSize / pool.BlockSize();
        // Starts at 1 because one block is already taken; afterwards the kept slab is full.
        for (std::size_t i = 1; i < perSlab; ++i) pool.Allocate();
        char* next = static_cast<char*>(pool.Allocate()); // a slab of its own
        EXPECT_TRUE(next < static_cast<char*>(mapped) || next >= static_cast<char*>(mapped) + TBlockPool::SlabSize);
    } // the pool unmaps both slabs
}

} // namespace

