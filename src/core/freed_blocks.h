// The memory of freed objects of one class, kept for the next object of that
// class that is made.
#pragma once

#include <cstddef>
#include <new>

namespace tolk {

// A class that makes and frees many objects of its own size (a game load
// frees every region record and the next rebuild makes them all again) takes
// their memory from here in its operator new and gives it back in its
// operator delete. Blocks are taken back last freed first, so an object is
// made in memory that was in use a moment ago. A block of another size (a
// derived class with members of its own) goes to the general allocator. The
// list only grows to the most objects alive at once, and is used from the
// main thread only.
class TFreedBlocks {
 public:
  // Under the address sanitizer every object has memory of its own, so that
  // an object used after it was freed is still reported.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool Keeps = false;
#else
  static constexpr bool Keeps = true;
#endif

  explicit constexpr TFreedBlocks(std::size_t size) : size_(size) {}

  void* Take(std::size_t size) {
    if (Keeps && size == size_ && first_) {
      TBlock* block = first_;
      first_ = block->Next;
      return block;
    }
    return ::operator new(size);
  }

  // Whether a block is kept for the next object taken.
  bool HasBlocks() const { return first_ != nullptr; }
  // Puts on the list a block of the list's size that no object has used yet,
  // cut by the caller from memory never handed back (only where Keeps).
  void KeepUnused(void* block) noexcept { first_ = ::new (block) TBlock{first_}; }

  void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!Keeps || size != size_ || size < sizeof(TBlock)) {
      ::operator delete(block, size);
      return;
    }
    first_ = ::new (block) TBlock{first_};
  }

 private:
  struct TBlock {
    TBlock* Next;
  };
  std::size_t size_;
  TBlock* first_ = nullptr;
};

}  // namespace tolk
