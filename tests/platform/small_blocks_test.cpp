// Tests of the small-block heap: sizes, reuse of freed blocks, runs, a full region and blocks freed on other threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/small_blocks.h"

namespace tolk::platform {
namespace {

constexpr size_t RunBytes = SmallBlockHeap::RunBytes;

// A heap with a region of its own, given back at the end of the test.
struct TestHeap {
  explicit TestHeap(size_t bytes) { ok = heap.Reserve(bytes); }
  ~TestHeap() { heap.Release(); }
  SmallBlockHeap heap;
  bool ok = false;
};

TEST(SmallBlockHeapTest, SizesTakeTheNextStepUpToTheLargestBlock) {
  TestHeap test(64 * RunBytes);
  ASSERT_TRUE(test.ok);
  struct Case {
    size_t asked, given;
  };
  const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48},
                        {240, 240}, {241, 256}, {255, 256}, {256, 256}};
  for (const Case& c : cases) {
    void* block = test.heap.Allocate(c.asked);
    ASSERT_NE(block, nullptr) << c.asked;
    EXPECT_TRUE(test.heap.Owns(block)) << c.asked;
    EXPECT_EQ(test.heap.BlockSizeOf(block), c.given) << c.asked;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << c.asked;
    // The whole size asked for is the caller's.
    std::memset(block, 0x5A, c.asked);
  }
  // One beyond the largest block is the system allocator's.
  EXPECT_EQ(test.heap.Allocate(SmallBlockHeap::LargestBlock + 1), nullptr);
  EXPECT_EQ(test.heap.Allocate(4096), nullptr);
}

TEST(SmallBlockHeapTest, BlocksNeverOverlapAcrossRunsAndSizes) {
  TestHeap test(64 * RunBytes);
  ASSERT_TRUE(test.ok);
  // More blocks of each size than one run holds (1,365 of 48 bytes), sizes
  // interleaved, each filled with its own mark: a block handed out twice, or
  // cut across a run's end, overwrites another's mark.
  struct Given {
    unsigned char* block;
    size_t size;
    unsigned char mark;
  };
  std::vector<Given> given;
  const size_t sizes[] = {16, 48, 200, 256};
  for (int round = 0; round < 1400; ++round)
    for (size_t size : sizes) {
      auto* block = static_cast<unsigned char*>(test.heap.Allocate(size));
      ASSERT_NE(block, nullptr);
      const auto mark = static_cast<unsigned char>(given.size() * 7 + 1);
      std::memset(block, mark, size);
      given.push_back({block, size, mark});
    }
  std::set<const void*> distinct;
  for (const Given& g : given) {
    distinct.insert(g.block);
    // A block lies inside one run.
    const auto offset = reinterpret_cast<uintptr_t>(g.block) % RunBytes;
    EXPECT_LE(offset + g.size, RunBytes);
    for (size_t i = 0; i < g.size; ++i) ASSERT_EQ(g.block[i], g.mark);
  }
  EXPECT_EQ(distinct.size(), given.size());
}

TEST(SmallBlockHeapTest, AFreedBlockServesItsOwnSizeOnly) {
  TestHeap test(16 * RunBytes);
  ASSERT_TRUE(test.ok);
  void* small = test.heap.Allocate(24);
  void* other = test.heap.Allocate(24);
  void* large = test.heap.Allocate(200);
  test.heap.Free(small);
  // A block of another size is not served from the freed one.
  void* larger = test.heap.Allocate(200);
  EXPECT_NE(larger, small);
  EXPECT_NE(larger, large);
  // Sizes of one step share the freed block, the last freed first.
  test.heap.Free(other);
  EXPECT_EQ(test.heap.Allocate(32), other);
  EXPECT_EQ(test.heap.Allocate(17), small);
}

TEST(SmallBlockHeapTest, AFullRegionGivesNothingAndFreedBlocksStillServe) {
  // Two runs: the first holds the table of the runs' sizes, one is left.
  TestHeap test(2 * RunBytes);
  ASSERT_TRUE(test.ok);
  const size_t perRun = RunBytes / 256;
  std::vector<void*> blocks;
  for (size_t i = 0; i < perRun; ++i) {
    void* block = test.heap.Allocate(256);
    ASSERT_NE(block, nullptr) << i;
    blocks.push_back(block);
  }
  EXPECT_EQ(test.heap.Allocate(256), nullptr);
  EXPECT_EQ(test.heap.Allocate(16), nullptr) << "no run is left for another size";
  test.heap.Free(blocks.back());
  EXPECT_EQ(test.heap.Allocate(256), blocks.back());
}

TEST(SmallBlockHeapTest, OwnsOnlyItsRegion) {
  TestHeap test(4 * RunBytes);
  ASSERT_TRUE(test.ok);
  void* system = std::malloc(32);
  EXPECT_FALSE(test.heap.Owns(system));
  std::free(system);
  EXPECT_FALSE(test.heap.Owns(nullptr));
  SmallBlockHeap unreserved;
  EXPECT_FALSE(unreserved.Owns(test.heap.Allocate(16)));
  EXPECT_EQ(unreserved.Allocate(16), nullptr);
  EXPECT_FALSE(test.heap.Reserve(4 * RunBytes)) << "a heap holds one region";
}

TEST(SmallBlockHeapTest, BlocksFreedOnAnotherThreadComeBackWhenARunIsNeeded) {
  // One run for blocks: a size's run full, the blocks handed back from
  // another thread are all that can serve it.
  TestHeap test(2 * RunBytes);
  ASSERT_TRUE(test.ok);
  std::vector<void*> blocks;
  while (void* block = test.heap.Allocate(128)) blocks.push_back(block);
  ASSERT_EQ(blocks.size(), RunBytes / 128);
  std::thread other([&] {
    for (size_t i = 0; i < 10; ++i) test.heap.FreeFromOtherThread(blocks[i]);
  });
  other.join();
  std::set<void*> back;
  for (size_t i = 0; i < 10; ++i) {
    void* block = test.heap.Allocate(128);
    ASSERT_NE(block, nullptr) << i;
    back.insert(block);
  }
  EXPECT_EQ(back, std::set<void*>(blocks.begin(), blocks.begin() + 10));
  EXPECT_EQ(test.heap.Allocate(128), nullptr);
}

}  // namespace
}  // namespace tolk::platform
