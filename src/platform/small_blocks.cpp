// The small-block heap: its region, its runs and the blocks handed back from other threads.
#include "platform/small_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace tolk::platform {

namespace {
// The region is put on a large-page boundary, so that its pages can be large
// ones where the system gives them on request.
constexpr size_t RegionAlignment = size_t{2} << 20;
}  // namespace

bool SmallBlockHeap::Reserve(size_t bytes) {
  if (mapping_ || bytes == 0) return false;
  const size_t runs = (bytes + RunBytes - 1) / RunBytes;
  // The runs' size classes, one byte a run, lie in the region's first runs.
  const size_t tableRuns = (runs + RunBytes - 1) / RunBytes;
  if (runs <= tableRuns) return false;
  const size_t regionBytes = runs * RunBytes;
  const size_t mappingBytes = regionBytes + RegionAlignment;
  void* mapping = mmap(nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  const uintptr_t base = (start + RegionAlignment - 1) & ~(uintptr_t{RegionAlignment} - 1);
  madvise(reinterpret_cast<void*>(base), regionBytes, MADV_HUGEPAGE);
  mapping_ = mapping;
  mappingBytes_ = mappingBytes;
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

namespace {

constexpr uintptr_t LargePage = uintptr_t{2} << 20;
constexpr uintptr_t SmallPage = 4096;

// Where the system allocator's heap began and where its end stood when last
// seen, while large pages are asked for it (an end of 0 while they are not).
// Another thread's blocks may ask at the same time: a request made twice
// changes nothing.
constinit std::atomic<uintptr_t> askedHeapStart{0};
constinit std::atomic<uintptr_t> askedHeapEnd{0};

void AskLargePagesFor(uintptr_t from, uintptr_t to) {
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The heap's end as the allocator keeps it: asking costs no call to the system.
uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// Asks for the heap whole when its end has moved since last seen (it grew, or
// it was trimmed and may since have grown back past where it was trimmed to),
// and for the block when it lies outside the heap, mapped on its own.
void AskLargePagesAfter(const void* block, size_t size) {
  const uintptr_t start = askedHeapStart.load(std::memory_order_relaxed);
  const uintptr_t end = HeapEnd();
  if (end != askedHeapEnd.load(std::memory_order_relaxed)) {
    AskLargePagesFor(start, end);
    askedHeapEnd.store(end, std::memory_order_relaxed);
  }
  const auto at = reinterpret_cast<uintptr_t>(block);
  if (size >= LargePage && (at < start || at >= end))
    AskLargePagesFor((at + SmallPage - 1) & ~(SmallPage - 1), (at + size) & ~(SmallPage - 1));
}

}  // namespace

void AskLargePagesForSystemBlocks(uintptr_t heapStart) {
  const uintptr_t end = HeapEnd();
  AskLargePagesFor(heapStart, end);
  askedHeapStart.store(heapStart, std::memory_order_relaxed);
  askedHeapEnd.store(end, std::memory_order_relaxed);
}

void* SystemBlock(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size ? size : 1)) {
      if (askedHeapEnd.load(std::memory_order_relaxed) != 0) AskLargePagesAfter(block, size);
      return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace tolk::platform
