// The memory of the stacks, units and elements freed while a game is dropped, kept for those of the game read next.
#pragma once

#include <cstddef>
#include <new>

namespace tolk {

// A game is dropped to read the next one: a hosted turn reads its host file
// twice, the second reading making as many stacks, units and elements as the
// first game freed. While the game's list of factions is cleared (a
// TDroppingGame is alive), the memory of each of these objects freed is kept
// on its class's list, and the objects made next take it, last freed first,
// before the system allocator is asked: the allocator would join each freed
// block to its neighbours and split it off again when asked, for every object
// of the game. A block not taken again stays on its list for the next object
// of its class (a turn file read after the host's game takes a part of them).
// An object freed at any other time (a stack killed, the orders' copies of
// the factions once read) goes back to the system allocator, which reuses its
// memory for blocks of any size: kept, the memory of the copies alone would
// stay beside everything a large turn makes after them. A block of another
// size (a class derived with members of its own) is never kept. Used from
// the main thread only.
class TDroppedForceBlocks {
 public:
  // Under the address sanitizer every object has memory of its own, so that
  // an object used after it was freed is still reported.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool Keeps = false;
#else
  static constexpr bool Keeps = true;
#endif

  explicit constexpr TDroppedForceBlocks(std::size_t size) : size_(size) {}

  void* Take(std::size_t size) {
    if (size == size_ && first_) {
      TBlock* block = first_;
      first_ = block->Next;
      --kept_;
      return block;
    }
    return ::operator new(size);
  }

  void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!Keeps || droppingGames_ == 0 || size != size_ || size < sizeof(TBlock)) {
      ::operator delete(block, size);
      return;
    }
    first_ = ::new (block) TBlock{first_};
    ++kept_;
  }

  // The blocks kept and not yet taken again (for tests).
  std::size_t KeptCount() const { return kept_; }

 private:
  friend class TDroppingGame;
  struct TBlock {
    TBlock* Next;
  };
  static inline int droppingGames_ = 0;
  std::size_t size_;
  TBlock* first_ = nullptr;
  std::size_t kept_ = 0;
};

// Each class's list: the stacks', the units' and the elements' (for tests).
const TDroppedForceBlocks& DroppedStackBlocks();
// Whether the engine keeps blocks (TDroppedForceBlocks::Keeps as the engine
// was compiled): code compiled without the sanitizer that the engine was
// compiled with would read its own Keeps otherwise.
bool DroppedForceBlocksKept();
const TDroppedForceBlocks& DroppedUnitBlocks();
const TDroppedForceBlocks& DroppedElementBlocks();

// Alive while a game's objects are freed for the next game to be read.
class TDroppingGame {
 public:
  TDroppingGame() { ++TDroppedForceBlocks::droppingGames_; }
  ~TDroppingGame() { --TDroppedForceBlocks::droppingGames_; }
  TDroppingGame(const TDroppingGame&) = delete;
  TDroppingGame& operator=(const TDroppingGame&) = delete;
};

}  // namespace tolk
