// The small-block heap: its region, its runs and the blocks handed back from other threads.
#include "platform/small_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace tolk::platform {

bool SmallBlockHeap::Reserve(size_t bytes) {
  if (mapping_ || bytes == 0) return false;
  const size_t runs = (bytes + RunBytes - 1) / RunBytes;
  // The runs' size classes, one byte a run, lie in the region's first runs.
  const size_t tableRuns = (runs + RunBytes - 1) / RunBytes;
  if (runs <= tableRuns) return false;
  const size_t regionBytes = runs * RunBytes;
  // In the system's small pages: each is first written where a run first
  // needs it. Large pages, asked for, cost more than they saved: a machine
  // that hands them out fresh zeroes each whole at its first write, and a
  // turn of the largest game spent about 0.4 s more of system time on them
  // than it won back in address translations.
  void* mapping = mmap(nullptr, regionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  const uintptr_t base = reinterpret_cast<uintptr_t>(mapping);
  mapping_ = mapping;
  mappingBytes_ = regionBytes;
  runClasses_ = reinterpret_cast<uint8_t*>(base);
  nextRun_ = tableRuns;
  for (SizeClass& blocks : classes_) blocks = SizeClass{};
  base_.store(base, std::memory_order_relaxed);
  bytes_.store(regionBytes, std::memory_order_release);
  return true;
}

void SmallBlockHeap::Release() {
  if (!mapping_) return;
  bytes_.store(0, std::memory_order_relaxed);
  base_.store(0, std::memory_order_relaxed);
  munmap(mapping_, mappingBytes_);
  mapping_ = nullptr;
  mappingBytes_ = 0;
  runClasses_ = nullptr;
  nextRun_ = 0;
  for (SizeClass& blocks : classes_) blocks = SizeClass{};
  handedBack_.store(nullptr, std::memory_order_relaxed);
}

void* SmallBlockHeap::AllocateFromNewRun(size_t sizeClass) {
  // Blocks freed on other threads may already hold one of this size.
  TakeInHandedBack();
  SizeClass& blocks = classes_[sizeClass - 1];
  if (FreeBlock* block = blocks.free) {
    blocks.free = block->next;
    return block;
  }
  const uintptr_t base = base_.load(std::memory_order_relaxed);
  const size_t runs = bytes_.load(std::memory_order_relaxed) / RunBytes;
  if (nextRun_ >= runs) return nullptr;
  const size_t run = nextRun_++;
  runClasses_[run] = static_cast<uint8_t>(sizeClass);
  char* const start = reinterpret_cast<char*>(base + run * RunBytes);
  const size_t blockBytes = sizeClass * BlockStep;
  // The run's tail, too short for one more block, is never given out.
  blocks.next = start + blockBytes;
  blocks.end = start + RunBytes / blockBytes * blockBytes;
  return start;
}

void SmallBlockHeap::FreeFromOtherThread(void* block) {
  auto* freed = static_cast<FreeBlock*>(block);
  FreeBlock* head = handedBack_.load(std::memory_order_relaxed);
  do {
    freed->next = head;
  } while (!handedBack_.compare_exchange_weak(head, freed, std::memory_order_release, std::memory_order_relaxed));
}

void SmallBlockHeap::TakeInHandedBack() {
  if (!handedBack_.load(std::memory_order_relaxed)) return;
  FreeBlock* block = handedBack_.exchange(nullptr, std::memory_order_acquire);
  while (block) {
    FreeBlock* const next = block->next;
    Free(block);
    block = next;
  }
}

size_t SmallBlockHeap::BlockSizeOf(const void* block) const {
  if (!Owns(block)) return 0;
  const size_t run = (reinterpret_cast<uintptr_t>(block) - base_.load(std::memory_order_relaxed)) / RunBytes;
  return runClasses_[run] * BlockStep;
}

void* SystemBlock(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace tolk::platform
