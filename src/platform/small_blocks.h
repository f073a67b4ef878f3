// The small-block heap: blocks of up to 256 bytes in runs of one size each, taken from a region of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tolk::platform {

// A block of at least `size` bytes from the system allocator, as operator new
// gives one: while none is free the new handler is called, and without one
// std::bad_alloc is thrown. Freed with std::free.
void* SystemBlock(std::size_t size);

// A turn makes and frees tens of thousands of small objects (texts, list
// nodes, vectors of a few entries). The system allocator keeps them among
// its large blocks, and a hosted turn tells it to join each one freed to its
// free neighbours at once, which costs a few hundred instructions a block.
// Here a block is one of 16 sizes (16 to 256 bytes, in steps of 16), cut
// from a run of 64 KB that holds blocks of that size only; a freed block goes
// on its size's list and is the next one given out. Nothing is joined and a
// run is never handed back: the memory of freed blocks stays for blocks of
// the same size, which a turn asks for again and again. Larger objects are
// left to the system allocator: a large game holds hundreds of thousands of
// them in one phase and of another size in the next, and runs kept for each
// size would add up to far more than the system's reused memory (a quarter
// more at the peak of a turn of 2,000 regions, with blocks of up to 512).
//
// One thread uses a heap; a block freed on another thread is handed back
// through a list that the heap's thread takes in when it next needs a run.
// The object has no destructor and is all zero before Reserve, so that a
// heap at namespace scope can serve allocations made before and after every
// other object's lifetime.
class SmallBlockHeap {
 public:
  static constexpr size_t LargestBlock = 256;
  static constexpr size_t BlockStep = 16;
  static constexpr size_t RunBytes = size_t{64} << 10;

  constexpr SmallBlockHeap() = default;
  SmallBlockHeap(const SmallBlockHeap&) = delete;
  SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

  // Reserves the region of the given size (rounded up to whole runs; its
  // pages take memory only when first used). False when the system refuses
  // it or the heap holds one already: the heap then gives out nothing.
  bool Reserve(size_t bytes);
  // Gives the region back to the system; every block of it is gone.
  void Release();

  // A block of at least `size` bytes, aligned to 16; null when the size is
  // above LargestBlock or the region is full (the caller then asks the
  // system allocator).
  void* Allocate(size_t size) {
    const size_t sizeClass = size <= BlockStep ? 1 : (size + BlockStep - 1) / BlockStep;
    if (sizeClass > ClassCount) return nullptr;
    SizeClass& blocks = classes_[sizeClass - 1];
    if (FreeBlock* block = blocks.free) {
      blocks.free = block->next;
      return block;
    }
    const size_t blockBytes = sizeClass * BlockStep;
    if (blocks.end - blocks.next >= static_cast<ptrdiff_t>(blockBytes)) {
      char* block = blocks.next;
      blocks.next += blockBytes;
      return block;
    }
    return AllocateFromNewRun(sizeClass);
  }

  // Whether the block lies in this heap's region (any thread may ask).
  bool Owns(const void* block) const {
    const auto address = reinterpret_cast<uintptr_t>(block);
    return address - base_.load(std::memory_order_relaxed) < bytes_.load(std::memory_order_relaxed);
  }

  // Frees a block of this heap, on the heap's own thread.
  void Free(void* block) {
    const size_t run = (reinterpret_cast<uintptr_t>(block) - base_.load(std::memory_order_relaxed)) / RunBytes;
    SizeClass& blocks = classes_[runClasses_[run] - 1];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = blocks.free;
    blocks.free = freed;
  }

  // Frees a block of this heap on any other thread: it is handed back to the
  // heap's thread, which puts it on its list when it next needs a run.
  void FreeFromOtherThread(void* block);

  // The size of the blocks of the run the block lies in (for tests and checks).
  size_t BlockSizeOf(const void* block) const;

 private:
  static constexpr size_t ClassCount = LargestBlock / BlockStep;

  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;  // freed blocks, the last freed first
    char* next = nullptr;       // the current run's first block never given out
    char* end = nullptr;        // the current run's end
  };

  void* AllocateFromNewRun(size_t sizeClass);
  void TakeInHandedBack();

  std::atomic<uintptr_t> base_{0};
  std::atomic<uintptr_t> bytes_{0};
  void* mapping_ = nullptr;  // the whole mapping, the region and its alignment
  size_t mappingBytes_ = 0;
  uint8_t* runClasses_ = nullptr;  // each run's size class (1 to 16), 0 while not given out
  uintptr_t nextRun_ = 0;          // the first run never given out
  SizeClass classes_[ClassCount];
  std::atomic<FreeBlock*> handedBack_{nullptr};
};

// The program's own heap for small blocks, used by the thread that called
// this (the main thread) from then on; false when its region could not be
// reserved or the program is built without it (under the sanitizers, which
// watch each block of the system allocator). Defined beside the program's
// allocation operators.
bool UseSmallBlockHeapOnThisThread();

}  // namespace tolk::platform
