// The program's allocation operators: small blocks from the small-block heap on its thread, the rest from the system.
#include <cstdlib>
#include <new>

#include "platform/small_blocks.h"

// The sanitizers watch each block of the system allocator: blocks cut from a
// heap of the program's own would escape them, so a program built with them
// keeps the system's operators.
#if defined(__SANITIZE_ADDRESS__)

bool tolk::platform::UseSmallBlockHeapOnThisThread() { return false; }

#else

namespace {

// A region far larger than any game's small blocks (its pages take memory
// only when used); a game that fills it takes its further blocks from the
// system allocator.
constexpr size_t SmallBlockRegionBytes = size_t{4} << 30;

constinit tolk::platform::SmallBlockHeap ProgramHeap;
// Set on the thread that uses the heap; every other thread, and this one
// before the heap is reserved, allocates from the system.
constinit thread_local bool OnHeapThread = false;

void* Allocate(std::size_t size) {
  if (OnHeapThread)
    if (void* block = ProgramHeap.Allocate(size)) return block;
  return tolk::platform::SystemBlock(size);
}

void Free(void* block) noexcept {
  if (ProgramHeap.Owns(block)) {
    if (OnHeapThread)
      ProgramHeap.Free(block);
    else
      ProgramHeap.FreeFromOtherThread(block);
    return;
  }
  std::free(block);
}

}  // namespace

namespace tolk::platform {

bool UseSmallBlockHeapOnThisThread() {
  if (OnHeapThread) return true;
  if (!ProgramHeap.Reserve(SmallBlockRegionBytes)) return false;
  OnHeapThread = true;
  return true;
}

}  // namespace tolk::platform

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
#endif
