// Memory of large arrays kept for reuse: handed out again whole or in part,
// kept only up to its bound, and given back on request.
#include "platform/core/HugePages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr std::size_t Huge = HugePageSize;

char* mapPages(std::size_t pages)
{
    void* data = mmap(nullptr, pages * Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : static_cast<char*>(data);
}

class KeptHugeMemoryTest : public testing::Test
{
protected:
    void SetUp() override { ReleaseKeptHugeMemory(); }
    void TearDown() override { ReleaseKeptHugeMemory(); }
};

TEST_F(KeptHugeMemoryTest, PiecesAreHandedOutSmallestFirstAndSplit)
{
    // Pieces of 3 and 1 huge pages kept; each asks in turn. The smallest
    // piece that holds a request serves it, a larger one from its start and
    // keeping the rest.
    char* three = mapPages(3);
    char* one = mapPages(1);
    ASSERT_TRUE(three && one);
    std::memset(three, 'a', 3 * Huge);
    one[0] = 'b';
    KeepHugeMemory(three, 3 * Huge);
    KeepHugeMemory(one, Huge);
    EXPECT_EQ(KeptHugeMemory(), 4 * Huge);

    struct Ask
    {
        std::size_t bytes;
        char* expected;
        std::size_t keptAfter;
    } asks[] = {
        {Huge / 2, nullptr, 4 * Huge}, // not a whole huge page: nothing
        {4 * Huge, nullptr, 4 * Huge}, // no piece that large
        {Huge, one, 3 * Huge},
        {2 * Huge, three, Huge},
        {Huge, three + 2 * Huge, 0},
        {Huge, nullptr, 0},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(testing::Message() << ask.bytes << " bytes asked");
        char* got = static_cast<char*>(TakeKeptHugeMemory(ask.bytes));
        EXPECT_EQ(got, ask.expected);
        EXPECT_EQ(KeptHugeMemory(), ask.keptAfter);
        // What was kept is handed out as it was: the pages are not new.
        if (got) EXPECT_EQ(got[0], got == one ? 'b' : 'a');
    }
    munmap(three, 3 * Huge);
    munmap(one, Huge);
}

TEST_F(KeptHugeMemoryTest, KeptOnlyUpToTheBoundAndGivenBackOnRequest)
{
    const std::size_t pages = KeptHugeMemoryLimit / Huge;
    std::vector<char*> mappings;
    for (std::size_t i = 0; i < pages + 2; ++i) {
        char* data = mapPages(1);
        ASSERT_TRUE(data);
        data[0] = 'x';
        KeepHugeMemory(data, Huge);
        mappings.push_back(data);
    }
    // The two past the bound were unmapped at once.
    EXPECT_EQ(KeptHugeMemory(), KeptHugeMemoryLimit);
    EXPECT_EQ(msync(mappings.back(), Huge, MS_ASYNC), -1);
    EXPECT_EQ(msync(mappings.front(), Huge, MS_ASYNC), 0);

    ReleaseKeptHugeMemory();
    EXPECT_EQ(KeptHugeMemory(), 0u);
    EXPECT_EQ(TakeKeptHugeMemory(Huge), nullptr);
    EXPECT_EQ(msync(mappings.front(), Huge, MS_ASYNC), -1); // unmapped
}

TEST_F(KeptHugeMemoryTest, LargeArraysFreedAreReusedWhereTheyAreMappedWhole)
{
    // A large array is in whole huge pages except in address-sanitizer
    // builds, which keep every array in their own heap.
    const std::size_t bytes = 3 * Huge - 100;
    void* first = AllocateHugeArray(bytes, 8);
    std::memset(first, 'z', bytes);
    FreeHugeArray(first, bytes, 8);
    if (AddressSanitizerBuild) {
        EXPECT_EQ(KeptHugeMemory(), 0u);
        return;
    }
    EXPECT_EQ(KeptHugeMemory(), 3 * Huge);
    void* second = AllocateHugeArray(2 * Huge, 8);
    EXPECT_EQ(second, first);
    EXPECT_EQ(static_cast<char*>(second)[0], 'z');
    EXPECT_EQ(KeptHugeMemory(), Huge);
    FreeHugeArray(second, 2 * Huge, 8);
    EXPECT_EQ(KeptHugeMemory(), 3 * Huge);
}

} // namespace
